// Ranges of one file joined into MP4 with no codec given (the cutters' merged and remove-mode exports):
// each range is cut as a keep-original cut does, so the pictures between its key frames are the
// source's own packets, and the joined file shows exactly the frames of the ranges, in order,
// with no frame of what lies between them, decodes cleanly and sounds throughout. A join that
// asks for a codec codes every picture again.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/mediacore/media_join.h"
#include "tests/engine/engine_test_helpers.h"
#include "tests/support/ffprobe.h"
#include "tests/support/media_fixtures.h"
#include "tests/support/media_oracle.h"
#include "tests/support/packet_hashes.h"
#include "tests/support/temp_dir.h"

namespace kt = kestrel::test;

namespace engine_kept_join_test {

struct Range {
    double start_s, end_s;
};

int32_t joinRanges(const std::string& source, const std::vector<Range>& ranges, const std::string& out,
                   const char* video_codec) {
    void* job = apiMediaJoinCreate();
    for (const Range& r : ranges)
        if (apiMediaJoinAddMediaClip(job, source.c_str(), std::llround(r.start_s * 1e6), std::llround(r.end_s * 1e6)) < 1)
            return 0;
    if (video_codec) apiMediaJoinSetVideoCodec(job, video_codec);
    apiMediaJoinSetOutputPath(job, out.c_str());
    const int32_t result = apiMediaJoinStart(job);
    apiMediaJoinClose(job);
    return result;
}

struct Source {
    const char* name;
    const char* codec;
    std::vector<std::string> params;
};

// Frames [from, from + count) of a comparison are all there and all above its thresholds.
::testing::AssertionResult stretchMatches(const kt::FrameComparison& c, int from, int count) {
    int seen = 0;
    for (const kt::FrameFigures& f : c.frames) {
        if (f.frame < from || f.frame >= from + count) continue;
        ++seen;
        if (f.psnr_db < c.wanted.min_psnr_db || f.ssim < c.wanted.min_ssim)
            return ::testing::AssertionFailure() << "frame " << f.frame << ": PSNR " << f.psnr_db << " dB, SSIM "
                                                 << f.ssim << "\n" << c.describe();
    }
    if (seen != count)
        return ::testing::AssertionFailure() << seen << " of frames " << from << "-" << from + count - 1
                                             << " compared\n" << c.describe();
    return ::testing::AssertionSuccess();
}

const Source kKeptJoinSources[] = {
    {"h264.mp4", "libx264", {"-x264-params", "bframes=3:keyint=20:min-keyint=20:scenecut=0"}},
    {"hevc.mp4", "libx265", {"-preset", "ultrafast", "-x265-params", "log-level=none:bframes=3:keyint=20:min-keyint=20:scenecut=0"}},
};

// One case a codec: each joins twice and judges both, and the two together took longer than a
// test may.
class EngineKeptJoinRanges : public ::testing::TestWithParam<int> {};

TEST_P(EngineKeptJoinRanges, RangesKeepTheSourcesPacketsAndShowExactlyTheirFrames) {
    // Key frames every 0.8 s; every range starts and ends between them.
    const std::vector<Range> ranges = {{0.5, 1.9}, {2.3, 3.5}, {4.1, 5.7}};
    kt::TempDir dir;
    const Source& s = kKeptJoinSources[GetParam()];
    SCOPED_TRACE(s.name);
    kt::FixtureSpec spec;
    spec.duration_s = 6;
    spec.video_codec = s.codec;
    spec.extra_args = s.params;
    const std::string src = dir.file(std::string("source_") + s.name);
    kt::makeMedia(src, spec);
    const std::vector<double> times = kt::videoFrameTimes(src);
    std::vector<int> expected;
    double length_s = 0;
    for (const Range& r : ranges) {
        const auto [first, end] = kt::framesInRange(times, r.start_s, r.end_s);
        for (int f = first; f < end; ++f) expected.push_back(f);
        length_s += r.end_s - r.start_s;
    }
    const QSet<QString> source_packets = kt::videoPacketHashes(src);

    const std::string kept = dir.file(std::string("kept_") + s.name);
    ASSERT_GE(joinRanges(src, ranges, kept, nullptr), 1);
    EXPECT_TRUE(kt::decodesCleanly(kept));
    EXPECT_TRUE(kt::showsSourceSequence(kt::mapFrames(kept, src), expected));
    kt::CompareOptions exact;
    exact.min_psnr_db = 40;
    EXPECT_TRUE(kt::soundThroughout(kt::soundLevels(kept), 0.0, length_s - 0.1));
    // Each range holds at least the pictures after one key frame, copied as they are.
    EXPECT_GE(kt::videoPacketHashes(kept).intersect(source_packets).size(), 3 * 12);
    // Every frame is the source's own picture: the joined file against the ranges' frames
    // of the source in one pass, then each range's stretch of it.
    std::string ranges_select;
    for (const Range& r : ranges) {
        const auto [first, end] = kt::framesInRange(times, r.start_s, r.end_s);
        ranges_select += (ranges_select.empty() ? "select=" : "+") + std::string("between(n\\,") +
                         std::to_string(first) + "\\," + std::to_string(end - 1) + ")";
    }
    kt::FrameSource source_ranges(src);
    source_ranges.filter = ranges_select;
    const kt::FrameComparison joined = kt::compareFrames(kept, source_ranges, exact);
    EXPECT_TRUE(joined.ok()) << joined.describe();
    int at = 0;
    for (const Range& r : ranges) {
        const auto [first, end] = kt::framesInRange(times, r.start_s, r.end_s);
        EXPECT_TRUE(stretchMatches(joined, at, end - first)) << "source frames " << first << "-" << end - 1;
        at += end - first;
    }

    // A codec asked for: every picture coded again.
    const std::string coded = dir.file(std::string("coded_") + s.name);
    ASSERT_GE(joinRanges(src, ranges, coded, s.codec), 1);
    EXPECT_TRUE(kt::decodesCleanly(coded));
    EXPECT_EQ(kt::videoPacketHashes(coded).intersect(source_packets).size(), 0);
}

INSTANTIATE_TEST_SUITE_P(Codecs, EngineKeptJoinRanges, ::testing::Values(0, 1),
                         [](const ::testing::TestParamInfo<int>& info) { return info.param == 0 ? "h264" : "hevc"; });

// A phone's portrait clip (HEVC stored on its side with a rotation tag, B-frames, a key frame
// every two seconds) with a second removed, as the batch cutter's remove mode joins it: the part that
// starts on a key frame is the source's own packets, the tag stays, and every kept frame shows
// once, upright as a player shows it.
TEST(EngineKeptJoin, RemovedSecondOfATaggedClipKeepsItsPacketsAndTag) {
    kt::TempDir dir;
    kt::FixtureSpec spec;
    spec.duration_s = 4;
    spec.frame_rate = "30";
    spec.video_codec = "libx265";
    spec.rotation_deg = 90;
    spec.extra_args = {"-x265-params", "log-level=none:bframes=4:keyint=60:min-keyint=60:scenecut=0"};
    const std::string src = dir.file("phone.mp4");
    kt::makeMedia(src, spec);
    const std::vector<double> times = kt::videoFrameTimes(src);
    const std::vector<Range> kept = {{0, 1.0}, {2.0, 4.0}};
    std::vector<int> expected;
    for (const Range& r : kept) {
        const auto [first, end] = kt::framesInRange(times, r.start_s, r.end_s);
        for (int f = first; f < end; ++f) expected.push_back(f);
    }

    const std::string out = dir.file("removed.mp4");
    ASSERT_GE(joinRanges(src, kept, out, nullptr), 1);
    EXPECT_TRUE(kt::decodesCleanly(out));
    const kt::ProbedMedia probed = kt::ffprobe(out);
    ASSERT_TRUE(probed.ok) << probed.error;
    ASSERT_NE(probed.firstOf("video"), nullptr);
    EXPECT_EQ(std::abs(probed.firstOf("video")->rotation), 90);
    // The part from 2 s starts on a key frame: its 60 pictures are copied as they are, but for
    // the first, which carries the source's parameter sets in front after pictures coded again.
    EXPECT_GE(kt::videoPacketHashes(out).intersect(kt::videoPacketHashes(src)).size(), 59);
    EXPECT_TRUE(kt::showsSourceSequence(kt::mapFrames(out, src), expected));
}

}  // namespace engine_kept_join_test
