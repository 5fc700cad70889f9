/*
 * Tries a stream's size, picture rate and peak bit rate against a table ordered from the least
 * capable level up, and returns the first row that holds them all.
 */
#include "engine/core/output/mpeg2_level.h"

#include <array>
#include <cstdint>

namespace kestrel::engine {

namespace {

struct Mpeg2Level {
    // Falls as the level rises (8, 6, 4), so row order, not this number, ranks the levels.
    int level_idc;
    int max_width, max_height;
    int max_rate;               // pictures a second
    int64_t max_luma_samples;   // a second
    int64_t max_bit_rate;
};

// ISO/IEC 13818-2 Table 8-10/8-11 for the Main profile (Low level left to the encoder's Main).
constexpr std::array<Mpeg2Level, 3> kMainProfileLevels{{
    {8, 720, 576, 30, 10'368'000, 15'000'000},
    {6, 1440, 1152, 60, 47'001'600, 60'000'000},
    {4, 1920, 1152, 60, 62'668'800, 80'000'000},
}};

}  // namespace

int mpeg2MainProfileLevel(int width, int height, AVRational frame_rate, int64_t peak_bit_rate) {
    if (width <= 0 || height <= 0 || frame_rate.num <= 0 || frame_rate.den <= 0) return 0;
    for (const Mpeg2Level& l : kMainProfileLevels) {
        const bool rate_fits = int64_t(frame_rate.num) <= int64_t(l.max_rate) * frame_rate.den;
        // Multiplied across by the denominator to stay exact in 64 bits: 720x576 at 25/1 gives
        // 10,368,000 and just fits the first row; at 50/1 it gives 20,736,000 and moves to the
        // second.
        const bool samples_fit = int64_t(width) * height * frame_rate.num <= l.max_luma_samples * frame_rate.den;
        // A peak of 0 passes every row, leaving size and rate to decide.
        const bool bits_fit = peak_bit_rate <= l.max_bit_rate;
        if (width <= l.max_width && height <= l.max_height && rate_fits && samples_fit && bits_fit) return l.level_idc;
    }
    return 0;
}

}  // namespace kestrel::engine
