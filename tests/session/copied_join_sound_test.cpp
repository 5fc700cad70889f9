// Ranges of a video with MP3 sound joined keeping the source's codecs, as the cutters' merged and
// remove-mode exports and the joiner's Keep Original run them: the pictures are the source's own,
// and where two ranges meet the sound goes on without a hole. (An MP3 frame takes part of its
// bits from the frames before it; the first frames after a junction, copied as they are, find
// frames of another place there and sound as noise or silence for some 70 ms at 64 kbit/s.)
#include <gtest/gtest.h>

#include <QString>
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "session/export/cut/cut_jobs.h"
#include "session/export/join/join_export_job.h"
#include "session/media/media_probe.h"
#include "tests/support/job_run.h"
#include "tests/support/media_fixtures.h"
#include "tests/support/media_oracle.h"
#include "tests/support/oracle/display_runs.h"
#include "tests/support/temp_dir.h"

namespace kt = kestrel::test;
using namespace kestrel::session;

namespace copied_join_sound_test {

constexpr double kFps = 25;

// 6 s of 320x240 at 25 frames a second, a key frame every second, B-frames; the sound a sweep
// from 100 Hz to 4 kHz in stereo MP3 at 64 kbit/s, as a phone's voice track leans on its bit
// reservoir.
std::string mp3Video(const kt::TempDir& dir, const std::string& extension) {
    const std::string command =
        "ffmpeg -hide_banner -v error -nostdin -y -f lavfi -i testsrc2=s=320x240:r=25:d=6 -f lavfi -i "
        "\"aevalsrc=exprs='0.4*sin(2*PI*(100*t+3900*t*t/12))':s=44100:d=6\" -ac 2 -c:v libx264 -g 25 "
        "-keyint_min 25 -sc_threshold 0 -bf 2 -pix_fmt yuv420p -c:a libmp3lame -b:a 64k";
    const std::string path = dir.file("source." + extension);
    kt::makeByCommand(command, path);
    return path;
}

enum class Run { MergedCut, RemoveMode, JoinerKeepOriginal };

struct Range {
    double start_s, end_s;
};

struct Case {
    const char* name;
    Run run;
    const char* extension;
    std::vector<Range> ranges;  // for remove mode: the one range removed
};

void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

std::vector<Range> keptRanges(const Case& c) {
    if (c.run != Run::RemoveMode) return c.ranges;
    return {{0, c.ranges[0].start_s}, {c.ranges[0].end_s, 6}};
}

int64_t us(double s) { return int64_t(s * 1e6 + 0.5); }

// The job as the window starts it; the joined file, or a failure.
::testing::AssertionResult runJob(const Case& c, const kt::TempDir& dir, const std::string& source, std::string* out) {
    const QString path = QString::fromStdString(source);
    const QString folder = QString::fromStdString(dir.file("out"));
    JobResult result;
    if (c.run == Run::JoinerKeepOriginal) {
        QList<kestrel::model::SimpleDataPtr> clips;
        for (const Range& r : c.ranges) {
            kestrel::model::SimpleDataPtr clip = probeMediaFile(path, {});
            if (!clip) return ::testing::AssertionFailure() << "cannot probe " << source;
            clip->cutTimeRange_start = us(r.start_s);
            clip->cutTimeRange_stop = us(r.end_s);
            clips.append(clip);
        }
        // Keep Original: no profile value chosen, the first clip's container.
        JoinExportJob job(clips, joinOutputSettings(exportkit::ProfileChoice{}, nullptr, clips.first().get()), folder,
                          "joined");
        result = kt::runToEnd(job);
    } else {
        QList<CutRange> ranges;
        if (c.run == Run::RemoveMode) ranges = piecesOutside({us(c.ranges[0].start_s), us(c.ranges[0].end_s)}, us(6));
        else
            for (const Range& r : c.ranges) ranges.append({us(r.start_s), us(r.end_s)});
        CutJob job(path, ranges, {folder, "source", QString::fromLatin1(c.extension)});
        result = kt::runToEnd(job);
    }
    if (!result.done()) return ::testing::AssertionFailure() << "the job failed: " << result.code << " " << result.message.toStdString();
    *out = result.outputs.first().toStdString();
    return ::testing::AssertionSuccess();
}

class CopiedJoinSound : public ::testing::TestWithParam<Case> {};

TEST_P(CopiedJoinSound, EveryJunctionSoundsAndEveryFrameIsTheSources) {
    const Case& c = GetParam();
    kt::TempDir dir;
    const std::string source = mp3Video(dir, c.extension);
    std::string out;
    ASSERT_TRUE(runJob(c, dir, source, &out));

    // The ranges' pictures of the source, in order, in one pass: each range's edges placed on the
    // source's own picture times by the rule every path follows.
    const std::vector<Range> kept = keptRanges(c);
    const std::vector<double> source_times = kt::frameTimesOf(source);
    const std::vector<double> out_times = kt::frameTimesOf(out);
    ASSERT_FALSE(source_times.empty());
    struct Placed {
        int first = 0, end = 0;  // source pictures [first, end)
        int out_first = 0;       // the output frame showing the first of them
    };
    std::vector<Placed> placed;
    std::string select;
    int out_frames = 0;
    for (const Range& r : kept) {
        const auto [first, end] = kt::picturesInRange(source_times, 1 / kFps, r.start_s, r.end_s);
        ASSERT_LT(first, end) << r.start_s << "-" << r.end_s;
        placed.push_back({first, end, out_frames});
        out_frames += end - first;
        select += (select.empty() ? "select=" : "+") + std::string("between(n\\,") + std::to_string(first) + "\\," +
                  std::to_string(end - 1) + ")";
    }
    ASSERT_EQ(int(out_times.size()), out_frames);
    kt::FrameSource ranges(source);
    ranges.filter = select;
    EXPECT_TRUE(kt::decodesCleanly(out));
    EXPECT_TRUE(kt::framesMatch(out, ranges));
    EXPECT_TRUE(kt::declaredLengthIsDecoded(out));

    // Sound from the first picture to the last, and in 10 ms windows through each junction; no
    // burst of noise there either: the sweep's pitch in every 50 ms window is the source's at the
    // time the picture then on screen has in the source (sound in step with the pictures).
    const double length_s = out_times.back() + 1 / kFps;
    const kt::SoundLevels whole = kt::soundLevels(out);
    EXPECT_TRUE(kt::soundThroughout(whole, out_times.front() + 0.1, length_s - 0.1)) << whole.describe();
    const kt::SoundLevels fine = kt::soundLevels(out, 0, 0.01);
    for (size_t i = 1; i < placed.size(); ++i) {
        const double junction = out_times[size_t(placed[i].out_first)];
        SCOPED_TRACE("junction at " + std::to_string(junction) + " s");
        EXPECT_TRUE(kt::soundThroughout(fine, junction - 0.15, junction + 0.15)) << fine.describe();
    }
    const double w_s = 0.05;
    const kt::SoundLevels pitch = kt::soundLevels(out, 0, w_s);
    const kt::SoundLevels source_pitch = kt::soundLevels(source, 0, w_s);
    const std::vector<double>& source_hz_at = source_pitch.dominantHz();
    const std::vector<double>& out_hz_at = pitch.dominantHz();
    ASSERT_GT(source_hz_at.size(), 100u) << source_pitch.describe();
    // The source's pitch at a time, between the middles of its windows (the sweep is linear).
    const auto source_hz = [&](double t_s) {
        const double at = std::clamp(t_s / w_s - 0.5, 0.0, double(source_hz_at.size() - 2));
        const size_t i = size_t(at);
        return source_hz_at[i] + (at - double(i)) * (source_hz_at[i + 1] - source_hz_at[i]);
    };
    for (const Placed& p : placed) {
        const double out_from_s = out_times[size_t(p.out_first)];
        const double out_to_s = out_from_s + (p.end - p.first) / kFps;
        for (int w = int(std::ceil((out_from_s + 0.03) / w_s)); (w + 1) * w_s <= out_to_s - 0.03; ++w) {
            ASSERT_LT(size_t(w), out_hz_at.size()) << pitch.describe();
            const double source_s = source_times[size_t(p.first)] + (w * w_s + w_s / 2 - out_from_s);
            EXPECT_NEAR(out_hz_at[w], source_hz(source_s), 10) << "window at " << w * w_s << " s";
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    Runs, CopiedJoinSound,
    ::testing::Values(
        // Ranges between key frames: each cut as a kept piece, the pieces joined by copying.
        Case{"MergedCutBetweenKeyFramesMp4", Run::MergedCut, "mp4", {{0.52, 1.88}, {2.32, 3.48}, {4.12, 5.68}}},
        // Ranges on key frames, as the file times them (its pictures start 25 ms after the MP3's
        // priming): the source's packets joined by copying.
        Case{"MergedCutOnKeyFramesMkv", Run::MergedCut, "mkv", {{1.025, 2.025}, {3.025, 5.025}}},
        Case{"RemoveModeMp4", Run::RemoveMode, "mp4", {{3.0, 4.0}}},
        Case{"JoinerKeepOriginalMp4", Run::JoinerKeepOriginal, "mp4", {{0.0, 2.4}, {3.2, 6.0}}}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace copied_join_sound_test
