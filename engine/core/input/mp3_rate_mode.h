#pragma once
// How an MP3 file was coded, as the header frame LAME writes before the sound says it: a
// "Xing" frame for variable rate (with the quality it was coded at), "Info" for constant rate.
#include <cstdint>
#include <string>
#include <vector>

namespace kestrel::engine {

struct Mp3RateMode {
    bool variable = false;
    int quality = -1;  // LAME's variable-rate scale (-V): 0 best to 9; -1 when not stated
};

// Read from the file's first frame (after its ID3v2 tag); constant rate when it has no such
// frame or cannot be read.
Mp3RateMode readMp3RateMode(const std::string& path);

// One track of several coded again into one stream, as its file was coded.
struct Mp3Track {
    Mp3RateMode mode;
    int64_t bit_rate = 0;  // its average, bits a second; 0 when not known
};

// What several tracks coded again as one stream are coded at, so that none loses what it holds:
// constant rate at the richest track's rate when none is variable; else variable rate at the
// best quality any track states, no poorer than LAME's V2 for a track that states none (its
// average rate says how much its sound needed, not how much it holds).
struct Mp3JoinCoding {
    bool variable = false;
    int quality = -1;      // LAME's -V when variable
    int64_t bit_rate = 0;  // when constant
};
Mp3JoinCoding mp3CodingServingEvery(const std::vector<Mp3Track>& tracks);

}  // namespace kestrel::engine
