// Split pieces of sources that hold pictures for seconds (a screen recording, a slide show of
// eight pictures): every piece shows, from its first instant to its end, the pictures the source
// shows over its range, a picture held across a cut in both pieces for as long as it is on
// screen in each, with its sound throughout; kept as they are or coded again.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "session/export/split/split_job.h"
#include "session/export/split/split_piece_end.h"
#include "tests/support/ffprobe.h"
#include "tests/support/held_pictures_media.h"
#include "tests/support/job_run.h"
#include "tests/support/media_fixtures.h"
#include "tests/support/media_oracle.h"
#include "tests/support/temp_dir.h"

namespace kestrel::test {
namespace split_held_pictures_test {
namespace {

enum class Source { ScreenRecording, EightPictures, EightPicturesCopied };

struct HeldSplit {
    const char* name;
    Source source;
    double every_s;
    bool coded_again;  // the splitter's Re-encode ticked
};

const HeldSplit kSplits[] = {
    {"ScreenRecordingKept", Source::ScreenRecording, 5, false},
    {"ScreenRecordingCodedAgain", Source::ScreenRecording, 5, true},
    {"EightPicturesKept", Source::EightPictures, 3, false},
    {"EightPicturesCodedAgain", Source::EightPictures, 3, true},
    // The same file copied short of its last picture (`-c copy -t 12.02`).
    {"EightPicturesCopiedKept", Source::EightPicturesCopied, 3, false},
};

std::string sourceFor(Source source, const TempDir& dir) {
    if (source == Source::ScreenRecording) return screenRecording(dir);
    const std::string eight = eightHeldPictures(dir);
    if (source == Source::EightPictures) return eight;
    const std::string copied = dir.file("eight-copied.mkv");
    std::string printed;
    EXPECT_EQ(runCommand("ffmpeg -hide_banner -v error -nostdin -y -i '" + eight + "' -c copy -t 12.02 '" + copied + "'", &printed), 0)
        << printed;
    return copied;
}

class SplitHeldPictures : public ::testing::TestWithParam<HeldSplit> {};

TEST_P(SplitHeldPictures, EveryPieceShowsItsRangeAsAPlayerDoes) {
    const HeldSplit& split = GetParam();
    TempDir dir;
    const std::string source = sourceFor(split.source, dir);
    // Split by time, as the window asks: the points as fractions of the source's length.
    const double length_s = double(session::mediaEndUs(QString::fromStdString(source))) / 1e6;
    ASSERT_GT(length_s, 10);
    std::vector<double> points_s{0};
    session::SplitPlan plan;
    plan.sourcePath = QString::fromStdString(source);
    plan.folder = QString::fromStdString(dir.file("run"));
    plan.baseName = QStringLiteral("piece");
    plan.extension = QStringLiteral("mkv");
    plan.forceEncode = split.coded_again;
    for (double at_s = split.every_s; at_s < length_s - 0.5; at_s += split.every_s) {
        plan.endFractions.append(at_s / length_s);
        points_s.push_back(at_s);
    }
    plan.endFractions.append(1.0);
    points_s.push_back(length_s);

    session::SplitJob job(plan);
    const session::JobResult result = runToEnd(job);
    ASSERT_TRUE(result.done()) << result.code << " " << result.message.toStdString() << " after " << job.pieces().size()
                               << " pieces";
    ASSERT_EQ(result.outputs.size(), qsizetype(points_s.size() - 1));

    const std::vector<double> times = frameTimesOf(source);
    // A player shows the last picture until the file ends.
    const double interval_s = nominalIntervalOf(source), source_end_s = ffprobe(source).duration_s;
    std::vector<FrameSource> pieces;
    for (const QString& piece : result.outputs) pieces.emplace_back(piece.toStdString());
    const std::vector<FrameMapping> mapped = mapPieces(pieces, source);
    for (size_t i = 0; i < mapped.size(); ++i) {
        const std::string piece = result.outputs.at(qsizetype(i)).toStdString();
        SCOPED_TRACE("piece " + std::to_string(i + 1));
        EXPECT_TRUE(decodesCleanly(piece));
        const double from_s = placedEdgeS(times, points_s[i], interval_s);
        const double to_s = i + 2 < points_s.size() ? placedEdgeS(times, points_s[i + 1], interval_s) : source_end_s;
        // How long the last picture lasts is its packet's length as the container stores it
        // (Matroska states none of its own): judged from where it starts.
        EXPECT_TRUE(showsRuns(shownRuns(piece, mapped[i]), sourceRuns(times, source_end_s, from_s, to_s), mapped[i], 0.025,
                              false));
        // Sound in every 10 ms beside the pictures, but for the AAC coder's smear at the edges.
        const SoundLevels sound = soundLevels(piece, 0, 0.01);
        EXPECT_TRUE(soundThroughout(sound, 0.06, std::min(to_s, length_s) - from_s - 0.06)) << sound.describe();
    }
}

INSTANTIATE_TEST_SUITE_P(Sources, SplitHeldPictures, ::testing::ValuesIn(kSplits),
                         [](const ::testing::TestParamInfo<HeldSplit>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace split_held_pictures_test
}  // namespace kestrel::test
