// The MPEG-2 level stated is the lowest that holds the picture's size, its rate in pictures and in
// luma samples a second, and the bit rate's ceiling: FFmpeg's own choice looks at the size alone.
#include "engine/core/output/mpeg2_level.h"

#include <gtest/gtest.h>

namespace kestrel::test {
namespace {

TEST(Mpeg2Level, TheLowestLevelThatHoldsSizeRateAndBits) {
    struct Case {
        const char* what;
        int width, height;
        AVRational rate;
        int64_t peak_bit_rate;
        int level;
    } const cases[] = {
        {"a PAL DVD", 720, 576, {25, 1}, 9'800'000, 8},
        {"an NTSC DVD", 720, 480, {30000, 1001}, 9'800'000, 8},
        {"a PAL DVD at 50 a second", 720, 576, {50, 1}, 9'800'000, 6},
        {"a camera's 720x405 at 50 a second", 720, 405, {50, 1}, 0, 6},
        {"a PAL DVD's size at 20 Mbit/s", 720, 576, {25, 1}, 20'000'000, 6},
        {"HDV 1440x1080", 1440, 1080, {25, 1}, 25'000'000, 6},
        {"1920x1080", 1920, 1080, {25, 1}, 25'000'000, 4},
        {"1920x1080 at 50: none", 1920, 1080, {50, 1}, 0, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(engine::mpeg2MainProfileLevel(c.width, c.height, c.rate, c.peak_bit_rate), c.level) << c.what;
}

}  // namespace
}  // namespace kestrel::test
