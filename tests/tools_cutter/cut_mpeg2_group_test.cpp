// A keep-original cut of a camcorder's MPEG-2 program stream whose range lies inside one group of
// pictures: nothing of it can be copied, so its pictures are coded again, and they keep what the
// source is, as the coded-again edges of longer ranges do: MPEG-2 at the source's quality, its
// interlacing and field order, its pixel shape (stored width and sample aspect ratio).
#include <gtest/gtest.h>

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

// ffprobe's word for one field of the first video stream ("tt", "progressive").
std::string videoField(const std::string& path, const std::string& field) {
    std::string printed;
    runCommand("ffprobe -v error -select_streams v:0 -show_entries stream=" + field + " -of default=nw=1:nk=1 '" + path + "'",
               &printed);
    while (!printed.empty() && (printed.back() == '\n' || printed.back() == '\r')) printed.pop_back();
    return printed;
}

TEST(CutJobs, Mpeg2RangeInsideOneGroupKeepsTheSourcesCoding) {
    TempDir dir;
    const MatrixRow& row = matrixRow("mpeg2_program_stream");
    const std::string source = matrixFileIn(dir, row.name);
    // Groups of 12 pictures at 25 a second start at frames 12 and 24: 0.55-0.85 s holds frames
    // 14-21 and no group start.
    CutJob job(QString::fromStdString(source), {{550'000, 850'000}}, {QString::fromStdString(dir.file("out")), "clip", "mpg"});
    const JobResult result = runToEnd(job);
    ASSERT_TRUE(result.done()) << result.code << " " << result.message.toStdString();
    ASSERT_EQ(result.outputs.size(), 1);
    const std::string out = result.outputs.first().toStdString();

    EXPECT_TRUE(decodesCleanly(out));
    EXPECT_TRUE(declaredLengthIsDecoded(out));
    const ProbedMedia in = ffprobe(source), cut = ffprobe(out);
    const ProbedStream* video = cut.firstOf("video");
    ASSERT_NE(video, nullptr);
    EXPECT_EQ(video->codec, "mpeg2video");
    EXPECT_EQ(video->width, in.firstOf("video")->width);
    EXPECT_EQ(video->sar, in.firstOf("video")->sar);
    EXPECT_EQ(videoField(out, "field_order"), videoField(source, "field_order"));
    std::vector<int> wanted;
    for (int f = 14; f < 22; ++f) wanted.push_back(f);
    EXPECT_TRUE(showsSourceSequence(mapFrames(out, matrixReference(row.name)), wanted));
    // At the source's rate the pictures are the source's own, near enough.
    CompareOptions quality;
    quality.min_psnr_db = 40;
    EXPECT_TRUE(framesMatch(out, framesOf(source, 14, 22), quality));
}

}  // namespace

}  // namespace cut_mpeg2_group_test
