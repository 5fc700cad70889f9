// Clips that differ joined with no format asked, led by an MPEG-2 recording: the pictures are
// coded again in MPEG-2 at the richest clip's rate, as its reference format gives, never at the
// encoder's default (a fraction of a recording's, on which detail smears).
#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "tests/engine/join/join_test_media.h"
#include "tests/support/media_oracle.h"
#include "tests/support/oracle/command_line.h"

namespace join_mpeg2_led_rate_test {
namespace {

using namespace kestrel::test;

// A camera's detailed recording: MPEG-2 720x405 at 4.8 Mbit/s, groups of 12, fine texture under
// a moving grain, 2 s, no sound.
std::string makeCameraClip(const TempDir& dir) {
    const std::string path = dir.file("camera.mpg");
    makeByCommand(commandLine("ffmpeg", {"-hide_banner", "-loglevel", "error", "-nostdin", "-y", "-f", "lavfi", "-i",
                                         "testsrc2=size=720x406:rate=25:duration=2", "-vf",
                                         "noise=c0s=40:c0f=u,noise=alls=3:allf=t,scale=720:405,format=yuv420p", "-c:v",
                                         "mpeg2video", "-threads", "1", "-b:v", "4.8M", "-maxrate", "9.8M", "-bufsize",
                                         "1835008", "-g", "12", "-bf", "0", "-an", "-f", "vob"}),
                  path);
    return path;
}

TEST(JoinLedByMpeg2, ClipsThatDifferAreCodedAtTheRichestClipsRate) {
    TempDir dir;
    const std::string camera = makeCameraClip(dir);
    const std::string other = joinClips().silent;  // H.264 320x240, 1 s
    const std::string output = dir.file("joined.mpg");
    ASSERT_EQ(runJoin({{camera}, {other}}, output), 1);
    EXPECT_TRUE(decodesCleanly(output));
    EXPECT_EQ(streamField(output, "v", "codec_name"), "mpeg2video");

    // The camera's part at 80 % of the camera's rate at least.
    const double source_rate = leadingVideoBitRate(camera, 50, 25);
    ASSERT_GT(source_rate, 3e6);
    const double joined_rate = leadingVideoBitRate(output, 50, 25);
    EXPECT_GE(joined_rate, 0.8 * source_rate) << joined_rate / 1e6 << " Mbit/s against the camera's " << source_rate / 1e6;

    // As good, picture by picture, as the same join at the camera's rate named (its reference
    // format ticked).
    const std::string reference = dir.file("reference.mpg");
    void* job = prepareJoin({{camera}, {other}}, reference);
    ASSERT_GE(apiMediaJoinSetVideoBitrate(job, int32_t(source_rate / 1000)), 1);
    ASSERT_EQ(apiMediaJoinStart(job), 1);
    apiMediaJoinClose(job);
    const FrameComparison compared = compareFrames(output, reference, {.min_psnr_db = 33, .min_ssim = 0.9});
    EXPECT_TRUE(compared.ok()) << compared.describe();
}

}  // namespace
}  // namespace join_mpeg2_led_rate_test
