#include "engine/core/subtitle/single_font_folder.h"

#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

namespace kestrel::engine {

namespace {

// FNV-1a: one font path names the same sub-folder in every run and process.
std::string fontPathKey(const std::string& path) {
    uint64_t hash = 14695981039346656037ull;
    for (unsigned char c : path) {
        hash ^= c;
        hash *= 1099511628211ull;
    }
    char text[17];
    std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(hash));
    return text;
}

// Ours alone: a real directory, not a link another user could have put in the shared
// temporary folder, of this user and closed to everyone else.
bool isPrivateFontFolder(const std::string& path) {
    struct stat st {};
    return ::lstat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == ::geteuid() &&
           (st.st_mode & (S_IRWXG | S_IRWXO)) == 0;
}

bool makePrivateFontFolder(const std::string& path) {
    if (::mkdir(path.c_str(), 0700) != 0 && errno != EEXIST) return false;
    return isPrivateFontFolder(path);
}

// Where a link points; "" when path is no link.
std::string fontLinkTarget(const std::string& path) {
    std::string target(256, '\0');
    for (;;) {
        const ssize_t n = ::readlink(path.c_str(), target.data(), target.size());
        if (n < 0) return "";
        if (size_t(n) < target.size()) {
            target.resize(size_t(n));
            return target;
        }
        target.resize(target.size() * 2);
    }
}

}  // namespace

std::string singleFontFolderIn(const std::string& base, const std::string& font_file) {
    const std::string own_folder = std::filesystem::path(font_file).parent_path().string();
    std::error_code ec;
    const std::filesystem::path font = std::filesystem::absolute(font_file, ec).lexically_normal();
    struct stat st {};
    if (ec || font.filename().empty() || ::stat(font.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return own_folder;
    if (!makePrivateFontFolder(base)) return own_folder;
    const std::string folder = base + "/" + fontPathKey(font.string());
    if (!makePrivateFontFolder(folder)) return own_folder;
    const std::string link = folder + "/" + font.filename().string();
    if (fontLinkTarget(link) == font.string()) return folder;

    // Made under another name and renamed into place: a preview and an export may ask at once
    // (a second symlink() of the name would fail), and a link to another file is replaced in one
    // step. The temporary name lies outside the folder: a crash between the two steps leaves
    // nothing there for libass to load.
    static std::atomic<uint64_t> made{0};
    const std::string temporary =
        base + "/.link-" + std::to_string(::getpid()) + "-" + std::to_string(made.fetch_add(1));
    ::unlink(temporary.c_str());  // a leftover of an earlier process of the same id
    if (::symlink(font.c_str(), temporary.c_str()) != 0) return own_folder;
    if (::rename(temporary.c_str(), link.c_str()) != 0) {
        ::unlink(temporary.c_str());
        return own_folder;
    }
    return fontLinkTarget(link) == font.string() ? folder : own_folder;
}

std::string singleFontFolder(const std::string& font_file) {
    std::error_code ec;
    const std::filesystem::path temporary = std::filesystem::temp_directory_path(ec);
    if (ec) return std::filesystem::path(font_file).parent_path().string();
    return singleFontFolderIn((temporary / ("kestrel-fonts-" + std::to_string(::geteuid()))).string(), font_file);
}

}  // namespace kestrel::engine
