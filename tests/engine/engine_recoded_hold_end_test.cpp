// A range that ends while a picture is held (a screen recording writes a picture only when the
// screen changes), coded again whole or kept with its edges coded again: the output shows that
// picture up to the range's end as the file states it, whatever the source's and the output's
// container and whether the coder reorders pictures. Judged by which source picture is on screen from when to
// when, never by counting pictures.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/mediacore/media_core.h"
#include "tests/engine/engine_test_helpers.h"
#include "tests/support/media_matrix.h"
#include "tests/support/media_oracle.h"
#include "tests/support/temp_dir.h"

namespace kestrel::test {
namespace {

// How the picture is written: packets kept where they can be and the cut's edges coded again
// (Keep Original), the source's codec coded again whole (Re-encode ticked), or another codec.
enum class Coding { kept, again, h264 };

struct RecodedHoldCase {
    const char* name;
    const char* row;         // a screen recording of the media matrix
    const char* output_ext;  // the output's container
    Coding coding;
};

// Each range ends seconds into a hold (4 s, 3 s and 4.5 s long) and starts where a picture starts
// (to within the 21 ms the Matroska row's pictures lie after its sound).
struct HeldRange {
    double start_s, end_s;
};
constexpr HeldRange kRanges[] = {{0.0, 3.0}, {5.5, 8.0}, {10.5, 14.0}};

// One output frame of the output's first burst (30 a second).
constexpr double kOneFrameS = 1.0 / 30;

class RecodedHoldEnd : public ::testing::TestWithParam<RecodedHoldCase> {};

TEST_P(RecodedHoldEnd, TheLastPictureIsShownToTheRangesEnd) {
    const RecodedHoldCase& c = GetParam();
    TempDir dir;
    const std::string source = matrixFile(c.row);
    const std::vector<double> times = frameTimesOf(source);
    const double source_end_s = videoEndOf(source);
    int n = 0;
    for (const HeldRange& range : kRanges) {
        SCOPED_TRACE(std::to_string(range.start_s) + "-" + std::to_string(range.end_s) + " s");
        const std::string out = dir.file("cut" + std::to_string(n++) + "." + c.output_ext);
        ASSERT_EQ(runConvert(source, out,
                             [&](void* job) {
                                 ASSERT_GE(apiMediaConvertSetCutTime(job, std::llround(range.start_s * 1e6),
                                                                     std::llround(range.end_s * 1e6)),
                                           1);
                                 if (c.coding == Coding::h264) { ASSERT_GE(apiMediaConvertSetVcodec(job, "libx264"), 1); }
                                 if (c.coding == Coding::again) { ASSERT_GE(apiMediaConvertSetForceEncode(job, 1), 1); }
                             }),
                  1);
        EXPECT_TRUE(decodesCleanly(out));
        const FrameMapping mapped = mapFrames(out, source);
        const DisplayRuns shown = shownRuns(out, mapped);
        EXPECT_TRUE(showsRuns(shown, sourceRuns(times, source_end_s, range.start_s, range.end_s), mapped, kOneFrameS));
        const double length_s = range.end_s - range.start_s;
        ASSERT_FALSE(shown.runs.empty()) << shown.describe();
        EXPECT_NEAR(shown.runs.back().to_s, length_s, kOneFrameS) << shown.describe();
        EXPECT_TRUE(soundThroughout(soundLevels(out), 0.1, length_s - 0.1));
        EXPECT_TRUE(declaredLengthIsDecoded(out, 0.05));
    }
}

const RecodedHoldCase kCases[] = {
    {"mkv_coded_again", "screen_recording", "mkv", Coding::again},
    {"mkv_to_mp4_as_h264", "screen_recording", "mp4", Coding::h264},
    {"mkv_kept", "screen_recording", "mkv", Coding::kept},
    {"mp4_coded_again", "screen_recording_mp4", "mp4", Coding::again},
    {"mp4_to_mkv_as_h264", "screen_recording_mp4", "mkv", Coding::h264},
    {"mp4_kept", "screen_recording_mp4", "mp4", Coding::kept},
};

INSTANTIATE_TEST_SUITE_P(Sources, RecodedHoldEnd, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace kestrel::test
