// A split by time whose last point falls a few milliseconds before the source's end, inside its
// last picture (held past the pictures by the sound, whose Opus priming starts it before 0): the
// few milliseconds are no piece of their own. The run ends done, every picture in one piece, and
// the sound of the pieces follows on to the source's end.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "session/export/split/split_job.h"
#include "session/export/split/split_piece_end.h"
#include "tests/support/ffprobe.h"
#include "tests/support/job_run.h"
#include "tests/support/media_fixtures.h"
#include "tests/support/media_oracle.h"
#include "tests/support/temp_dir.h"

namespace kestrel::test {
namespace split_last_sliver_test {
namespace {

constexpr int kPictures = 7 * 60;

std::string heldEndWithOpus(const TempDir& dir) {
    const std::string path = dir.file("held_end.mkv");
    makeByCommand("ffmpeg -hide_banner -v error -nostdin -y -f lavfi -i testsrc2=size=160x120:rate=60:duration=7 "
                  "-f lavfi -i \"aevalsrc='0.4*sin(2*PI*(200*t+60*t*t))':s=44100:d=10\" -c:v libx264 -preset veryfast "
                  "-pix_fmt yuv420p -c:a libopus",
                  path);
    return path;
}

class SplitLastSliver : public ::testing::TestWithParam<bool> {};

TEST_P(SplitLastSliver, EndsDoneWithTheSliverInTheLastPiece) {
    TempDir dir;
    const std::string source = heldEndWithOpus(dir);
    // The window's bar spans the length the file states (10.008 s: Opus starts 6.5 ms before 0);
    // its last frame of sound ends at 10.021 s, and the point the bar puts at 10 s lands 8 ms
    // before that, inside the held last picture: less than half a picture at 60 a second.
    const double stated_s = ffprobe(source).duration_s;
    const double length_s = double(session::mediaEndUs(QString::fromStdString(source))) / 1e6;
    ASSERT_GT(length_s, 10.0 * length_s / stated_s);
    ASSERT_LT(length_s - 10.0 * length_s / stated_s, 0.5 / 60) << stated_s << " / " << length_s;

    session::SplitPlan plan;
    plan.sourcePath = QString::fromStdString(source);
    plan.folder = QString::fromStdString(dir.file("run"));
    plan.baseName = QStringLiteral("piece");
    plan.extension = QStringLiteral("mkv");
    plan.forceEncode = GetParam();
    // "Every 5 s", as the window's bar marks it: 5 s, 10 s and the end.
    plan.endFractions = {5.0 / stated_s, 10.0 / stated_s, 1.0};
    session::SplitJob job(plan);
    const session::JobResult result = runToEnd(job);
    ASSERT_TRUE(result.done()) << result.code << " " << result.message.toStdString() << " after " << job.pieces().size()
                               << " pieces";
    ASSERT_EQ(result.outputs.size(), 2);

    // Each piece shows what the source shows over its range, by display runs: the last picture
    // held to the source's end, coded again as repeats of it.
    const std::vector<double> times = frameTimesOf(source);
    const double interval_s = nominalIntervalOf(source), source_end_s = ffprobe(source).duration_s;
    const double points_s[] = {0, 5.0 * length_s / stated_s, source_end_s};
    std::vector<FrameSource> pieces;
    for (const QString& piece : result.outputs) pieces.emplace_back(piece.toStdString());
    const std::vector<FrameMapping> mapped = mapPieces(pieces, source);
    for (size_t i = 0; i < mapped.size(); ++i) {
        const std::string piece = result.outputs.at(qsizetype(i)).toStdString();
        SCOPED_TRACE("piece " + std::to_string(i + 1));
        EXPECT_TRUE(decodesCleanly(piece));
        const double from_s = placedEdgeS(times, points_s[i], interval_s);
        const double to_s = i == 0 ? placedEdgeS(times, points_s[1], interval_s) : source_end_s;
        EXPECT_TRUE(showsRuns(shownRuns(piece, mapped[i]), sourceRuns(times, source_end_s, from_s, to_s), mapped[i], 0.025,
                              false));
        const SoundLevels sound = soundLevels(piece, 0, 0.01);
        EXPECT_TRUE(soundThroughout(sound, 0.03, to_s - from_s - 0.03)) << sound.describe();
    }
    // The last piece's sound runs to the end of the source's.
    const SoundLevels last = soundLevels(result.outputs.back().toStdString());
    EXPECT_NEAR(last.durationS(), length_s - points_s[1], 0.03) << last.describe();
}

INSTANTIATE_TEST_SUITE_P(Kept, SplitLastSliver, ::testing::Values(false, true),
                         [](const auto& info) { return std::string(info.param ? "CodedAgain" : "KeptOriginal"); });

}  // namespace
}  // namespace split_last_sliver_test
}  // namespace kestrel::test
