// Kept cuts of MPEG-2 with B-frames written as a program stream: a range split out of the
// source, and two ranges merged, each with its edges coded again. A program stream's muxer
// leaves a picture without its times where the picture starts in the last bytes of a packet,
// which happens or not with the pictures' sizes (a camcorder file made on another number of
// processors differs in them), and a reader then times that picture by MPEG-2's rule: a
// reference picture is shown when the next one is decoded. The pictures coded again follow that
// rule as the copied ones do: with the times taken off every other picture, and then off the
// others, the cut still decodes cleanly and shows each picture of its ranges once, in order.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/mediacore/media_core.h"
#include "tests/engine/engine_test_helpers.h"
#include "tests/engine/join/join_test_media.h"
#include "tests/engine/picture_times_helpers.h"
#include "tests/support/media_fixtures.h"
#include "tests/support/media_matrix.h"
#include "tests/support/media_oracle.h"
#include "tests/support/temp_dir.h"

namespace kestrel::test {
namespace engine_mpeg2_stretch_times_test {

struct Range {
    int64_t start_us;
    int64_t end_us;
};

struct Case {
    const char* name;
    std::vector<Range> ranges;  // one: a split's piece; more: merged
    std::vector<int> pictures;  // the source's pictures they hold, from 0
};

std::vector<int> picturesFrom(std::vector<std::pair<int, int>> runs) {
    std::vector<int> all;
    for (const auto& [first, end] : runs)
        for (int f = first; f < end; ++f) all.push_back(f);
    return all;
}

// Writes the cut of the source's ranges into out.
void cut(const std::string& source, const std::vector<Range>& ranges, const std::string& out) {
    if (ranges.size() == 1) {
        ASSERT_EQ(runConvert(source, out, [&](void* job) {
                      ASSERT_GE(apiMediaConvertSetSourceTurn(job, 1), 1);
                      ASSERT_GE(apiMediaConvertSetCutTime(job, ranges[0].start_us, ranges[0].end_us), 1);
                  }),
                  1);
        return;
    }
    std::vector<ClipRequest> clips;
    for (const Range& r : ranges) clips.push_back({source, r.start_us, r.end_us});
    ASSERT_EQ(runJoin(clips, out), 1);
}

class Mpeg2StretchTimes : public ::testing::TestWithParam<Case> {};

TEST_P(Mpeg2StretchTimes, PicturesLeftWithoutTimesAreTimedByTheDecodingRule) {
    const Case& c = GetParam();
    TempDir dir;
    // 3 s at 25 pictures a second, groups of 12 with two B-frames: picture n is shown at
    // 0.04 n s (and 5 ms).
    const std::string source = matrixFileIn(dir, "mpeg2_small_vbv");
    const std::string out = dir.file("cut.mpg");
    cut(source, c.ranges, out);
    if (HasFatalFailure()) return;
    ASSERT_TRUE(decodesCleanly(out));
    for (const int odd : {0, 1}) {
        SCOPED_TRACE(odd ? "odd pictures without times" : "even pictures without times");
        const std::string stripped = dir.file(std::string("stripped-") + std::to_string(odd) + ".mpg");
        writeBytes(stripped, readBytes(out));
        const PictureTimesRemoved removed =
            removePictureTimes(stripped, [&](int place, bool) { return place % 2 == odd; });
        ASSERT_GT(removed.removed, 0);
        EXPECT_TRUE(decodesCleanly(stripped));
        EXPECT_TRUE(showsSourceSequence(mapFrames(stripped, source), c.pictures));
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cuts, Mpeg2StretchTimes,
    ::testing::Values(
        // Its first and last groups coded again, the one between them copied.
        Case{"SplitPiece", {{1'000'000, 2'000'000}}, picturesFrom({{25, 50}})},
        // The easy cutter's merge: each range's edges coded again.
        Case{"Merged", {{200'000, 1'100'000}, {1'500'000, 2'900'000}}, picturesFrom({{5, 28}, {38, 73}})}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace engine_mpeg2_stretch_times_test
}  // namespace kestrel::test
