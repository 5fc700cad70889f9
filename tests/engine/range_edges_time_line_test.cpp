// Which time line a range's edges count on. A program stream's AC-3 sound starts 5.3 ms before
// its first picture (the coder's 256 priming samples): a time asked counts from that picture, so
// an edge halfway between two pictures of the source's own rate moves onto the later one, as on
// a file whose sound and pictures start together. An FLV's pictures start 25 ms after its sound,
// more than half a picture: there the edge counts from the file's start.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "engine/core/input/media_input.h"
#include "engine/core/timing/range_edges.h"
#include "tests/engine/engine_test_helpers.h"
#include "tests/support/media_matrix.h"

namespace kestrel::test {
namespace {

struct Case {
    const char* row;
    int64_t start_us, end_us;   // as asked
    int first, end;             // the source's pictures the placed edges start at (from 0)
};

void PrintTo(const Case& c, std::ostream* out) { *out << c.row << " " << c.start_us << "-" << c.end_us; }

class RangeEdgesTimeLine : public ::testing::TestWithParam<Case> {};

TEST_P(RangeEdgesTimeLine, EdgesLieOnThePicturesTheTimeAskedCountsTo) {
    const Case& c = GetParam();
    const std::string source = matrixFile(c.row);
    const std::vector<double> times_s = videoFrameTimes(source);
    ASSERT_GT(int(times_s.size()), c.end);
    std::string error;
    const std::unique_ptr<engine::MediaInput> input = engine::MediaInput::open(source, &error);
    ASSERT_TRUE(input) << error;
    const engine::RangeEdges edges = engine::pictureEdges(*input, c.start_us, c.end_us);
    // Within the millisecond ffprobe prints its times to and the container rounds them to.
    EXPECT_NEAR(double(edges.start_us), times_s[size_t(c.first)] * 1e6, 1000) << "start: picture " << c.first;
    EXPECT_NEAR(double(edges.end_us), times_s[size_t(c.end)] * 1e6, 1000) << "end: picture " << c.end;
    EXPECT_EQ(engine::pictureEdgeUs(*input, c.start_us), edges.start_us);
}

INSTANTIATE_TEST_SUITE_P(
    Sources, RangeEdgesTimeLine,
    ::testing::Values(
        // 25 a second: 0.3 s and 2.7 s lie halfway between pictures 7 and 8, 67 and 68 of the
        // pictures' own time line (on the file's, 15 ms into pictures 7 and 67).
        Case{"mpeg2_small_vbv", 300'000, 2'700'000, 8, 68}, Case{"dvd_vob", 300'000, 2'700'000, 8, 68},
        // A quarter of a picture into picture 12 and three quarters into 40, counted on either line.
        Case{"dvd_vob", 490'000, 1'630'000, 12, 41},
        // Pictures at 0.025 + 0.04 n s: at 1.0 s picture 24 has 25 ms still to show, at 2.0 s
        // picture 49 too: each starts its range.
        Case{"flv_h264_mp3", 1'000'000, 2'000'000, 24, 49}),
    [](const ::testing::TestParamInfo<Case>& info) {
        return std::string(info.param.row) + "_" + std::to_string(info.param.start_us / 1000) + "ms";
    });

}  // namespace
}  // namespace kestrel::test
