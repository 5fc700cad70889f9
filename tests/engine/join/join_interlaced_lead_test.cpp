// Clips that differ joined with no format asked (Keep Original), led by an interlaced recording:
// the output keeps the lead's codec, stored size and pixel shape and its fields (coded as fields,
// in the lead's order), shows every field's moment of the lead once in order, the progressive
// clip after it whole in the lead's frame, and the sound follows the pictures across the junction.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "tests/engine/join/join_test_media.h"
#include "tests/support/interlaced_media.h"
#include "tests/support/media_oracle.h"
#include "tests/support/oracle/field_check.h"

namespace kestrel::test {
namespace {

struct LeadCase {
    const char* name;
    const char* clip;        // interlacedClip()'s name
    const char* codec_name;  // the lead's, kept
    const char* sar;         // as ffprobe gives it
    // Its reference format ticked: its codec, shown size, rate and a bit rate asked, the lead
    // named as the clip whose format they are, as the joiner sends them.
    bool reference = false;
};

void PrintTo(const LeadCase& c, std::ostream* os) { *os << c.name; }

const LeadCase kCases[] = {
    {"camcorder_mts", "avchd_1080i_top_first", "h264", "4:3"},
    {"dvd_vob", "dvd_pal_top_first", "mpeg2video", "64:45"},
    {"dvd_vob_as_reference", "dvd_pal_top_first", "mpeg2video", "64:45", true},
};

// A phone's small clip after the recording: 320x240 of square pixels, 25 whole pictures a
// second, 1 s, a 1 kHz tone (the recordings' sweeps stay under 400 Hz).
std::string phoneClip(const TempDir& dir) {
    const std::string path = dir.file("phone.mp4");
    makeByCommand("ffmpeg -hide_banner -nostdin -v error -y -f lavfi -i testsrc2=size=320x240:rate=25:duration=1 "
                  "-f lavfi -i sine=frequency=1000:sample_rate=48000:duration=1 -ac 2 -c:v libx264 -preset veryfast "
                  "-pix_fmt yuv420p -c:a aac",
                  path);
    return path;
}

// The first line of what ffprobe states of the video stream (a transport stream states it per
// program and stream).
std::string stated(const std::string& path, const char* field) {
    const std::string text = streamField(path, "v", field);
    return text.substr(0, text.find('\n'));
}

class JoinInterlacedLead : public ::testing::TestWithParam<LeadCase> {};

TEST_P(JoinInterlacedLead, KeepsTheLeadsShapeAndEveryFieldsMoment) {
    const LeadCase& c = GetParam();
    const InterlacedClip& clip = interlacedClip(c.clip);
    TempDir dir;
    const std::string lead = interlacedClipFile(clip.name);
    const std::string phone = phoneClip(dir);
    const std::string out = dir.file(std::string("joined.") + clip.extension);
    // The recording's first second: enough fields to judge, at a third of the cost of its whole.
    constexpr double kLeadS = 1.0;
    void* job = prepareJoin({{lead, 0, int64_t(kLeadS * 1e6)}, {phone}}, out);
    if (c.reference) {
        ASSERT_GE(apiMediaJoinSetVideoCodec(job, c.codec_name), 1);
        ASSERT_GE(apiMediaJoinSetVideoFrameSize(job, clip.display_width, clip.display_height), 1);
        ASSERT_GE(apiMediaJoinSetVideoFps(job, clip.fps), 1);
        ASSERT_GE(apiMediaJoinSetVideoBitrate(job, 6000), 1);
        ASSERT_GE(apiMediaJoinSetFormatClip(job, 1), 1);  // the first clip added
    }
    const int32_t joined = apiMediaJoinStart(job);
    apiMediaJoinClose(job);
    ASSERT_EQ(joined, 1);
    EXPECT_TRUE(decodesCleanly(out));

    // The lead's coding: codec, stored size, pixel shape, fields in its order, its frame rate.
    const ProbedMedia probed = ffprobe(out, true);
    const ProbedStream* video = probed.firstOf("video");
    ASSERT_NE(video, nullptr);
    EXPECT_EQ(video->codec, c.codec_name);
    EXPECT_EQ(video->width, clip.stored_width);
    EXPECT_EQ(video->height, clip.stored_height);
    EXPECT_EQ(video->sar, c.sar);
    EXPECT_EQ(video->r_frame_rate, "25/1");
    EXPECT_EQ(stated(out, "field_order"), clip.top_first ? "tt" : "bb");
    const int lead_frames = int(std::lround(kLeadS * clip.fps)), phone_frames = 25;
    EXPECT_EQ(video->frames, lead_frames + phone_frames);
    EXPECT_TRUE(declaredLengthIsDecoded(out));

    // The lead's part: frames woven top first, every field's moment once, in order.
    const FieldCounts woven = countFields(framesOf(out, 0, lead_frames));
    EXPECT_GE(woven.top_first, lead_frames * 9 / 10) << woven.describe();
    FrameSource fields = fieldsAsShown(out);
    fields.duration_s = kLeadS;
    const FieldMoments moments = everyFieldMomentOnce(sceneMomentsOf(fields), 0.5 / clip.fps, 0, kLeadS, false);
    EXPECT_TRUE(moments.ok()) << moments.describe();

    // The phone's part: its pictures whole (no combs), fitted into the lead's frame as shown.
    const FrameSource phone_part = framesOf(out, lead_frames, lead_frames + phone_frames);
    const FieldCounts whole = countFields(phone_part);
    EXPECT_TRUE(whole.mostlyWhole()) << whole.describe();
    FrameSource shown = phone_part;
    shown.filter = "scale=480:270";
    FrameSource fitted(phone);
    // The phone's values (BT.601, as a player reads its size) in an HD join's BT.709.
    const bool hd_join = clip.stored_width >= 1280 || clip.stored_height > 576;
    fitted.filter = std::string(hd_join ? "colorspace=iall=bt601-6-625:all=bt709:fast=1," : "") +
                    "scale=480:270:force_original_aspect_ratio=decrease,pad=480:270:(ow-iw)/2:(oh-ih)/2";
    EXPECT_TRUE(framesMatch(shown, fitted, {.min_psnr_db = 28, .min_ssim = 0.9}));

    // The sound: no hole at the junction (10 ms windows), the phone's tone from its first picture.
    const double junction_s = kLeadS;
    const SoundLevels sound = soundLevels(out, 0, 0.01);
    EXPECT_TRUE(soundThroughout(sound, 0.05, junction_s + 0.95));
    const std::vector<double>& hz = sound.dominantHz();
    int first_tone = -1;
    for (size_t i = 0; i < hz.size() && first_tone < 0; ++i)
        if (hz[i] > 900 && hz[i] < 1100) first_tone = int(i);
    ASSERT_GE(first_tone, 0) << sound.describe();
    EXPECT_NEAR(first_tone * 0.01, junction_s, 0.02) << "the phone's tone starts at " << first_tone * 0.01 << " s";
}

// A camcorder's recording named as the reference, at a bit rate asked, and a 720p50 clip after it,
// woven into its fields (each frame two of the clip's pictures): the rate asked holds for the
// woven part too, as ffmpeg's own x264 holds it (16.7 Mbit/s at 15), whatever the recording's
// own blocks cost.
TEST(JoinInterlacedLeadRate, AProgressiveClipWovenInIsCodedAtTheRateAsked) {
    const InterlacedClip& clip = camcorderFieldClip();
    TempDir dir;
    const std::string lead = interlacedClipFile(clip.name);
    const std::string clip50 = dir.file("p50.mp4");
    makeByCommand("ffmpeg -hide_banner -nostdin -v error -y -f lavfi -i testsrc2=size=1280x720:rate=50:duration=2 "
                  "-f lavfi -i sine=frequency=1000:sample_rate=48000:duration=2 -ac 2 -c:v libx264 -preset veryfast "
                  "-pix_fmt yuv420p -c:a aac",
                  clip50);
    const std::string out = dir.file("joined.mp4");
    constexpr int kAskedKbps = 15000;
    void* job = prepareJoin({{lead}, {clip50}}, out);
    ASSERT_GE(apiMediaJoinSetVideoCodec(job, "h264"), 1);
    ASSERT_GE(apiMediaJoinSetVideoFrameSize(job, clip.display_width, clip.display_height), 1);
    ASSERT_GE(apiMediaJoinSetVideoFps(job, clip.fps), 1);
    ASSERT_GE(apiMediaJoinSetVideoBitrate(job, kAskedKbps), 1);
    ASSERT_GE(apiMediaJoinSetFormatClip(job, 1), 1);
    const int32_t joined = apiMediaJoinStart(job);
    apiMediaJoinClose(job);
    ASSERT_EQ(joined, 1);
    EXPECT_TRUE(decodesCleanly(out));
    EXPECT_EQ(stated(out, "field_order"), "tt");

    // The file's bits a second within a quarter of the rate asked (the coder's rate control
    // spends them where the pictures need them: more on the recording's grain than on the clip).
    const double joined_s = clip.duration_s + 2.0;
    const double kbps = double(videoBitsBetween(out, -1, 1e9)) / joined_s / 1000;
    EXPECT_NEAR(kbps, kAskedKbps, kAskedKbps / 4.0);
}

INSTANTIATE_TEST_SUITE_P(Leads, JoinInterlacedLead, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace kestrel::test
