#pragma once
// Files that are one stream stored in pieces (a DVD title's VOB files, each going on where the one
// before stopped) read as one input, as their bytes one after another read: FFmpeg's concat
// protocol over the files.
#include <string>
#include <vector>

namespace kestrel::engine {

// The path that opens the files as one input; empty when a file's name cannot be put in one
// (it holds the protocol's separator).
std::string fileSequencePath(const std::vector<std::string>& files);

// The files of such a path, in order; empty for the path of one file.
std::vector<std::string> fileSequenceParts(const std::string& path);

}  // namespace kestrel::engine
