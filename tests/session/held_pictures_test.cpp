// A screen recording (pictures held 3 to 5 s, bursts at 60 a second) through every tool's job
// that does not copy the whole file, over one range that starts and ends inside held pictures:
// each output shows which source picture is on screen from when to when as a player shows the
// range, the held picture at the start from the output's first instant, every hold as long as in
// the source, nothing from past the range's end.
#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>
#include <algorithm>
#include <cmath>
#include <fstream>
#include <string>
#include <vector>

#include "session/export/cut/cut_jobs.h"
#include "session/export/gif/gif_export_job.h"
#include "session/export/gif/gif_picture_sequence_job.h"
#include "session/export/reverse/reverse_job.h"
#include "tests/support/ffprobe.h"
#include "tests/support/held_pictures_media.h"
#include "tests/support/job_run.h"
#include "tests/support/media_fixtures.h"
#include "tests/support/media_oracle.h"
#include "tests/support/temp_dir.h"

namespace kestrel::test {
namespace held_pictures_test {
namespace {

// 4 s lies inside the hold of picture 61 (2.02-6.02 s), 16 s inside that of 126 (13.02-18.02 s).
constexpr double kStartS = 4, kEndS = 16;
constexpr double kTickFps = 10;

enum class Path { CutKept, CutCodedAgain, CutsMerged, Reversed, Gif, Pictures };

struct HeldPath {
    const char* name;
    Path path;
    const char* extension;
};

const HeldPath kPaths[] = {
    {"CutKeptMatroska", Path::CutKept, "mkv"},
    {"CutCodedAgainMatroska", Path::CutCodedAgain, "mkv"},
    {"CutCodedAgainMp4", Path::CutCodedAgain, "mp4"},
    {"CutsMergedMatroska", Path::CutsMerged, "mkv"},
    {"ReversedMatroska", Path::Reversed, "mkv"},
    {"GifMatroska", Path::Gif, "mkv"},
    {"PicturesMatroska", Path::Pictures, "mkv"},
};

int64_t us(double seconds) { return std::llround(seconds * 1e6); }

// The pictures of a finished sequence, in the order of their times, put into one file by ffmpeg
// so that one mapping names the source picture each shows; their times in seconds.
std::string sequenceAsOneFile(const QString& folder, const TempDir& dir, std::vector<double>* times_s) {
    QStringList names = QDir(folder).entryList({"*.jpg"}, QDir::Files);
    std::sort(names.begin(), names.end(), [](const QString& a, const QString& b) {
        return QFileInfo(a).baseName().toLongLong() < QFileInfo(b).baseName().toLongLong();
    });
    const std::string list = dir.file("pictures.txt");
    std::ofstream out(list);
    for (const QString& name : names) {
        out << "file '" << (folder + "/" + name).toStdString() << "'\n";
        times_s->push_back(QFileInfo(name).baseName().toDouble() / 1000);
    }
    out.close();
    const std::string joined = dir.file("pictures.mkv");
    std::string printed;
    EXPECT_EQ(runCommand("ffmpeg -hide_banner -v error -nostdin -y -f concat -safe 0 -i '" + list +
                             "' -fps_mode passthrough -c:v ffv1 '" + joined + "'",
                         &printed),
              0)
        << printed;
    return joined;
}

class HeldPictures : public ::testing::TestWithParam<HeldPath> {};

TEST_P(HeldPictures, TheOutputShowsTheRangeAsAPlayerDoes) {
    const HeldPath& c = GetParam();
    TempDir dir;
    const std::string source = screenRecording(dir, c.extension);
    const QString folder = QString::fromStdString(dir.file("out"));
    ASSERT_TRUE(QDir().mkpath(folder));
    const std::vector<double> times = frameTimesOf(source);
    ASSERT_EQ(times.size(), 146u);
    const double source_end_s = ffprobe(source).duration_s;
    const DisplayRuns range = sourceRuns(times, source_end_s, kStartS, kEndS);

    std::string output;
    DisplayRuns expected;
    double tolerance_s = 0.025;
    const QString input = QString::fromStdString(source);
    switch (c.path) {
        case Path::CutKept:
        case Path::CutCodedAgain:
        case Path::CutsMerged: {
            QList<session::CutRange> ranges{{us(kStartS), us(kEndS)}};
            expected = range;
            if (c.path == Path::CutsMerged) {
                // Two ranges, each starting inside a hold (122's at 8 s, 126's at 14 s).
                ranges = {{us(kStartS), us(8)}, {us(14), us(kEndS)}};
                expected = sourceRuns(times, source_end_s, kStartS, 8);
                for (ShownRun run : sourceRuns(times, source_end_s, 14, kEndS).runs) {
                    run.from_s += 8 - kStartS;
                    run.to_s += 8 - kStartS;
                    expected.runs.push_back(run);
                }
            }
            session::CutJob job(input, ranges, session::CutOutput{folder, "cut", QString::fromLatin1(c.extension)});
            job.setForceEncode(c.path == Path::CutCodedAgain);
            const session::JobResult result = runToEnd(job);
            ASSERT_TRUE(result.done()) << result.code << " " << result.message.toStdString();
            output = job.outputPath().toStdString();
            break;
        }
        case Path::Reversed: {
            output = dir.file("reversed.mkv");
            session::ReverseJob job(session::ReverseRequest{input, QString::fromStdString(output), us(kStartS), us(kEndS),
                                                            session::ReverseSound::Keep, session::ReverseQuality::Normal});
            const session::JobResult result = runToEnd(job);
            ASSERT_TRUE(result.done()) << result.code << " " << result.message.toStdString();
            expected = reversedRuns(range, kEndS - kStartS);
            // The reversed pictures lie on the encoder's grid of the source's rate (1/60 s).
            tolerance_s = 0.04;
            break;
        }
        case Path::Gif: {
            session::GifExportJob job(
                session::GifVideoRequest{input, us(kStartS), us(kEndS), 320, 180, kTickFps, folder, "screen"});
            const session::JobResult result = runToEnd(job);
            ASSERT_TRUE(result.done()) << result.code << " " << result.message.toStdString();
            output = job.outputPath().toStdString();
            expected = sampledRuns(times, kStartS, kEndS, kTickFps);
            tolerance_s = 0.5 / kTickFps;
            break;
        }
        case Path::Pictures: {
            session::PictureSequenceJob job(
                session::PictureSequenceRequest{input, us(kStartS), us(kEndS), 320, 180, kTickFps, folder, "screen"});
            const session::JobResult result = runToEnd(job);
            ASSERT_TRUE(result.done()) << result.code << " " << result.message.toStdString();
            // Each picture, named by its time, shows the picture on screen then.
            std::vector<double> shown_at;
            const std::string pictures = sequenceAsOneFile(job.outputFolder(), dir, &shown_at);
            ASSERT_EQ(shown_at.size(), size_t(std::lround((kEndS - kStartS) * kTickFps)) + 1);
            std::vector<int> due;
            for (const double t : shown_at) {
                const auto after = std::upper_bound(times.begin(), times.end(), t + 0.0005);
                due.push_back(int(after - times.begin()) - 1);
            }
            EXPECT_TRUE(showsSourceSequence(mapFrames(pictures, source), due));
            return;
        }
    }
    EXPECT_TRUE(decodesCleanly(output));
    const FrameMapping mapped = mapFrames(output, source);
    // How long the last picture lasts is its packet's length as the container stores it
    // (Matroska states none of its own): judged from where it starts.
    EXPECT_TRUE(showsRuns(shownRuns(output, mapped), expected, mapped, tolerance_s, false)) << mapped.describe();
}

INSTANTIATE_TEST_SUITE_P(Paths, HeldPictures, ::testing::ValuesIn(kPaths),
                         [](const ::testing::TestParamInfo<HeldPath>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace held_pictures_test
}  // namespace kestrel::test
