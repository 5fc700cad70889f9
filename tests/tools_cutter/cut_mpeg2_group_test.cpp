// A keep-original cut of a camcorder's MPEG-2 program stream whose range lies inside one group of
// pictures: nothing of it can be copied, so its pictures are coded again, and they keep what the
// source is, as the coded-again edges of longer ranges do: MPEG-2 at the source's quality, its
// interlacing and field order, its pixel shape (stored width and sample aspect ratio).
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "session/export/cut/cut_jobs.h"
#include "tests/support/ffprobe.h"
#include "tests/support/media_fixtures.h"
#include "tests/support/media_matrix.h"
#include "tests/support/media_oracle.h"
#include "tests/support/temp_dir.h"
#include "tests/tools_cutter/cut_test_helpers.h"

namespace cut_mpeg2_group_test {

using namespace kestrel::session;
using namespace kestrel::test;

namespace {

TEST(CutJobs, Mpeg2RangeInsideOneGroupKeepsTheSourcesCoding) {
    TempDir dir;
    const MatrixRow& row = matrixRow("mpeg2_program_stream");
    const std::string source = matrixFileIn(dir, row.name);
    // Groups of 12 pictures at 25 a second start at frames 12 and 24: 0.55-0.85 s holds no group
    // start. The pictures start 6 ms after the sound, so on them the range is frames 14-20: at
    // 0.55 s frame 13 leaves within half a picture, at 0.85 s frame 21 began 4 ms before and
    // stays, so it starts what follows the range.
    const std::string out =
        cutter::cutToOneFile(source, {{550'000, 850'000}}, {QString::fromStdString(dir.file("out")), "clip", "mpg"});
    ASSERT_FALSE(out.empty());

    EXPECT_TRUE(decodesCleanly(out));
    EXPECT_TRUE(declaredLengthIsDecoded(out));
    const ProbedMedia in = ffprobe(source), cut = ffprobe(out);
    const ProbedStream* video = cut.firstOf("video");
    ASSERT_NE(video, nullptr);
    EXPECT_EQ(video->codec, "mpeg2video");
    EXPECT_EQ(video->width, in.firstOf("video")->width);
    EXPECT_EQ(video->sar, in.firstOf("video")->sar);
    EXPECT_EQ(cutter::streamField(out, "v", "field_order"), cutter::streamField(source, "v", "field_order"));
    const std::vector<double> times = frameTimesOf(source);
    const auto pictureAt = [&](double edge_s) {
        const double placed_s = placedEdgeS(times, edge_s, nominalIntervalOf(source));
        return int(std::upper_bound(times.begin(), times.end(), placed_s + 0.0005) - times.begin()) - 1;
    };
    const int first = pictureAt(0.55), end = pictureAt(0.85);
    ASSERT_EQ(first, 14);
    ASSERT_EQ(end, 21);
    std::vector<int> wanted;
    for (int f = first; f < end; ++f) wanted.push_back(f);
    EXPECT_TRUE(showsSourceSequence(mapFrames(out, matrixReference(row.name)), wanted));
    // At the source's rate the pictures are the source's own, near enough.
    CompareOptions quality;
    quality.min_psnr_db = 40;
    EXPECT_TRUE(framesMatch(out, framesOf(source, first, end), quality));
}

}  // namespace

}  // namespace cut_mpeg2_group_test
