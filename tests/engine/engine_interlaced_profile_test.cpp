// A profile that changes an interlaced recording's size or codec cannot keep its fields apart:
// its pictures are made whole before they are scaled, so the output, marked progressive, shows
// each moment once and no moving edge combed; every frame stays, at its time.
#include <gtest/gtest.h>

#include <string>

#include "engine/mediacore/media_core.h"
#include "tests/engine/engine_test_helpers.h"
#include "tests/support/ffprobe.h"
#include "tests/support/oracle/field_check.h"
#include "tests/support/interlaced_media.h"
#include "tests/support/media_oracle.h"
#include "tests/support/temp_dir.h"

namespace kestrel::test {
namespace {

class InterlacedProfile : public ::testing::TestWithParam<std::string> {};

TEST_P(InterlacedProfile, CodedIntoH264WithSquarePixelsTheFieldsAreMadeWholeFirst) {
    TempDir dir;
    const InterlacedClip& clip = interlacedClip(GetParam());
    const std::string source = interlacedClipIn(dir, clip.name);
    const std::string output = dir.file("profile.mp4");
    // Square pixels at the display size, as the MP4 profile writes them: the lines stay where
    // they were, so woven fields would show as combs.
    ASSERT_EQ(runConvert(source, output, [&](void* job) {
                  ASSERT_GE(apiMediaConvertSetVcodec(job, "libx264"), 1);
                  ASSERT_GE(apiMediaConvertSetVideoFrameSize(job, clip.display_width, clip.display_height), 1);
              }),
              1);
    EXPECT_TRUE(decodesCleanly(output));
    EXPECT_NE(streamField(output, "v", "field_order"), "tt");
    EXPECT_NE(streamField(output, "v", "field_order"), "bb");
    const FieldCounts fields = countFields(FrameSource(output));
    EXPECT_TRUE(fields.mostlyWhole()) << fields.describe();
    const CombCheck combs = combsAcrossMovingEdge(FrameSource(output));
    EXPECT_TRUE(combs.ok()) << combs.describe();
    EXPECT_EQ(int(videoFrameTimes(output).size()), clip.frames);
}

INSTANTIATE_TEST_SUITE_P(Clips, InterlacedProfile, ::testing::ValuesIn(interlacedClipNames()),
                         [](const auto& info) { return info.param; });

}  // namespace
}  // namespace kestrel::test
