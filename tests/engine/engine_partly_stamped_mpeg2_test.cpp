// MPEG-2 as some cameras write it: pictures I and P only, coded to be shown as soon as they are
// decoded (the sequence says low delay), yet stored to be shown one picture after their decoding
// time, and with times on some pictures only. FFmpeg's reader gives a picture stored without
// times its decoding time, one picture before it is shown, so it would share a time with the
// picture before it. A range coded again holds the pictures shown inside it; a range kept, its
// edges coded again, holds each of them once.
#include <gtest/gtest.h>

#include <string>

#include "engine/mediacore/media_core.h"
#include "tests/engine/engine_test_helpers.h"
#include "tests/engine/picture_times_helpers.h"
#include "tests/support/media_fixtures.h"
#include "tests/support/media_oracle.h"
#include "tests/support/temp_dir.h"

namespace kestrel::test {
namespace engine_partly_stamped_mpeg2_test {

// 4 s at 25 pictures a second from 0.54 s (decoded from 0.50 s), in groups of 12.
constexpr const char* kCameraLike =
    "ffmpeg -v error -nostdin -y -f lavfi -i testsrc2=size=320x180:rate=25:duration=4 -threads 1 -c:v mpeg2video "
    "-b:v 2M -bf 0 -g 12 -flags +low_delay -bsf:v setts=pts=PTS+3600 -an -f vob";

enum class Stamped { KeyPicturesOnly, EveryOtherPicture };

// Takes the times off the pictures the rule leaves without them; true when some but not all lost
// them.
bool leaveTimesOff(const std::string& path, Stamped rule) {
    const PictureTimesRemoved removed = removePictureTimes(path, [&](int place, bool intra) {
        return rule == Stamped::KeyPicturesOnly ? !intra : place % 2 != 0;
    });
    return removed.removed > 0 && removed.removed < removed.pictures;
}

struct Case {
    const char* name;
    Stamped stamped;
};

class PartlyStampedMpeg2 : public ::testing::TestWithParam<Case> {};

TEST_P(PartlyStampedMpeg2, RangeCodedAgainHoldsThePicturesShownInIt) {
    TempDir dir;
    const std::string source = dir.file("camera.mpg");
    makeByCommand(kCameraLike, source);
    ASSERT_TRUE(leaveTimesOff(source, GetParam().stamped));
    const std::string out = dir.file("clip.mpg");
    ASSERT_EQ(runConvert(source, out, [&](void* job) {
                  ASSERT_GE(apiMediaConvertSetCutTime(job, 1'000'000, 3'000'000), 1);
                  ASSERT_GE(apiMediaConvertSetForceEncode(job, 1), 1);
              }),
              1);
    EXPECT_TRUE(decodesCleanly(out));
    // Pictures at 0.04 s steps from the first: 1.00 s is picture 25, 3.00 s picture 75.
    EXPECT_TRUE(showsSourceFrames(mapFrames(out, source), 25, 75));
}

INSTANTIATE_TEST_SUITE_P(Cameras, PartlyStampedMpeg2,
                         ::testing::Values(Case{"KeyPicturesOnly", Stamped::KeyPicturesOnly},
                                           Case{"EveryOtherPicture", Stamped::EveryOtherPicture}),
                         [](const auto& info) { return std::string(info.param.name); });

// Every picture timed: the pictures coded again at the range's edges join the copied ones
// between them without a picture lost or shown twice, in decoding times that only go up.
TEST(LowDelayMpeg2, KeptRangeHoldsEachPictureShownInItOnce) {
    TempDir dir;
    const std::string source = dir.file("camera.mpg");
    makeByCommand(kCameraLike, source);
    const std::string out = dir.file("clip.mpg");
    ASSERT_EQ(runConvert(source, out, [&](void* job) { ASSERT_GE(apiMediaConvertSetCutTime(job, 1'000'000, 3'000'000), 1); }), 1);
    EXPECT_TRUE(decodesCleanly(out));
    EXPECT_TRUE(showsSourceFrames(mapFrames(out, source), 25, 75));
}

}  // namespace engine_partly_stamped_mpeg2_test
}  // namespace kestrel::test
