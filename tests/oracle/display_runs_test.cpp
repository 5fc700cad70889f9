// The oracle's display runs on the screen recordings of the media matrix: which source picture
// is on screen from when to when. A copy and a constant-rate rendering pass; a hold lost, or a
// range cut from inside a hold as ffmpeg's -ss cuts it, is named with its times.
#include "tests/oracle/oracle_media.h"
#include "tests/support/media_fixtures.h"
#include "tests/support/media_matrix.h"
#include "tests/support/media_oracle.h"
#include "tests/support/oracle/command_line.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

namespace kestrel::test {
namespace {

class DisplayRunsOfScreenRecording : public ::testing::TestWithParam<std::string> {};

TEST_P(DisplayRunsOfScreenRecording, FaithfulOutputsPassAndALostHoldIsNamed) {
    TempDir dir;
    const MatrixRow& row = matrixRow(GetParam());
    const std::string file = matrixFile(row.name);
    const std::vector<double> times = frameTimesOf(file);
    const double end_s = videoEndOf(file);
    ASSERT_EQ(times.size(), size_t(row.frames));
    EXPECT_NEAR(nominalIntervalOf(file), 1.0 / 60, 1e-6);
    // Picture 30 is on screen from 1 s to 5 s (21 ms later in the Matroska row, whose sound
    // starts first), the 30 pictures after it 1/60 s each.
    const DisplayRuns whole = sourceRuns(times, end_s, 0, end_s);
    ASSERT_EQ(whole.runs.size(), size_t(row.frames)) << whole.describe();
    EXPECT_EQ(whole.runs[30].picture, 30);
    EXPECT_NEAR(whole.runs[30].to_s - whole.runs[30].from_s, 4.0, 0.002) << whole.describe();
    // A range from inside that hold starts with it, and backwards ends with it.
    const DisplayRuns range = sourceRuns(times, end_s, 4.0, 12.0);
    ASSERT_FALSE(range.runs.empty());
    EXPECT_EQ(range.runs.front().picture, 30);
    EXPECT_NEAR(range.runs.front().from_s, 0.0, 1e-9);
    EXPECT_NEAR(range.runs.back().to_s, 8.0, 1e-9);
    const DisplayRuns backwards = reversedRuns(range, 8.0);
    EXPECT_EQ(backwards.runs.back().picture, 30);
    EXPECT_NEAR(backwards.runs.back().to_s, 8.0, 1e-9);
    // The edge rule: 4 s lies inside the hold, so the range starts there; 0.03 s of the MP4 row
    // lies 3 ms before picture 1, so the range starts with it.
    EXPECT_NEAR(placedEdgeS(times, 4.0, 1.0 / 60), 4.0, 1e-9);
    if (row.extension == "mp4") {
        EXPECT_NEAR(placedEdgeS(times, 0.03, 1.0 / 60), times[1], 1e-9);
    }

    // Every output keeps the sound and the row's container, so that its time line starts where
    // the row's does (an MP4's edit list hides the AAC coder's delay, Matroska moves the pictures
    // after it); pictures coded again are coded losslessly.
    const std::string ext = "." + row.extension;
    const std::vector<std::string> lossless = {"-c:v", "libx264", "-preset", "ultrafast", "-qp", "0", "-bf", "0"};
    // The whole file copied into its own container shows every picture for its own time.
    const std::string copy = dir.file("copy." + row.extension);
    runFfmpeg({"-i", file, "-map", "0", "-c", "copy", copy});
    const FrameMapping copied = mapFrames(copy, file);
    EXPECT_TRUE(showsRuns(shownRuns(copy, copied), whole, copied, 1.0 / 60));

    // At a constant 10 pictures a second, as a GIF shows it: the picture on screen at each tick.
    const std::string ten = dir.file("ten" + ext);
    std::vector<std::string> args = {"-i", file, "-map", "0", "-vf", "fps=10:round=up", "-c:a", "copy", ten};
    args.insert(args.end() - 1, lossless.begin(), lossless.end());
    runFfmpeg(args);
    const FrameMapping sampled = mapFrames(ten, file);
    const DisplayRuns ticks = sampledRuns(times, 0, end_s, 10);
    EXPECT_TRUE(showsRuns(shownRuns(ten, sampled), ticks, sampled, 0.1));
    // Judged as if it kept the source's own times, the bursts' pictures are missing.
    EXPECT_FALSE(showsRuns(shownRuns(ten, sampled), whole, sampled, 1.0 / 60));

    // The 4 s hold lost: the picture before it stays on screen instead.
    const std::string lost = dir.file("lost" + ext);
    args = {"-i", file, "-map", "0", "-vf", "select='not(eq(n,30))'", "-fps_mode", "passthrough", "-c:a", "copy", lost};
    args.insert(args.end() - 1, lossless.begin(), lossless.end());
    runFfmpeg(args);
    const FrameMapping lost_mapped = mapFrames(lost, file);
    const auto lost_result = showsRuns(shownRuns(lost, lost_mapped), whole, lost_mapped, 1.0 / 60);
    EXPECT_FALSE(lost_result);
    EXPECT_TRUE(contains(lost_result.message(), "never shows picture 30 ")) << lost_result.message();

    // A range from inside the hold cut as ffmpeg's -ss cuts it: the held picture is left out, so
    // nothing is on screen until the next one.
    const std::string seeked = dir.file("seeked" + ext);
    args = {"-ss", "4", "-i", file, "-t", "8", "-map", "0", "-fps_mode", "passthrough", "-c:a", "aac", seeked};
    args.insert(args.end() - 1, lossless.begin(), lossless.end());
    runFfmpeg(args);
    const FrameMapping seeked_mapped = mapFrames(seeked, file);
    const auto seeked_result = showsRuns(shownRuns(seeked, seeked_mapped), range, seeked_mapped, 1.0 / 30);
    EXPECT_FALSE(seeked_result);
    EXPECT_TRUE(contains(seeked_result.message(), "never shows picture 30 0.000-")) << seeked_result.message();
}

INSTANTIATE_TEST_SUITE_P(Rows, DisplayRunsOfScreenRecording, ::testing::Values("screen_recording", "screen_recording_mp4"),
                         [](const auto& info) { return info.param; });

}  // namespace
}  // namespace kestrel::test
