#pragma once
// The rate and decoder buffer an H.264 level allows a stream (its profile's share): what
// pictures coded again into a source's stream may use, so its decoder (a camcorder's, a
// player's) still takes the stream.
#include <cstdint>

namespace kestrel::engine {

struct H264LevelLimits {
    int64_t max_rate = 0;    // bit/s; 0: level unknown
    int64_t buffer_bits = 0;
};

// level_idc as the sequence parameter set states it (10 x level; 9: level 1b), profile_idc.
H264LevelLimits h264LevelLimits(int level_idc, int profile_idc);

}  // namespace kestrel::engine
