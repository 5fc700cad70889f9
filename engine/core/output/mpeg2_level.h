#pragma once
// The MPEG-2 level a stream's size and rate need. FFmpeg's encoder states a level from the size
// alone, so a 720x576 stream at 50 pictures a second (a speed change's) would claim Main level,
// which holds 10.4 M luma samples a second, and a player held to the level may refuse it.
#include <cstdint>

extern "C" {
#include <libavutil/rational.h>
}

namespace kestrel::engine {

// The level_idc of the Main profile's lowest level that holds the size, the picture rate and the
// bit rate's ceiling (0: none set): Main (8), High 1440 (6) or High (4); 0 where none does.
int mpeg2MainProfileLevel(int width, int height, AVRational frame_rate, int64_t peak_bit_rate);

}  // namespace kestrel::engine
