// The oracle's display runs on the screen recordings of the media matrix: which source picture
// is on screen from when to when. A copy and a constant-rate rendering pass; a hold lost, cut
// short or given to the next picture is named with its times.
#include "tests/support/media_fixtures.h"
#include "tests/support/media_matrix.h"
#include "tests/support/media_oracle.h"
#include "tests/support/oracle/command_line.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

namespace kestrel::test {
namespace {

bool contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

void ffmpeg(std::vector<std::string> args) {
    args.insert(args.begin(), {"-hide_banner", "-loglevel", "error", "-nostdin", "-y"});
    std::string printed;
    ASSERT_EQ(runCommand(commandLine("ffmpeg", args), &printed), 0) << printed;
}

DisplayRuns runsOf(const std::string& out, const std::string& source) {
    return shownRuns(out, mapFrames(out, source));
}

class DisplayRunsOfScreenRecording : public ::testing::TestWithParam<std::string> {};

TEST_P(DisplayRunsOfScreenRecording, FaithfulOutputsPassAndALostOrShortenedHoldIsNamed) {
    TempDir dir;
    const std::string row = matrixFile(GetParam());
    // Picture 30 is on screen from 1 s to 5 s (21 ms later in the Matroska row, as its sound
    // starts first), the 30 pictures after it 1/60 s each.
    const DisplayRuns whole = sourceRuns(row, 0);
    ASSERT_TRUE(whole.error.empty()) << whole.describe();
    ASSERT_EQ(whole.runs.size(), size_t(matrixRow(GetParam()).frames)) << whole.describe();
    EXPECT_EQ(whole.runs[30].picture, 30);
    EXPECT_NEAR(whole.runs[30].to_s - whole.runs[30].from_s, 4.0, 0.002) << whole.describe();
    // A range from inside that hold starts with it.
    const DisplayRuns range = sourceRuns(row, 4.0, 12.0);
    ASSERT_FALSE(range.runs.empty());
    EXPECT_EQ(range.runs.front().picture, 30);
    EXPECT_NEAR(range.runs.front().from_s, 0.0, 1e-9);
    EXPECT_NEAR(range.endS(), 8.0, 1e-9);
    const DisplayRuns backwards = reversedRuns(range);
    EXPECT_EQ(backwards.runs.back().picture, 30);
    EXPECT_NEAR(backwards.runs.back().to_s, 8.0, 1e-9);

    // The whole file copied shows every picture for its own time.
    const std::string copy = dir.file("copy.mkv");
    ffmpeg({"-i", row, "-map", "0:v", "-c", "copy", copy});
    EXPECT_TRUE(showsTheSameRuns(runsOf(copy, row), whole, 1.0 / 60));

    // At a constant 10 pictures a second, as a GIF shows it: within a tenth of a second, the
    // burst's pictures sampled.
    const std::string ten = dir.file("ten.mkv");
    ffmpeg({"-i", row, "-map", "0:v", "-vf", "fps=10", "-c:v", "ffv1", ten});
    EXPECT_TRUE(showsTheSameRuns(runsOf(ten, row), whole, 0.1));
    EXPECT_FALSE(showsTheSameRuns(runsOf(ten, row), whole, 1.0 / 60));

    // The 4 s hold lost: the picture before it stays on screen instead.
    const std::string lost = dir.file("lost.mkv");
    ffmpeg({"-i", row, "-map", "0:v", "-vf", "select='not(eq(n,30))'", "-fps_mode", "passthrough", "-c:v", "ffv1", lost});
    const auto lost_result = showsTheSameRuns(runsOf(lost, row), whole, 1.0 / 60);
    EXPECT_FALSE(lost_result);
    EXPECT_TRUE(contains(lost_result.message(), "never shows picture 30")) << lost_result.message();

    // A range from inside the hold cut as ffmpeg's -ss cuts it: the held picture is left out, so
    // nothing is on screen until the next one.
    const std::string seeked = dir.file("seeked.mkv");
    ffmpeg({"-ss", "4", "-i", row, "-t", "8", "-map", "0:v", "-fps_mode", "passthrough", "-c:v", "ffv1", seeked});
    const auto seeked_result = showsTheSameRuns(runsOf(seeked, row), range, 1.0 / 30);
    EXPECT_FALSE(seeked_result);
    EXPECT_TRUE(contains(seeked_result.message(), "never shows picture 30 0.000-")) << seeked_result.message();
}

INSTANTIATE_TEST_SUITE_P(Rows, DisplayRunsOfScreenRecording, ::testing::Values("screen_recording", "screen_recording_mp4"),
                         [](const auto& info) { return info.param; });

}  // namespace
}  // namespace kestrel::test
