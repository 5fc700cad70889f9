// Keep-original cuts of sources coded in open groups (the pictures shown just before a key
// picture are coded after it and lean on it), as the batch cutter, the easy cutter's merge and
// the joiner run them: a DVD rip (MPEG-2 from a .vob copied into Matroska) and H.264 and HEVC
// coded with open groups, in Matroska and MP4. Wherever a range ends or starts within a group,
// every picture of it is there once, the source's own, and decodes; above all where it ends on
// or just before a key picture, whose leaning pictures are inside the range and it is not.
#include <gtest/gtest.h>

#include <QList>
#include <QString>
#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "session/export/cut/cut_jobs.h"
#include "session/export/join/join_export_job.h"
#include "session/export/join/join_output_settings.h"
#include "session/media/media_probe.h"
#include "tests/support/job_run.h"
#include "tests/support/media_fixtures.h"
#include "tests/support/media_oracle.h"
#include "tests/support/temp_dir.h"

namespace open_group_cut_ends_test {

namespace kt = kestrel::test;
using namespace kestrel::session;

namespace {

// 2.4 s of 176x144 at 25 a second (60 pictures), key pictures every 12 (frames 0, 12, 24, 36,
// 48), two B pictures before each, coded after it; a sweep as sound.
constexpr const char* kPictures = "-f lavfi -i testsrc2=size=176x144:rate=25:duration=2.4 ";
constexpr const char* kSound = "-f lavfi -i \"aevalsrc='0.5*sin(2*PI*(200*t+300*t*t))':s=48000:d=2.4\" ";
constexpr int kKey = 36;  // the key picture the tables end at or before

struct Kind {
    const char* name;
    const char* extension;
    std::string recipe;  // the ffmpeg command line writing to the path appended to it
};

void PrintTo(const Kind& k, std::ostream* os) { *os << k.name; }

std::string ffmpeg() { return "ffmpeg -hide_banner -v error -nostdin -y "; }

// A DVD title (MPEG-2 and AC-3 in a program stream) copied into Matroska as DVD rippers do.
std::string dvdRip() {
    return ffmpeg() + kPictures + kSound +
           "-c:v mpeg2video -b:v 1M -g 12 -bf 2 -c:a ac3 -b:a 128k -f vob - | " + ffmpeg() +
           "-fflags +genpts -f mpeg -i - -map 0 -c copy -f matroska";
}

std::string openGroupH264() {
    return ffmpeg() + kPictures + kSound +
           "-c:v libx264 -preset veryfast -g 12 -keyint_min 12 -sc_threshold 0 -bf 2 -b_strategy 0 "
           "-x264-params open-gop=1 -pix_fmt yuv420p -c:a aac";
}

std::string openGroupHevc() {
    return ffmpeg() + kPictures + kSound +
           "-c:v libx265 -preset veryfast -x265-params "
           "open-gop=1:keyint=12:min-keyint=12:scenecut=0:bframes=2:b-adapt=0:log-level=error -pix_fmt yuv420p -c:a aac";
}

const std::vector<Kind>& kinds() {
    static const std::vector<Kind> all{
        {"DvdRipMkv", "mkv", dvdRip()},           {"H264Mkv", "mkv", openGroupH264()},
        {"H264Mp4", "mp4", openGroupH264()},      {"HevcMkv", "mkv", openGroupHevc()},
        {"HevcMp4", "mp4", openGroupHevc()},
    };
    return all;
}

int64_t usOf(double s) { return int64_t(s * 1e6 + 0.5); }

// The source in the test's folder and its pictures' times (s, from the file's start).
struct Source {
    std::string path;
    std::vector<double> times;
};

Source makeSource(const kt::TempDir& dir, const Kind& kind) {
    Source s;
    s.path = dir.file(std::string("source.") + kind.extension);
    kt::makeByCommand(kind.recipe, s.path);
    s.times = kt::frameTimesOf(s.path);
    return s;
}

// Source pictures [first, end) as a range of the file's time line, its edges on their times.
CutRange pictures(const Source& s, int first, int end) {
    return {usOf(s.times[size_t(first)]), usOf(s.times[size_t(end)])};
}

// A cutter's job run to its end; the file it wrote, or "" and a failure.
std::string cut(const Source& s, const QList<CutRange>& ranges, const kt::TempDir& dir, const std::string& name) {
    const QString extension = QString::fromStdString(s.path.substr(s.path.rfind('.') + 1));
    CutJob job(QString::fromStdString(s.path), ranges, {QString::fromStdString(dir.file("out")), QString::fromStdString(name), extension});
    const JobResult result = kt::runToEnd(job);
    if (!result.done() || result.outputs.size() != 1) {
        ADD_FAILURE() << name << ": the cut ended " << result.code << " " << result.message.toStdString();
        return {};
    }
    return result.outputs.first().toStdString();
}

// The joiner's Keep Original of the source's ranges, one clip each; the file, or "" and a failure.
std::string join(const Source& s, const QList<CutRange>& ranges, const kt::TempDir& dir) {
    QList<kestrel::model::SimpleDataPtr> clips;
    for (const CutRange& r : ranges) {
        kestrel::model::SimpleDataPtr clip = probeMediaFile(QString::fromStdString(s.path), {});
        if (!clip) {
            ADD_FAILURE() << "cannot probe " << s.path;
            return {};
        }
        clip->cutTimeRange_start = r.start_us;
        clip->cutTimeRange_stop = r.stop_us;
        clips.append(clip);
    }
    JoinExportJob job(clips, joinOutputSettings(exportkit::ProfileChoice{}, nullptr, clips.first().get()),
                      QString::fromStdString(dir.file("joined")), "joined");
    const JobResult result = kt::runToEnd(job);
    if (!result.done()) {
        ADD_FAILURE() << "the join ended " << result.code << " " << result.message.toStdString();
        return {};
    }
    return result.outputs.first().toStdString();
}

// Every picture decodes, is the source's and is there once; the length declared is decoded.
// The decode check goes first: its run keeps the output's thumbnails, so the mapping reads them
// instead of decoding the output again (the source's are decoded once a run, by content).
void expectShows(const std::string& out, const Source& s, const std::vector<int>& wanted) {
    EXPECT_TRUE(kt::decodesCleanly(out));
    EXPECT_TRUE(kt::showsSourceSequence(kt::mapFrames(out, s.path), wanted));
    EXPECT_TRUE(kt::declaredLengthIsDecoded(out));
}

std::vector<int> span(int first, int end) {
    std::vector<int> frames;
    for (int f = first; f < end; ++f) frames.push_back(f);
    return frames;
}

// The batch cutter's keep of a range from the middle of one group to each end of [first_end,
// last_end] (source pictures), every one judged.
void expectEveryEndKeepsItsPictures(const Kind& kind, int first_end, int last_end) {
    kt::TempDir dir;
    const Source s = makeSource(dir, kind);
    ASSERT_GE(s.times.size(), 60u);
    constexpr int kFirst = 18;
    for (int end = first_end; end <= last_end; ++end) {
        SCOPED_TRACE("pictures " + std::to_string(kFirst) + "-" + std::to_string(end - 1));
        const std::string out = cut(s, {pictures(s, kFirst, end)}, dir, "end" + std::to_string(end));
        if (!out.empty()) expectShows(out, s, span(kFirst, end));
    }
}

class OpenGroupCut : public ::testing::TestWithParam<Kind> {};

// Every end from just past a key picture to the middle of its group.
TEST_P(OpenGroupCut, EndsInTheFirstHalfOfAGroupKeepTheirPictures) { expectEveryEndKeepsItsPictures(GetParam(), 25, 30); }

// Every end from the middle of a group to just past the next key picture: on the pictures that
// lean on it, on it, and past it.
TEST_P(OpenGroupCut, EndsUpToTheNextKeyPictureKeepTheirPictures) {
    expectEveryEndKeepsItsPictures(GetParam(), 31, kKey + 1);
}

// The same keep with the range ending on the key picture, from starts within the group before:
// on its key picture and just after, and on the pictures that lean on the next key picture.
TEST_P(OpenGroupCut, StartsWithinAGroupKeepTheirPictures) {
    kt::TempDir dir;
    const Source s = makeSource(dir, GetParam());
    ASSERT_GE(s.times.size(), 60u);
    for (const int start : {12, 13, 14, 22, 23, 24}) {
        SCOPED_TRACE("pictures " + std::to_string(start) + "-" + std::to_string(kKey - 1));
        const std::string out = cut(s, {pictures(s, start, kKey)}, dir, "start" + std::to_string(start));
        if (!out.empty()) expectShows(out, s, span(start, kKey));
    }
}

// The easy cutter's merge and the joiner's ranges, the second range ending on the key picture
// and on the picture before it.
TEST_P(OpenGroupCut, MergedAndJoinedRangesEndingBeforeAKeyPictureKeepTheirPictures) {
    kt::TempDir dir;
    const Source s = makeSource(dir, GetParam());
    ASSERT_GE(s.times.size(), 60u);
    for (const int end : {kKey, kKey - 1}) {
        SCOPED_TRACE("second range to picture " + std::to_string(end - 1));
        const QList<CutRange> ranges{pictures(s, 3, 10), pictures(s, 18, end)};
        std::vector<int> wanted = span(3, 10);
        for (const int f : span(18, end)) wanted.push_back(f);
        const std::string merged = cut(s, ranges, dir, "merged" + std::to_string(end));
        const std::string joined = join(s, ranges, dir);
        ASSERT_FALSE(merged.empty());
        ASSERT_FALSE(joined.empty());
        {
            SCOPED_TRACE("merged");
            expectShows(merged, s, wanted);
        }
        {
            SCOPED_TRACE("joined");
            expectShows(joined, s, wanted);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Sources, OpenGroupCut, ::testing::ValuesIn(kinds()),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace

}  // namespace open_group_cut_ends_test
