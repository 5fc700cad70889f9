// A range coded again that ends while a picture is held (a screen recording writes a picture only
// when the screen changes): the output shows that picture up to the range's end, as the file
// states it (its last packet's duration), whatever the source's and the output's container and
// whether the coder reorders pictures. Judged by which source picture is on screen from when to
// when, never by counting pictures.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "engine/mediacore/media_core.h"
#include "tests/engine/engine_test_helpers.h"
#include "tests/support/media_matrix.h"
#include "tests/support/media_oracle.h"
#include "tests/support/temp_dir.h"

namespace kestrel::test {
namespace {

struct RecodedHoldCase {
    const char* name;
    const char* row;         // a screen recording of the media matrix
    const char* output_ext;  // the output's container
    const char* video_codec; // "": the source's codec coded again (Re-encode ticked)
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
    int n = 0;
    for (const HeldRange& range : kRanges) {
        SCOPED_TRACE(std::to_string(range.start_s) + "-" + std::to_string(range.end_s) + " s");
        const std::string out = dir.file("cut" + std::to_string(n++) + "." + c.output_ext);
        ASSERT_EQ(runConvert(source, out,
                             [&](void* job) {
                                 ASSERT_GE(apiMediaConvertSetCutTime(job, std::llround(range.start_s * 1e6),
                                                                     std::llround(range.end_s * 1e6)),
                                           1);
                                 if (*c.video_codec) ASSERT_GE(apiMediaConvertSetVcodec(job, c.video_codec), 1);
                                 else ASSERT_GE(apiMediaConvertSetForceEncode(job, 1), 1);
                             }),
                  1);
        EXPECT_TRUE(decodesCleanly(out));
        const DisplayRuns shown = shownRuns(out, mapFrames(out, source));
        EXPECT_TRUE(showsTheSameRuns(shown, sourceRuns(source, range.start_s, range.end_s), kOneFrameS));
        const double length_s = range.end_s - range.start_s;
        EXPECT_NEAR(shown.endS(), length_s, kOneFrameS) << shown.describe();
        EXPECT_TRUE(soundThroughout(soundLevels(out), 0.1, length_s - 0.1));
        EXPECT_TRUE(declaredLengthIsDecoded(out, 0.05));
    }
}

const RecodedHoldCase kCases[] = {
    {"mkv_coded_again", "screen_recording", "mkv", ""},
    {"mkv_to_mp4_as_h264", "screen_recording", "mp4", "libx264"},
    {"mp4_coded_again", "screen_recording_mp4", "mp4", ""},
    {"mp4_to_mkv_as_h264", "screen_recording_mp4", "mkv", "libx264"},
};

INSTANTIATE_TEST_SUITE_P(Sources, RecodedHoldEnd, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace kestrel::test
