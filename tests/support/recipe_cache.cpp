#include "tests/support/recipe_cache.h"

#include "tests/support/media_fixtures.h"
#include "tests/support/oracle/command_line.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <atomic>
#include <fstream>
#include <iterator>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>
#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#ifndef KESTREL_FIXTURE_CACHE_DIR
#error "KESTREL_FIXTURE_CACHE_DIR must be defined by the build"
#endif

namespace kestrel::test {
namespace {

// Changed when what a recipe's text makes changes without its text changing.
constexpr const char* kCacheVersion = "fixture-cache 1";

}  // namespace

std::string fixtureCacheFolder() {
    const char* chosen = std::getenv("KESTREL_FIXTURE_CACHE");
    return chosen && *chosen ? chosen : KESTREL_FIXTURE_CACHE_DIR;
}

namespace {

// An exclusive advisory lock on a file for as long as it lives; without the lock (a file system
// that refuses it) a recipe is made as before, by every asker.
class RecipeLock {
public:
    explicit RecipeLock(const QString& path)
        : fd_(::open(path.toLocal8Bit().constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0644)) {
        if (fd_ < 0) return;
        while (::flock(fd_, LOCK_EX) != 0 && errno == EINTR) {
        }
    }
    ~RecipeLock() {
        if (fd_ >= 0) ::close(fd_);
    }
    RecipeLock(const RecipeLock&) = delete;
    RecipeLock& operator=(const RecipeLock&) = delete;

private:
    int fd_;
};

QByteArray recipeKey(const std::string& recipe) {
    return QCryptographicHash::hash(QByteArray(kCacheVersion) + '\n' + QByteArray::fromStdString(recipe),
                                    QCryptographicHash::Sha1)
        .toHex()
        .left(24);
}

}  // namespace

std::string madeFixture(const std::string& recipe, const std::string& extension) {
    const QString path = QString::fromStdString(fixtureCacheFolder()) + "/" + QString::fromLatin1(recipeKey(recipe)) +
                         "." + QString::fromStdString(extension);
    return QFileInfo(path).isFile() ? path.toStdString() : std::string();
}

std::string cachedFixture(const std::string& recipe, const std::string& extension,
                          const std::function<void(const std::string& path)>& make) {
    const QString folder = QString::fromStdString(fixtureCacheFolder());
    if (!QDir().mkpath(folder)) throw std::runtime_error("cannot create the fixture cache " + folder.toStdString());
    const QByteArray key = recipeKey(recipe);
    const QString ext = QString::fromStdString(extension);
    const QString final_path = folder + "/" + QString::fromLatin1(key) + "." + ext;
    if (QFileInfo(final_path).isFile()) return final_path.toStdString();

    // One maker per recipe at a time: test processes started together ask for the same media,
    // and each made its own copy. The others wait for the lock and find the file made; a maker
    // that dies drops its lock with its process.
    const RecipeLock lock(folder + "/" + QString::fromLatin1(key) + ".lock");
    if (QFileInfo(final_path).isFile()) return final_path.toStdString();

    static std::atomic<int> made{0};
    const QString temporary = folder + "/" + QString::fromLatin1(key) + ".part-" + QString::number(::getpid()) + "-" +
                              QString::number(made++) + "." + ext;
    try {
        make(temporary.toStdString());
    } catch (...) {
        QFile::remove(temporary);
        throw;
    }
    // rename() replaces atomically: a process that made the same recipe meanwhile leaves the
    // same content, and a reader never sees half a file.
    if (std::rename(temporary.toLocal8Bit().constData(), final_path.toLocal8Bit().constData()) != 0) {
        QFile::remove(temporary);
        throw std::runtime_error("cannot move a made fixture into the cache as " + final_path.toStdString());
    }
    return final_path.toStdString();
}

void copyCachedFixture(const std::string& cached, const std::string& path) {
    const QString to = QString::fromStdString(path);
    if (QFileInfo::exists(to)) QFile::remove(to);
    if (!QFile::copy(QString::fromStdString(cached), to))
        throw std::runtime_error("cannot copy the fixture " + cached + " to " + path);
    // A copy of a cached file keeps its read-only mode if it had one; tests may rewrite theirs.
    QFile::setPermissions(to, QFile::permissions(to) | QFileDevice::WriteOwner);
}

std::string fileContentKey(const std::string& path) {
    QFile file(QString::fromStdString(path));
    if (!file.open(QIODevice::ReadOnly)) return {};
    QCryptographicHash hash(QCryptographicHash::Sha1);
    if (!hash.addData(&file)) return {};
    return (hash.result().toHex() + " " + QByteArray::number(file.size())).toStdString();
}

std::string fileIdentity(const std::string& path) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return {};
    return path + "|" + std::to_string(st.st_dev) + ":" + std::to_string(st.st_ino) + "|" +
           std::to_string(st.st_size) + "|" + std::to_string(st.st_mtim.tv_sec) + "." +
           std::to_string(st.st_mtim.tv_nsec) + "|" + std::to_string(st.st_ctim.tv_sec) + "." +
           std::to_string(st.st_ctim.tv_nsec);
}

namespace {

// An exit code carried out of cachedFixture's make, so that a failure is not stored.
struct CommandFailed {
    int exit_code;
    std::string output;
};

}  // namespace

int cachedAnswer(const std::string& command, const std::string& path, std::string* output) {
    std::string line = command;
    const size_t at = line.find("{}");
    if (at != std::string::npos) line.replace(at, 2, shellQuoted(path));
    const std::string key = fileContentKey(path);
    if (key.empty()) return runCommand(line, output);
    try {
        const std::string answer = cachedFixture("answer\n" + command + "\n" + key, "txt",
                                                 [&](const std::string& into) {
                                                     std::string printed;
                                                     const int code = runCommand(line, &printed);
                                                     if (code != 0) throw CommandFailed{code, printed};
                                                     std::ofstream(into, std::ios::binary) << printed;
                                                 });
        std::ifstream in(answer, std::ios::binary);
        const std::string printed{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
        if (output) *output = printed;
        return 0;
    } catch (const CommandFailed& failed) {
        if (output) *output = failed.output;
        return failed.exit_code;
    }
}

namespace {

struct AskFailed {
    std::string bytes;
};

}  // namespace

bool cachedFileAnswer(const std::string& question, const std::string& path,
                      const std::function<bool(std::string* bytes)>& ask, std::string* bytes) {
    std::string answer;
    const std::string key = fileContentKey(path);
    if (key.empty()) {
        const bool ok = ask(&answer);
        if (bytes) *bytes = std::move(answer);
        return ok;
    }
    try {
        // The name's extension goes in too: ffmpeg may read the same bytes otherwise by another name.
        const std::string extension = QFileInfo(QString::fromStdString(path)).suffix().toStdString();
        const std::string stored = cachedFixture("file answer\n" + question + "\n" + extension + "\n" + key, "bin",
                                                 [&](const std::string& into) {
                                                     if (!ask(&answer)) throw AskFailed{std::move(answer)};
                                                     std::ofstream out(into, std::ios::binary);
                                                     out.write(answer.data(), std::streamsize(answer.size()));
                                                     if (!out.flush())
                                                         throw std::runtime_error("cannot store an answer in " + into);
                                                 });
        std::ifstream in(stored, std::ios::binary);
        answer.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        if (bytes) *bytes = std::move(answer);
        return true;
    } catch (AskFailed& failed) {
        if (bytes) *bytes = std::move(failed.bytes);
        return false;
    }
}

}  // namespace kestrel::test
