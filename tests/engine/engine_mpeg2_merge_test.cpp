// Ranges of a camcorder's MPEG-2 program stream merged without a codec asked keep what the
// source is: MPEG-2 in a program stream, its own sound codec and its pixel shape, and hold the
// pictures of each range. Each range here holds a group start, so its middle is copied.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "engine/mediacore/media_core.h"
#include "tests/engine/engine_test_helpers.h"
#include "tests/engine/join/join_test_media.h"
#include "tests/support/ffprobe.h"
#include "tests/support/media_matrix.h"
#include "tests/support/media_oracle.h"
#include "tests/support/temp_dir.h"

namespace kestrel::test {
namespace {

TEST(Mpeg2Merge, RangesMergedKeepTheCodecsAndPixelShape) {
    TempDir dir;
    const MatrixRow& row = matrixRow("mpeg2_program_stream");
    const std::string source = matrixFileIn(dir, row.name);
    const std::string out = dir.file("merged.mpg");
    ASSERT_EQ(runJoin({{source, 400'000, 1'200'000}, {source, 1'300'000, 1'900'000}}, out), 1);
    EXPECT_TRUE(decodesCleanly(out));
    const ProbedMedia in = ffprobe(source), merged = ffprobe(out);
    const ProbedStream* video = merged.firstOf("video");
    const ProbedStream* audio = merged.firstOf("audio");
    ASSERT_NE(video, nullptr);
    ASSERT_NE(audio, nullptr);
    EXPECT_EQ(video->codec, "mpeg2video");
    EXPECT_EQ(audio->codec, in.firstOf("audio")->codec);
    EXPECT_EQ(video->sar, in.firstOf("video")->sar);
    EXPECT_EQ(video->width, in.firstOf("video")->width);
    // Each range from the picture on screen at its start (the pictures start 6 ms after the
    // sound: at 1.3 s the one shown from 1.286 s stays 26 ms, more than half a picture).
    std::vector<int> wanted;
    for (const auto& [start_s, end_s] : {std::pair{0.4, 1.2}, std::pair{1.3, 1.9}}) {
        const auto [first, end] = framesInRange(videoFrameTimes(source), start_s, end_s);
        for (int f = first; f < end; ++f) wanted.push_back(f);
    }
    EXPECT_TRUE(showsSourceSequence(mapFrames(out, matrixReference(row.name)), wanted));
}

}  // namespace
}  // namespace kestrel::test
