// Keep-original cuts of sources whose pictures refer to each other across the cut points:
// H.264 with B-frames in closed and in open groups of pictures, and HEVC with open groups in 8
// and 10 bits, each in MP4 and in Matroska. Whatever range is asked, the cut decodes without a
// complaint and holds exactly the source frames shown from its start to its end, each one the
// source's own picture; a group of pictures wholly inside the range keeps the source's pictures
// as they were coded.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <iterator>
#include <ostream>
#include <string>
#include <tuple>
#include <vector>

#include "engine/mediacore/media_core.h"
#include "tests/engine/engine_test_helpers.h"
#include "tests/support/media_fixtures.h"
#include "tests/support/media_oracle.h"
#include "tests/support/packet_hashes.h"
#include "tests/support/temp_dir.h"

namespace kt = kestrel::test;

namespace {

constexpr int kFps = 25;

struct Source {
    const char* name;
    const char* codec;
    std::vector<std::string> params;  // encoder options: B-frames and the kind of group
    const char* pixel_format = "yuv420p";
};

// Key frames every 20 frames (0.8 s): 0, 0.8, 1.6, 2.4, 3.2 s.
// The case's name where gtest names its parameter.
void PrintTo(const Source& source, std::ostream* os) { *os << source.name; }

const Source kSources[] = {
    {"h264-closed", "libx264", {"-x264-params", "bframes=3:keyint=20:min-keyint=20:scenecut=0"}},
    {"h264-open", "libx264", {"-x264-params", "open-gop=1:bframes=3:b-pyramid=normal:keyint=20:min-keyint=20:scenecut=0"}},
    {"hevc-open", "libx265",
     {"-preset", "ultrafast", "-x265-params", "log-level=none:bframes=3:keyint=20:min-keyint=20:scenecut=0:open-gop=1"}},
    {"hevc-main10-open", "libx265",
     {"-preset", "ultrafast", "-profile:v", "main10", "-x265-params",
      "log-level=none:bframes=3:keyint=20:min-keyint=20:scenecut=0:open-gop=1"},
     "yuv420p10le"},
};

struct Range {
    const char* name;
    double start_s, end_s;
    // A whole group of pictures lies inside: the pictures from its key frame on are copied.
    bool holds_a_group = false;
};

// Pictures of the source's group from 1.6 s that a cut must copy: those shown from its key frame
// on (the pictures shown before it are coded again with the head). Copied pictures decode to
// exactly the source's, even where their headers were rewritten (the key frame of an H.264 open
// group made an IDR picture, the pictures after it renumbered); pictures coded again never do.
constexpr int kCopiedOfAGroup = 12;

std::string makeSource(const kt::TempDir& dir, const Source& source, const std::string& extension) {
    kt::FixtureSpec spec;
    spec.duration_s = 4;
    spec.video_codec = source.codec;
    spec.extra_args = source.params;
    spec.pixel_format = source.pixel_format;
    const std::string path = dir.file(std::string(source.name) + "." + extension);
    kt::makeMedia(path, spec);
    return path;
}

}  // namespace

// The end of a range inside a group of pictures: the last frames refer to pictures shown after
// the end, so those references must still be in the file or the tail must be coded again.
const Range kRanges[] = {
    {"start on a key frame, end inside a group", 0.8, 2.3},
    {"from the first frame, end inside a group", 0.0, 1.3},
    {"start and end inside groups", 0.9, 2.3},
    {"start inside a group, to the end", 1.0, 4.0, true},
    {"end just past a key frame", 0.8, 2.45},
    {"start and end inside groups, a whole group between", 0.9, 3.05, true},
    // Two pictures past the key frame at 2.4 s: in H.264, where no picture before it leans on
    // it, both are B pictures stored after the P picture past the end, to which Matroska's
    // reader gives no decoding time after a seek (the file states none).
    {"end two pictures past a key frame", 0.8, 2.53},
};

// One case a source, container and range, so each runs in its own process and short.
class EngineCutEnds : public ::testing::TestWithParam<std::tuple<Source, const char*, int>> {};

TEST_P(EngineCutEnds, EveryFrameOfTheRangeIsTheSourcesOwnAndNoneIsMissing) {
    const Source& source = std::get<0>(GetParam());
    const char* const extension = std::get<1>(GetParam());
    const Range& range = kRanges[std::get<2>(GetParam())];
    SCOPED_TRACE(std::string(source.name) + "." + extension + ": " + range.name);
    kt::TempDir dir;
    const std::string src = makeSource(dir, source, extension);
    const std::vector<double> times = kt::videoFrameTimes(src);
    ASSERT_EQ(int(times.size()), 4 * kFps) << src;
    const std::string out = dir.file(std::string(source.name) + "_cut." + extension);
    const int64_t start_us = std::llround(range.start_s * 1e6), end_us = std::llround(range.end_s * 1e6);
    ASSERT_GE(kt::runConvert(src, out, [&](void* job) { apiMediaConvertSetCutTime(job, start_us, end_us); }), 1);
    // The frames shown from the start to the end: Matroska files made with AAC sound show their
    // first picture a little after the file's start.
    const auto [first, end] = kt::framesInRange(times, range.start_s, range.end_s);
    EXPECT_TRUE(kt::decodesCleanly(out));
    EXPECT_TRUE(kt::showsSourceFrames(kt::mapFrames(out, src), first, end));
    kt::CompareOptions exact;
    exact.min_psnr_db = 40;
    EXPECT_TRUE(kt::framesMatch(out, kt::framesOf(src, first, end), exact));
    if (range.holds_a_group) {
        const QSet<QString> copied = kt::videoPictureHashes(out).intersect(kt::videoPictureHashes(src));
        EXPECT_GE(copied.size(), kCopiedOfAGroup);
    }
}

INSTANTIATE_TEST_SUITE_P(Sources, EngineCutEnds,
                         ::testing::Combine(::testing::ValuesIn(kSources), ::testing::Values("mp4", "mkv"),
                                            ::testing::Range(0, int(std::size(kRanges)))),
                         [](const ::testing::TestParamInfo<std::tuple<Source, const char*, int>>& info) {
                             std::string name = std::string(std::get<0>(info.param).name) + "_" + std::get<1>(info.param) +
                                                "_range" + std::to_string(std::get<2>(info.param));
                             std::replace(name.begin(), name.end(), '-', '_');
                             return name;
                         });

// An H.264 open group's key frame starts the copy after a head coded again: the copied pictures
// are renumbered from it and their reference commands named again, whatever the encoder used
// (several references with reordered lists and weighted prediction, pictures in several slices,
// CAVLC instead of CABAC).
const std::string kOpenGroup = ":open-gop=1:keyint=20:min-keyint=20:scenecut=0";
const Source kOpenH264Sources[] = {
    {"references", "libx264", {"-x264-params", "bframes=3:b-pyramid=normal:ref=4:weightp=2:b-adapt=2" + kOpenGroup}},
    {"slices", "libx264", {"-x264-params", "bframes=2:slices=4" + kOpenGroup}},
    {"cavlc", "libx264", {"-x264-params", "bframes=2:cabac=0" + kOpenGroup}},
};

class OpenH264Groups : public ::testing::TestWithParam<Source> {};

TEST_P(OpenH264Groups, AreCopiedWhateverTheirReferences) {
    const Source& source = GetParam();
    kt::TempDir dir;
    SCOPED_TRACE(source.name);
    const std::string src = makeSource(dir, source, "mp4");
    const std::vector<double> times = kt::videoFrameTimes(src);
    const std::string out = dir.file(std::string(source.name) + "_cut.mp4");
    ASSERT_GE(kt::runConvert(src, out, [&](void* job) { apiMediaConvertSetCutTime(job, 900'000, 3'050'000); }), 1);
    const auto [first, end] = kt::framesInRange(times, 0.9, 3.05);
    EXPECT_TRUE(kt::decodesCleanly(out));
    kt::CompareOptions exact;
    exact.min_psnr_db = 40;
    EXPECT_TRUE(kt::framesMatch(out, kt::framesOf(src, first, end), exact));
    EXPECT_GE(kt::videoPictureHashes(out).intersect(kt::videoPictureHashes(src)).size(), kCopiedOfAGroup);
}

INSTANTIATE_TEST_SUITE_P(EngineCutEnds, OpenH264Groups, ::testing::ValuesIn(kOpenH264Sources),
                         [](const ::testing::TestParamInfo<Source>& info) { return std::string(info.param.name); });
