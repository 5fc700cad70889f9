#pragma once
// How an MP3 file was coded, as the header frame LAME writes before the sound says it: a
// "Xing" frame for variable rate (with the quality it was coded at), "Info" for constant rate.
#include <string>

namespace kestrel::engine {

struct Mp3RateMode {
    bool variable = false;
    int quality = -1;  // LAME's variable-rate scale (-V): 0 best to 9; -1 when not stated
};

// Read from the file's first frame (after its ID3v2 tag); constant rate when it has no such
// frame or cannot be read.
Mp3RateMode readMp3RateMode(const std::string& path);

}  // namespace kestrel::engine
