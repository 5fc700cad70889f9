// MPEG-2 as some cameras write it: pictures I and P only, coded to be shown as soon as they are
// decoded (the sequence says low delay), yet stored to be shown one picture after their decoding
// time, and with times on some pictures only. FFmpeg's reader gives a picture stored without
// times its decoding time, one picture before it is shown, so it would share a time with the
// picture before it. A range coded again holds the pictures shown inside it; a range kept, its
// edges coded again, holds each of them once.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>

#include "engine/mediacore/media_core.h"
#include "tests/engine/engine_test_helpers.h"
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

// Takes the times off the video packets of an MPEG-2 program stream that start a picture the
// rule leaves without them; the header keeps its length (the times' bytes become stuffing).
bool removePictureTimes(const std::string& path, Stamped rule) {
    std::ifstream in(path, std::ios::binary);
    std::string d((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const auto byte = [&](size_t i) { return static_cast<unsigned char>(d[i]); };
    int pictures = 0, removed = 0;
    for (size_t i = 0; i + 9 < d.size();) {
        if (byte(i) != 0 || byte(i + 1) != 0 || byte(i + 2) != 1) {
            ++i;
            continue;
        }
        const unsigned id = byte(i + 3);
        if (id == 0xBA) {  // pack header: 14 bytes and its stuffing
            i += 14 + (byte(i + 13) & 7);
            continue;
        }
        if (id == 0xB9) break;
        if (id < 0xBB) {
            i += 4;
            continue;
        }
        const size_t end = i + 6 + (size_t(byte(i + 4)) << 8 | byte(i + 5));
        const unsigned times = byte(i + 7) >> 6;  // 2: presentation; 3: presentation and decoding
        if (id == 0xE0 && (byte(i + 6) >> 6) == 2 && times >= 2 && end <= d.size()) {
            const size_t fields = i + 9, payload = fields + byte(i + 8);
            const size_t picture = d.find(std::string("\0\0\1\0", 4), payload);
            const bool key = picture != std::string::npos && picture + 5 < end && ((byte(picture + 5) >> 3) & 7) == 1;
            const bool keep = rule == Stamped::KeyPicturesOnly ? key : pictures % 2 == 0;
            ++pictures;
            if (!keep) {
                const size_t length = times == 3 ? 10 : 5;
                d.replace(fields, payload - fields, d.substr(fields + length, payload - fields - length) + std::string(length, '\xFF'));
                d[i + 7] = char(byte(i + 7) & 0x3F);
                ++removed;
            }
        }
        i = end;
    }
    std::ofstream(path, std::ios::binary | std::ios::trunc) << d;
    return removed > 0 && removed < pictures;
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
    ASSERT_TRUE(removePictureTimes(source, GetParam().stamped));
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
