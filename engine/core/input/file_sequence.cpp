/*
 * Joins file names into one concat path and takes such a path apart again: "a" and "b" become
 * "concat:file:a|file:b". MediaInput::open uses the parts to check each file before FFmpeg opens
 * the whole.
 */
#include "engine/core/input/file_sequence.h"

#include <algorithm>

namespace kestrel::engine {
namespace {

constexpr char kSequencePrefix[] = "concat:";
// Each file is named through the file protocol, so a colon in its name is never taken for
// another protocol's.
constexpr char kFilePrefix[] = "file:";

}  // namespace

std::string fileSequencePath(const std::vector<std::string>& files) {
    if (files.size() < 2) return {};
    std::string path = kSequencePrefix;
    for (size_t i = 0; i < files.size(); ++i) {
        if (files[i].empty() || files[i].find('|') != std::string::npos) return {};
        if (i > 0) path += '|';
        path += kFilePrefix;
        path += files[i];
    }
    return path;
}

std::vector<std::string> fileSequenceParts(const std::string& path) {
    const std::string prefix = kSequencePrefix;
    if (path.compare(0, prefix.size(), prefix) != 0) return {};
    std::vector<std::string> files;
    size_t from = prefix.size();
    while (from <= path.size()) {
        // The last piece has no bar after it and runs to the end of the path; from then passes
        // path.size() and the loop stops. A trailing bar leaves an empty piece, which lacks the
        // prefix and is refused.
        const size_t bar = std::min(path.find('|', from), path.size());
        std::string file = path.substr(from, bar - from);
        if (file.compare(0, sizeof(kFilePrefix) - 1, kFilePrefix) != 0) return {};
        files.push_back(file.substr(sizeof(kFilePrefix) - 1));
        from = bar + 1;
    }
    return files.size() >= 2 ? files : std::vector<std::string>{};
}

}  // namespace kestrel::engine
