// Keep-original cuts of MPEG-2 made of I and P pictures only, as camcorders write it: each
// picture is decoded one picture ahead of its showing, but refers only to pictures before it, so
// a range's last pictures are copied up to its end, wherever in a group it lies. Only the
// pictures before the range's first key picture are coded again. Every picture of the range is
// in the cut once, in order, and the cut declares the length it holds.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "engine/mediacore/media_core.h"
#include "tests/engine/engine_test_helpers.h"
#include "tests/support/media_fixtures.h"
#include "tests/support/media_oracle.h"
#include "tests/support/packet_hashes.h"
#include "tests/support/temp_dir.h"

namespace kestrel::test {
namespace engine_mpeg2_low_delay_cut_test {
namespace {

constexpr int kGroup = 12;  // pictures from one key picture to the next

// 2.2 s of I and P pictures at 25 a second, a key picture every 12, in a program stream: made
// once a run through the fixture cache.
const std::string& lowDelayMpeg2() {
    static TempDir* folder = new TempDir();  // lives for the whole program
    static const std::string path = [] {
        const std::string p = folder->file("ip.mpg");
        makeByCommand("ffmpeg -hide_banner -loglevel error -nostdin -y -f lavfi -i testsrc2=size=176x144:rate=25:duration=2.2"
                      " -c:v mpeg2video -bf 0 -g " + std::to_string(kGroup) + " -b:v 600k",
                      p);
        return p;
    }();
    return path;
}

struct LowDelayCut {
    const char* name;
    double start_s, end_s;
};

// Key pictures at 0, 0.48, 0.96, 1.44 and 1.92 s.
const LowDelayCut kCuts[] = {
    {"InsideTheGroupItStartsOn", 0.48, 0.8},
    {"AcrossGroupsEndingInsideOne", 0.48, 1.7},
    {"FromBetweenKeyPicturesEndingInsideAGroup", 0.6, 1.7},
    {"EndingOnePictureBeforeAKeyPicture", 0.0, 1.4},
};

class Mpeg2LowDelayCut : public ::testing::TestWithParam<LowDelayCut> {};

TEST_P(Mpeg2LowDelayCut, CopiesTheRangesPicturesUpToItsEnd) {
    const LowDelayCut& cut = GetParam();
    TempDir dir;
    const std::string& src = lowDelayMpeg2();
    const std::string out = dir.file("cut.mpg");
    ASSERT_EQ(runConvert(src, out,
                         [&](void* job) {
                             ASSERT_GE(apiMediaConvertSetCutTime(job, std::llround(cut.start_s * 1e6), std::llround(cut.end_s * 1e6)),
                                       1);
                         }),
              1);
    const auto [first, end] = framesInRange(videoFrameTimes(src), cut.start_s, cut.end_s);
    ASSERT_LT(first, end);
    EXPECT_TRUE(decodesCleanly(out));
    EXPECT_TRUE(declaredLengthIsDecoded(out));
    EXPECT_TRUE(showsSourceFrames(mapFrames(out, src), first, end));
    // Copied, not coded again: a copied picture decodes to exactly the source's. From the first
    // key picture of the range on, every picture is copied; those before it are coded again.
    const int copied_from = (first + kGroup - 1) / kGroup * kGroup;
    const QSet<QString> pictures = videoPictureHashes(out);
    EXPECT_EQ(QSet<QString>(pictures).intersect(videoPictureHashes(src)).size(), end - copied_from);
}

INSTANTIATE_TEST_SUITE_P(ProgramStream, Mpeg2LowDelayCut, ::testing::ValuesIn(kCuts),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace engine_mpeg2_low_delay_cut_test
}  // namespace kestrel::test
