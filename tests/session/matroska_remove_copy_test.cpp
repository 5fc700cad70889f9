// A range removed from H.264 or HEVC in Matroska with AAC, as the Batch Cutter's Remove runs it:
// what is kept on either side is joined as an MP4 source's would be, the whole groups of pictures
// and the sound's packets copied from the source, only the pictures at the removed range's edges
// coded again. Every picture is on screen when it is in the source, the last of each side held
// to its time (a variable-rate recording's too, where Matroska states no picture's length), and
// the sound is the source's on both sides of the junction, without a hole.
#include <gtest/gtest.h>

#include <QString>
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "session/export/cut/cut_jobs.h"
#include "session/media/media_probe.h"
#include "tests/support/job_run.h"
#include "tests/support/media_fixtures.h"
#include "tests/support/media_matrix.h"
#include "tests/support/media_oracle.h"
#include "tests/support/oracle/display_runs.h"
#include "tests/support/oracle/sound_pieces.h"
#include "tests/support/packet_hashes.h"
#include "tests/support/recipe_cache.h"
#include "tests/support/temp_dir.h"

namespace kt = kestrel::test;
using namespace kestrel::session;

namespace matroska_remove_copy_test {
namespace {

constexpr double kMadeS = 6;

struct Case {
    const char* name;
    // A row of the media matrix, or empty for a file made by `video` with a sweep as its sound.
    const char* row;
    const char* video;
    const char* sound;
    double removed_from_s, removed_to_s;
    // The pictures of the whole groups kept, as counted from the source's key frames (a screen
    // recording or a phone clip with one key frame holds none).
    int whole_group_pictures;
};

void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

// 6 s of 320x240 at 25 a second, a key frame every second, B-frames; the sound a sweep from
// 100 Hz to 4 kHz in stereo at 48 kHz, which never repeats itself.
std::string madeSource(const kt::TempDir& dir, const Case& c) {
    const std::string command =
        "ffmpeg -hide_banner -v error -nostdin -y -f lavfi -i testsrc2=s=320x240:r=25:d=6 -f lavfi -i "
        "\"aevalsrc=exprs='0.4*sin(2*PI*(100*t+3900*t*t/12))':s=48000:d=6\" -ac 2 -pix_fmt yuv420p -c:v " +
        std::string(c.video) + " -c:a " + c.sound;
    const std::string path = dir.file("source.mkv");
    kt::makeByCommand(command, path);
    return path;
}

struct Source {
    std::string path;
    std::string reference;  // the pictures as a player shows them
    double length_s = 0;
    double tolerance_s = 0;  // a picture's run may start or end this far off
};

Source sourceOf(const kt::TempDir& dir, const Case& c) {
    Source s;
    if (c.row[0]) {
        const kt::MatrixRow& row = kt::matrixRow(c.row);
        s.path = kt::matrixFileIn(dir, c.row);
        s.reference = kt::matrixReference(c.row);
        s.length_s = row.duration_s;
        s.tolerance_s = 1.0 / std::min(row.fps, 30.0);
    } else {
        s.path = s.reference = madeSource(dir, c);
        s.length_s = kMadeS;
        s.tolerance_s = 1.0 / 25;
    }
    return s;
}

// The source's video key frames' times, from the file's start.
std::vector<double> keyFrameTimes(const std::string& path) {
    std::string listing, start;
    EXPECT_EQ(kt::cachedAnswer("ffprobe -v error -select_streams v:0 -show_entries packet=pts_time,flags -of csv=p=0 {}",
                               path, &listing),
              0)
        << listing;
    EXPECT_EQ(kt::cachedAnswer("ffprobe -v error -show_entries format=start_time -of csv=p=0 {}", path, &start), 0) << start;
    std::vector<double> times;
    const double origin_s = QString::fromStdString(start).trimmed().toDouble();
    for (const QString& line : QString::fromStdString(listing).split('\n')) {
        const QStringList fields = line.split(',');
        if (fields.size() >= 2 && fields[1].contains('K')) times.push_back(fields[0].toDouble() - origin_s);
    }
    std::sort(times.begin(), times.end());
    return times;
}

// How many pictures of a source with key frames at `keys` and pictures at `times` lie in the
// groups wholly inside [from_s, to_s): from the first key frame at or after from_s up to the last
// one at or before to_s (to the source's end where to_s lies past it).
int wholeGroupPictures(const std::vector<double>& keys, const std::vector<double>& times, double from_s, double to_s) {
    constexpr double kSlackS = 1e-3;
    const auto first = std::find_if(keys.begin(), keys.end(), [&](double k) { return k >= from_s - kSlackS; });
    if (first == keys.end()) return 0;
    double until_s = *first;
    for (const double k : keys)
        if (k <= to_s + kSlackS) until_s = std::max(until_s, k);
    if (std::isinf(to_s)) until_s = to_s;
    return int(std::count_if(times.begin(), times.end(), [&](double t) { return t >= *first - kSlackS && t < until_s - kSlackS; }));
}

class MatroskaRemoveCopy : public ::testing::TestWithParam<Case> {};

TEST_P(MatroskaRemoveCopy, CopiesTheKeptGroupsAndSoundAndShowsEveryPictureAtItsTime) {
    const Case& c = GetParam();
    kt::TempDir dir;
    const Source source = sourceOf(dir, c);
    const kestrel::model::SimpleDataPtr record = probeMediaFile(QString::fromStdString(source.path), {});
    ASSERT_TRUE(record);
    const int64_t length_us = int64_t(double(record->sourceData.duration) * 1e6);
    const auto us = [](double s) { return int64_t(std::llround(s * 1e6)); };
    CutJob job(QString::fromStdString(source.path), piecesOutside({us(c.removed_from_s), us(c.removed_to_s)}, length_us),
               {QString::fromStdString(dir.file("out")), "source", "mkv"});
    const JobResult result = kt::runToEnd(job);
    ASSERT_TRUE(result.done()) << result.code << " " << result.message.toStdString();
    const std::string out = result.outputs.first().toStdString();

    // Copied: the pictures of every whole group on either side of the removed range, and all but
    // a few of the sound's packets, are the source's own.
    const std::vector<double> keys = keyFrameTimes(source.path);
    const std::vector<double> times = kt::frameTimesOf(source.path);
    const int whole_group_pictures = wholeGroupPictures(keys, times, 0, c.removed_from_s) +
                                     wholeGroupPictures(keys, times, c.removed_to_s, INFINITY);
    const int copied_pictures = int(kt::videoPacketHashes(out).intersect(kt::videoPacketHashes(source.path)).size());
    EXPECT_GE(whole_group_pictures, c.whole_group_pictures);
    EXPECT_GE(copied_pictures, whole_group_pictures - 2) << "of " << kt::frameTimesOf(out).size();
    const int sound_packets = int(kt::soundPacketHashes(out).size());
    EXPECT_GE(kt::soundPacketHashes(out).intersect(kt::soundPacketHashes(source.path)).size(), sound_packets * 9 / 10)
        << "of " << sound_packets;

    // Every picture on screen from when to when it is in the source, the last of each side held to
    // its end.
    const double kept_s = c.removed_from_s;
    const std::vector<double> reference_times = kt::frameTimesOf(source.reference);
    kt::DisplayRuns wanted = kt::sourceRuns(reference_times, source.length_s, 0, c.removed_from_s);
    for (const kt::ShownRun& r : kt::sourceRuns(reference_times, source.length_s, c.removed_to_s, source.length_s).runs)
        wanted.runs.push_back({r.picture, r.from_s + kept_s, r.to_s + kept_s});
    const kt::FrameMapping mapped = kt::mapFrames(out, source.reference);
    EXPECT_TRUE(kt::decodesCleanly(out));
    EXPECT_TRUE(kt::showsRuns(kt::shownRuns(out, mapped), wanted, mapped, source.tolerance_s));
    EXPECT_TRUE(kt::declaredLengthIsDecoded(out));

    // The sound: throughout, in 10 ms windows through the junction, and the source's own on
    // either side of it, meeting where the pictures do (within an AAC frame).
    const double length_s = source.length_s - (c.removed_to_s - c.removed_from_s);
    const kt::SoundLevels sound = kt::soundLevels(out);
    EXPECT_TRUE(kt::soundThroughout(sound, 0.05, length_s - 0.05)) << sound.describe();
    EXPECT_NEAR(sound.durationS(), length_s, 0.05) << sound.describe();
    const kt::SoundLevels fine = kt::soundLevels(out, 0, 0.01);
    EXPECT_TRUE(kt::soundThroughout(fine, kept_s - 0.1, kept_s + 0.1)) << fine.describe();
    const std::string before = kt::makeReference(
        dir, "before", {"-i", out, "-ss", std::to_string(std::max(0.0, kept_s - 1)), "-t", std::to_string(std::min(1.0, kept_s)),
                        "-vn", "-c:a", "flac"});
    const std::string after =
        kt::makeReference(dir, "after", {"-i", out, "-ss", std::to_string(kept_s), "-t", "1", "-vn", "-c:a", "flac"});
    const kt::SoundPieces located = kt::locateSoundPieces({before, after}, source.path, 25);
    ASSERT_EQ(located.pieces.size(), 2u) << located.describe();
    EXPECT_NEAR(located.pieces[0].end_ms, c.removed_from_s * 1000, located.tolerance_ms) << located.describe();
    EXPECT_NEAR(located.pieces[1].start_ms, c.removed_to_s * 1000, located.tolerance_ms) << located.describe();
    for (const kt::LocatedPiece& p : located.pieces) EXPECT_GE(p.correlation, located.min_correlation) << located.describe();
}

INSTANTIATE_TEST_SUITE_P(
    Rows, MatroskaRemoveCopy,
    ::testing::Values(
        Case{"H264", "", "libx264 -g 25 -keyint_min 25 -sc_threshold 0 -bf 2", "aac -b:a 128k", 2.5, 3.5, 100},
        Case{"Hevc", "",
             "libx265 -preset ultrafast -x265-params log-level=none:bframes=2:keyint=25:min-keyint=25:scenecut=0",
             "aac -b:a 128k", 2.5, 3.5, 100},
        // Opus, whose packets are copied as they are (no frames laid on from the part before).
        Case{"H264Opus", "", "libx264 -g 25 -keyint_min 25 -sc_threshold 0 -bf 2", "libopus -b:a 96k", 2.5, 3.5, 100},
        // Variable rate: a screen recording (its pictures held up to 4.5 s, the kept part after the
        // removed range starting inside a hold) and a phone clip, as written and copied from MP4
        // into Matroska, which then states their average as every picture's length.
        Case{"ScreenRecording", "screen_recording", "", "", 0.6, 1.4, 0},
        Case{"ScreenRecordingCopiedFromMp4", "screen_recording_mkv_copy", "", "", 0.6, 1.4, 0},
        Case{"PhoneClipCopiedFromMp4", "phone_vfr_mkv_copy", "", "", 0.6, 1.4, 0}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace matroska_remove_copy_test
