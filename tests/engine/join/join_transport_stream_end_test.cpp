// A tape camcorder's HDV clip (MPEG-2 fields in a transport stream) in a join: FFmpeg counts the
// file's length from its first stamp to its last packet's, without the last picture's own time;
// the clip keeps every picture, its last shown for its whole time, and the next clip starts
// where it ends, in step with its sound.
#include <gtest/gtest.h>

#include <string>

#include "engine/mediacore/media_core.h"
#include "tests/engine/join/join_test_media.h"
#include "tests/support/media_oracle.h"

namespace kestrel::test {
namespace {

// 1440x1080 of 4:3 pixels, 25 frames a second coded as fields top first at HDV's 25 Mbit/s,
// MPEG-1 layer II sound to its pictures' end (the writer starts it a little before them), 3 s
// (FFmpeg counts a shorter one's length to its last picture's end).
std::string hdvClip(const TempDir& dir, int seconds = 3, const char* sound_past_pictures = ".01") {
    const std::string path = dir.file("tape.m2t");
    const std::string length = std::to_string(seconds);
    makeByCommand("ffmpeg -hide_banner -nostdin -v error -y -f lavfi -i "
                  "\"testsrc2=s=1440x1080:r=50:d=" + length + ",tinterlace=mode=interleave_top,setsar=4/3\" "
                  "-f lavfi -i sine=frequency=300:sample_rate=48000:d=" + length + sound_past_pictures + " -ac 2 -c:v mpeg2video -threads 1 -b:v 25M "
                  "-minrate 25M -maxrate 25M -bufsize 9781248 -g 12 -bf 2 -flags +ilme+ildct -top 1 -aspect 16:9 "
                  "-c:a mp2 -b:a 384k -f mpegts",
                  path);
    return path;
}

// 320x240, 25 pictures a second, 1 s, a 1 kHz tone.
std::string smallClip(const TempDir& dir) {
    const std::string path = dir.file("small.mp4");
    makeByCommand("ffmpeg -hide_banner -nostdin -v error -y -f lavfi -i testsrc2=size=320x240:rate=25:duration=1 "
                  "-f lavfi -i sine=frequency=1000:sample_rate=48000:duration=1 -ac 2 -c:v libx264 -preset veryfast "
                  "-pix_fmt yuv420p -c:a aac",
                  path);
    return path;
}

TEST(JoinTransportStreamEnd, AnHdvClipKeepsItsLastPictureAndTheNextClipStartsAfterIt) {
    TempDir dir;
    const std::string tape = hdvClip(dir), small = smallClip(dir);
    const std::string out = dir.file("joined.ts");
    ASSERT_EQ(runJoin({{tape}, {small}}, out), 1);
    EXPECT_TRUE(decodesCleanly(out));
    EXPECT_TRUE(declaredLengthIsDecoded(out));

    constexpr int kTapeFrames = 75, kSmallFrames = 25;
    const ProbedMedia probed = ffprobe(out, true);
    const ProbedStream* video = probed.firstOf("video");
    ASSERT_NE(video, nullptr);
    EXPECT_EQ(video->codec, "mpeg2video");
    EXPECT_EQ(video->frames, kTapeFrames + kSmallFrames);

    // The tape's last pictures where they stood, then the small clip's first on.
    EXPECT_TRUE(framesMatch(framesOf(out, kTapeFrames - 3, kTapeFrames), framesOf(tape, kTapeFrames - 3, kTapeFrames),
                            {.min_psnr_db = 30, .min_ssim = 0.9}));
    FrameSource shown = framesOf(out, kTapeFrames, kTapeFrames + kSmallFrames);
    shown.filter = "scale=480:270";
    FrameSource fitted(small);
    // The small clip is SD: the tape's HD join holds it in BT.709, as a player reads the tape.
    fitted.filter = "zscale=min=170m:m=709,scale=480:270:force_original_aspect_ratio=decrease,pad=480:270:(ow-iw)/2:(oh-ih)/2";
    EXPECT_TRUE(framesMatch(shown, fitted, {.min_psnr_db = 26, .min_ssim = 0.85}));

    // The small clip's tone from the tape's end (10 ms windows), no hole before it.
    const SoundLevels sound = soundLevels(out, 0, 0.01);
    EXPECT_TRUE(soundThroughout(sound, 0.05, 3.95));
    const std::vector<double>& hz = sound.dominantHz();
    int first_tone = -1;
    for (size_t i = 0; i < hz.size() && first_tone < 0; ++i)
        if (hz[i] > 900 && hz[i] < 1100) first_tone = int(i);
    ASSERT_GE(first_tone, 0) << sound.describe();
    EXPECT_NEAR(first_tone * 0.01, 3.0, 0.02) << "the small clip's tone starts at " << first_tone * 0.01 << " s";
}

// The joiner's list reads a clip's length from the probe and asks its range up to it: a longer
// tape whose sound ends with its pictures, whose length FFmpeg counts to its last stamp (the
// sound's), keeps its last picture there too.
TEST(JoinTransportStreamEnd, TheLengthTheProbeGivesHoldsTheLastPicture) {
    TempDir dir;
    const std::string tape = hdvClip(dir, 6, "");
    void* media = MediaOpen(tape.c_str());
    ASSERT_NE(media, nullptr);
    const int64_t length_us = MediaGetDuration(media);
    MediaClose(media);
    // 150 pictures of 40 ms from the tape's first, which its sound leads by a few milliseconds.
    EXPECT_GE(length_us, 6'000'000);
    EXPECT_LT(length_us, 6'040'000);

    const std::string out = dir.file("joined.m2t");
    ASSERT_EQ(runJoin({{tape, 0, length_us}}, out), 1);
    EXPECT_TRUE(decodesCleanly(out));
    const ProbedMedia probed = ffprobe(out, true);
    const ProbedStream* video = probed.firstOf("video");
    ASSERT_NE(video, nullptr);
    EXPECT_EQ(video->frames, 150);
    EXPECT_TRUE(framesMatch(framesOf(out, 147, 150), framesOf(tape, 147, 150), {.min_psnr_db = 30, .min_ssim = 0.9}));
}

}  // namespace
}  // namespace kestrel::test
