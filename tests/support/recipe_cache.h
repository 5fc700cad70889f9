#pragma once
// Media fixtures made once per run and shared by every test program that asks for the same
// recipe: each file lies in a cache folder under a name made from its recipe's text, so the
// second asker, in this process or another, finds it made.
#include <functional>
#include <string>

namespace kestrel::test {

// The cache folder: $KESTREL_FIXTURE_CACHE when set, else test-fixtures in the build folder.
std::string fixtureCacheFolder();

// The cached file for this recipe (the full text of the commands that make it), made on first
// use by make(path), where path ends in "." + extension so ffmpeg picks the container from it.
// make writes a temporary name that is renamed into place once complete, so several processes
// making the same recipe at once each end with a whole file. Throws what make throws.
std::string cachedFixture(const std::string& recipe, const std::string& extension,
                          const std::function<void(const std::string& path)>& make);

// The cached file for this recipe when it was made before, else empty.
std::string madeFixture(const std::string& recipe, const std::string& extension);

// The file's content as a key for a recipe (its hash and size), or empty when it cannot be read.
std::string fileContentKey(const std::string& path);

// Which bytes a path holds now, as far as the file system tells without reading them (device,
// inode, size, change times), or empty when it is no regular file: a key for answers kept within
// one process about a test's own output, which a rewrite in place changes.
std::string fileIdentity(const std::string& path);

// The cached file copied to path (an existing file there is replaced): a test may then change,
// rename or delete its copy without touching what other tests share.
void copyCachedFixture(const std::string& cached, const std::string& path);

// What a command prints (stdout and stderr) about a file, cached by the command and the file's
// content: ffmpeg and ffprobe answer alike for the same bytes, so a source that many tests and
// processes probe or hash is read once per run. In command, "{}" stands for the file's quoted
// path. Returns the command's exit code; a failure is not cached, so it is seen afresh.
int cachedAnswer(const std::string& command, const std::string& path, std::string* output);

// Any bytes that ask makes of a file (a decoded picture, say), cached like cachedAnswer by the
// question (the full text of how ask reads the file, without its path) and the file's content.
// ask returns false on a failure, which is not cached, so it is seen afresh; returns what ask did.
bool cachedFileAnswer(const std::string& question, const std::string& path,
                      const std::function<bool(std::string* bytes)>& ask, std::string* bytes);

}  // namespace kestrel::test
