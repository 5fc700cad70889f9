// The reverse encoder on MPEG-2 recordings. Format "Original" codes them again as they were coded:
// MPEG-2 at the stored size and pixel shape, AC-3 beside it in a DVD's .vob, and an interlaced
// recording's fields kept, the order marked as reversing shows them (a frame's later field now
// comes first). A format that codes no fields at their lines (H.264 scaled to square pixels in
// MP4) gets whole pictures: no frame shows two moments.
#include "engine/editing/rdve.h"
#include "tests/support/ffprobe.h"
#include "tests/support/interlaced_media.h"
#include "tests/support/media_fixtures.h"
#include "tests/support/media_oracle.h"
#include "tests/support/temp_dir.h"
#include "tests/support/transport_packets.h"
#include "tests/support/oracle/field_check.h"
#include "tests/support/oracle/video_bit_rate.h"

#include <gtest/gtest.h>

#include <ostream>

using namespace kestrel::test;

namespace {

// The whole file reversed with its sound kept forward; keep_source: format "Original".
int reverseWhole(const std::string& input, const std::string& output, bool keep_source) {
    void* reverse = rdVEMediaReverseCreate();
    rdVEMediaReverseSetInputFile(reverse, input.c_str());
    rdVEMediaReverseSetOutputPath(reverse, output.c_str());
    rdVEMediaReverseSetAudioMode(reverse, 1);
    EXPECT_EQ(rdVEMediaReverseSetKeepSourceCoding(reverse, keep_source ? 1 : 0), 1);
    const int rc = rdVEMediaReverseEncode(reverse);
    rdVEMediaReverseClose(reverse);
    return rc;
}

std::vector<int> backwards(int frames) {
    std::vector<int> order;
    for (int f = frames - 1; f >= 0; --f) order.push_back(f);
    return order;
}

std::string reversedOrder(const std::string& order) { return order == "tt" ? "bb" : "tt"; }

class ReverseInterlaced : public ::testing::TestWithParam<std::string> {
protected:
    TempDir dir;
};

TEST_P(ReverseInterlaced, OriginalKeepsTheCodingWithTheFieldsInReversedOrder) {
    const DvdFieldClip& clip = dvdFieldClip(GetParam());
    const std::string source = dvdFieldClipIn(dir, clip.name);
    const std::string out = dir.file("reversed.vob");
    ASSERT_EQ(reverseWhole(source, out, true), 1);

    const ProbedMedia probe = ffprobe(out);
    ASSERT_TRUE(probe.ok) << probe.error;
    const ProbedStream* video = probe.firstOf("video");
    ASSERT_NE(video, nullptr);
    EXPECT_EQ(video->codec, "mpeg2video");
    EXPECT_EQ(video->width, clip.width);
    EXPECT_EQ(video->height, clip.height);
    EXPECT_EQ(video->sar, clip.sar);
    EXPECT_EQ(streamField(out, "v", "field_order"), reversedOrder(clip.field_order));
    EXPECT_EQ(streamField(out, "a", "codec_name"), "ac3");

    // Read from the pictures: each frame's fields come in the order the flags say.
    const FieldCounts fields = countFields(out);
    ASSERT_TRUE(fields.error.empty()) << fields.error;
    const int reversed = clip.field_order == "tt" ? fields.bottom_first : fields.top_first;
    EXPECT_GE(reversed, clip.frames * 9 / 10) << fields.describe();

    EXPECT_TRUE(decodesCleanly(out));
    EXPECT_TRUE(declaredLengthIsDecoded(out));
    // Every frame once, last first, its two fields where they were.
    EXPECT_TRUE(showsSourceSequence(mapFrames(out, source), backwards(clip.frames)));
    FrameSource reference(source);
    reference.filter = "reverse";
    EXPECT_TRUE(framesMatch(out, reference, {.min_psnr_db = 30, .min_ssim = 0.9}));
}

TEST_P(ReverseInterlaced, Mp4ShowsWholePictures) {
    const DvdFieldClip& clip = dvdFieldClip(GetParam());
    const std::string source = dvdFieldClipIn(dir, clip.name);
    const std::string out = dir.file("reversed.mp4");
    ASSERT_EQ(reverseWhole(source, out, false), 1);

    EXPECT_EQ(streamField(out, "v", "codec_name"), "h264");
    EXPECT_EQ(streamField(out, "v", "field_order"), "progressive");
    const FieldCounts fields = countFields(out);
    ASSERT_TRUE(fields.error.empty()) << fields.error;
    EXPECT_LE(fields.interlaced(), fields.progressive) << fields.describe();

    EXPECT_TRUE(decodesCleanly(out));
    EXPECT_TRUE(declaredLengthIsDecoded(out));
    // One whole picture for each frame, at the frame's first moment, last frame first.
    const std::string whole = makeReference(dir, "whole", {"-i", source, "-map", "0:v:0", "-vf", "bwdif=mode=send_frame"});
    EXPECT_TRUE(showsSourceSequence(mapFrames(out, whole), backwards(clip.frames)));
}

INSTANTIATE_TEST_SUITE_P(Clips, ReverseInterlaced, ::testing::Values("dvd_pal_top_first", "dvd_ntsc_bottom_first"),
                         [](const auto& info) { return info.param; });

// A progressive MPEG-2 recording of an odd height, as a camera writes it to .mpg with MP2 sound:
// "Original" keeps MPEG-2, the height and whole pictures.
TEST(ReverseMpeg2, OriginalKeepsAProgressiveRecordingsCodingAndOddHeight) {
    TempDir dir;
    const std::string source = dir.file("camera.mpg");
    makeByCommand("ffmpeg -hide_banner -v error -nostdin -y -f lavfi -i testsrc2=size=720x406:rate=25:duration=3 "
                  "-f lavfi -i sine=frequency=440:sample_rate=48000:duration=3 -vf crop=720:405:0:0:exact=1 "
                  "-c:v mpeg2video -threads 1 -b:v 5M -g 12 -c:a mp2 -b:a 192k -ac 2 -f mpeg",
                  source);
    const std::string out = dir.file("reversed.mpg");
    ASSERT_EQ(reverseWhole(source, out, true), 1);
    const ProbedMedia probe = ffprobe(out);
    const ProbedStream* video = probe.firstOf("video");
    ASSERT_NE(video, nullptr);
    EXPECT_EQ(video->codec, "mpeg2video");
    EXPECT_EQ(video->width, 720);
    EXPECT_EQ(video->height, 405);
    EXPECT_EQ(streamField(out, "v", "field_order"), "progressive");
    EXPECT_EQ(streamField(out, "a", "codec_name"), "mp2");
    EXPECT_TRUE(decodesCleanly(out));
    EXPECT_TRUE(showsSourceSequence(mapFrames(out, source), backwards(75)));
}

}  // namespace

// An AVCHD camcorder's .mts (H.264 with AC-3 in M2TS: 192-byte packets, each led by its arrival
// time), small and short: "Original" writes an .mts as the camcorder does, in 192-byte packets,
// which camcorder tools and Blu-ray players expect; the pictures reversed, with sound beside them.
TEST(ReverseAvchd, OriginalKeepsTheCamcordersPacking) {
    TempDir dir;
    const std::string source = dir.file("cam.mts");
    makeByCommand("ffmpeg -hide_banner -nostdin -v error -y -f lavfi -i testsrc2=size=320x240:rate=25:duration=2 "
                  "-f lavfi -i sine=f=700:d=2:sample_rate=48000 -c:v libx264 -preset veryfast -g 12 -pix_fmt yuv420p "
                  "-c:a ac3 -b:a 192k -f mpegts -mpegts_m2ts_mode 1",
                  source);
    ASSERT_EQ(transportPacketBytes(source), 192);
    const std::string out = dir.file("cam_reversed.mts");
    ASSERT_EQ(reverseWhole(source, out, true), 1);
    EXPECT_EQ(transportPacketBytes(out), 192);
    EXPECT_TRUE(decodesCleanly(out));
    const ProbedMedia probe = ffprobe(out);
    ASSERT_TRUE(probe.ok) << probe.error;
    EXPECT_NE(probe.firstOf("audio"), nullptr);
    EXPECT_TRUE(showsSourceSequence(mapFrames(out, source), backwards(50)));
}

// A camcorder's 1080i reversed: "Original" keeps H.264 at its stored size and pixel shape,
// coded as fields in the order the reversed pictures show them, about as many bits as the source
// spends; every field's moment once, last first, read field by field from where the bars stand.
// Where the fields cannot be kept (the clip turned by its display matrix: its lines move; or
// coded in HEVC, whose encoder codes no fields, stated interlaced by its container alone), each
// field's moment is a whole picture of its own, last first, none left out.
struct FieldCase {
    const char* name;
    const char* copied;      // the source copied into this file by ffmpeg first; empty: the clip
    const char* copy_args;   // how it is copied
    const char* output;      // the output's file name
    const char* codec;       // the output's
    bool keeps_fields;
    const char* to_stored;   // the whole pictures back to the stored shape, to read the bars
};

void PrintTo(const FieldCase& c, std::ostream* os) { *os << c.name; }

class ReverseCamcorderFields : public ::testing::TestWithParam<FieldCase> {
protected:
    TempDir dir;
};

TEST_P(ReverseCamcorderFields, OriginalShowsEveryFieldsMomentOnceLastFirst) {
    const FieldCase& c = GetParam();
    const InterlacedClip& clip = camcorderFieldClip();
    std::string source = interlacedClipIn(dir, clip.name);
    if (*c.copied) {
        const std::string copy = dir.file(c.copied);
        makeByCommand("ffmpeg -hide_banner -nostdin -v error -y -i " + source + " " + c.copy_args, copy);
        source = copy;
    }
    const std::string out = dir.file(c.output);
    ASSERT_EQ(reverseWhole(source, out, true), 1);
    EXPECT_TRUE(decodesCleanly(out));
    EXPECT_TRUE(declaredLengthIsDecoded(out));
    const ProbedMedia probe = ffprobe(out, true);
    ASSERT_TRUE(probe.ok) << probe.error;
    const ProbedStream* video = probe.firstOf("video");
    ASSERT_NE(video, nullptr);
    EXPECT_EQ(video->codec, c.codec);
    EXPECT_NE(probe.firstOf("audio"), nullptr);

    const double field_s = 1.0 / (2 * clip.fps);
    if (c.keeps_fields) {
        EXPECT_EQ(video->width, clip.stored_width);
        EXPECT_EQ(video->height, clip.stored_height);
        EXPECT_EQ(video->sar, "4:3");
        // One picture a frame, each two fields, marked and seen bottom first (the later moment),
        // and stated so by the stream, which players and editors read before any frame.
        EXPECT_EQ(video->frames, clip.frames);
        const std::string stated = streamField(out, "v", "field_order");  // once a program and stream
        EXPECT_EQ(stated.substr(0, stated.find('\n')), "bb") << stated;
        const FieldCounts woven = countFields(out);
        EXPECT_GE(woven.bottom_first, clip.frames * 9 / 10) << woven.describe();
        FrameSource fields_in_their_order(out);
        fields_in_their_order.filter = "separatefields";
        const FieldMoments fields =
            everyFieldMomentOnce(sceneMomentsOf(fields_in_their_order), field_s, 0, clip.duration_s, true);
        EXPECT_TRUE(fields.ok()) << fields.describe();
        const double source_bits = videoBitRateOver(source, clip.frames, clip.fps);
        const double written_bits = videoBitRateOver(out, clip.frames, clip.fps);
        EXPECT_GE(written_bits, 0.8 * source_bits) << written_bits << " bit/s written of the source's " << source_bits;
        return;
    }
    // Whole pictures, a field's time apart, marked as none woven (Matroska writes no order for
    // them: "unknown").
    const std::string order = streamField(out, "v", "field_order");
    EXPECT_TRUE(order.rfind("progressive", 0) == 0 || order.rfind("unknown", 0) == 0) << order;
    EXPECT_EQ(video->frames, 2 * clip.frames);
    FrameSource pictures(out);
    pictures.filter = c.to_stored;
    const FieldCounts woven = countFields(pictures);
    EXPECT_TRUE(woven.mostlyWhole()) << woven.describe();
    const CombCheck combs = combsAcrossMovingEdge(pictures);
    EXPECT_TRUE(combs.ok()) << combs.describe();
    const FieldMoments fields = everyFieldMomentOnce(sceneMomentsOf(pictures), field_s, 0, clip.duration_s, true);
    EXPECT_TRUE(fields.ok()) << fields.describe();
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ReverseCamcorderFields,
    ::testing::Values(FieldCase{"mts_fields_kept", "", "", "reversed.mts", "h264", true, ""},
                      FieldCase{"turned_mp4_a_picture_a_field", "turned.mp4", "-map 0 -c copy -metadata:s:v:0 rotate=90",
                                "reversed.mp4", "h264", false, "transpose=clock,scale=1440:1080"},
                      FieldCase{"hevc_mkv_a_picture_a_field", "hevc.mkv",
                                "-map 0 -c:v libx265 -preset ultrafast -x265-params log-level=error -field_order tt "
                                "-c:a copy",
                                "reversed.mkv", "hevc", false, "null"}),
    [](const auto& info) { return std::string(info.param.name); });

// A broadcast kept as HEVC in Matroska (fields stated top first by the track, one key picture,
// AAC whose priming starts the sound before the pictures, so that the file ends a little after a
// whole number of seconds) reversed as the "Original": every field's moment a picture of its
// own, last first, as ffmpeg's bwdif makes them; the last field's moment was lost (the reverse's
// last piece of the file, shorter than a picture, made it from that picture alone).
TEST(ReverseHevcFields, TheLastFieldsMomentIsThePictureShownFirst) {
    TempDir dir;
    const std::string source = dir.file("hevc_tt.mkv");
    makeByCommand("ffmpeg -hide_banner -v error -nostdin -y -f lavfi -i testsrc2=s=352x288:r=50:d=2 -f lavfi -i "
                  "sine=f=440:d=2 -vf interlace=scan=tff -c:v libx265 -x265-params log-level=error "
                  "-b:v 1M -field_order tt -c:a aac -f matroska",
                  source);
    const std::string out = dir.file("reversed.mkv");
    ASSERT_EQ(reverseWhole(source, out, true), 1);
    EXPECT_TRUE(decodesCleanly(out));
    EXPECT_EQ(streamField(out, "v", "codec_name"), "hevc");
    const std::string fields =
        makeReference(dir, "fields", {"-i", source, "-map", "0:v:0", "-vf", "bwdif=mode=send_field"});
    EXPECT_TRUE(showsSourceSequence(mapFrames(out, fields), backwards(100)));
}
