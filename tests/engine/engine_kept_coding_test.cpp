// Keep Original with an edit on H.264, HEVC and VP9 sources codes the pictures again as the source
// coded them, as it does MPEG-2's: a camcorder's 1080i H.264 keeps its stored size, pixel shape,
// fields in their order and about its rate; where its fields cannot be kept (a speed change, an
// encoder without fields) every field's moment becomes a picture of its own, shown once, in order.
// Progressive sources keep their rate: no picture far under ffmpeg's same edit at that rate.
// Moments are read field by field against the source's own fields (a field map).
#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>
#include <string>
#include <vector>

#include "engine/core/graph/effect_chains.h"
#include "engine/mediacore/media_core.h"
#include "tests/engine/engine_test_helpers.h"
#include "tests/support/ffprobe.h"
#include "tests/support/media_fixtures.h"
#include "tests/support/media_matrix.h"
#include "tests/support/media_oracle.h"
#include "tests/support/oracle/field_map.h"
#include "tests/support/oracle/command_line.h"
#include "tests/support/temp_dir.h"

namespace kestrel::test {
namespace {
namespace kept_coding {

constexpr int32_t kSepiaEffect = 2;
constexpr const char* kSepiaFilter = "colorchannelmixer=.393:.769:.189:0:.349:.686:.168:0:.272:.534:.131";
constexpr const char* kCamcorderRow = "avchd_h264_1080i";

void addSepia(void* job) {
    engine::registerImageEffect(kSepiaEffect, kSepiaFilter);
    ASSERT_GE(apiMediaConvertAddImageEffect(job, kSepiaEffect), 1);
}

// An effect of the test's own under an id the catalogue leaves free.
constexpr int32_t kOwnEffect = 900;

// The stream's field as ffprobe states it, once (a transport stream's program lists it again).
std::string videoField(const std::string& path, const char* field) {
    const std::string stated = streamField(path, "v", field);
    return stated.substr(0, stated.find('\n'));
}

// The stream's frames' own top_field_first flags, as its decoder states them: "1" each where every
// frame is top first.
std::vector<std::string> topFirstFlags(const std::string& path) {
    std::string printed;
    runCommand(commandLine("ffprobe", {"-v", "error", "-select_streams", "v:0", "-show_entries", "frame=top_field_first", "-of",
                                       "csv=p=0", path}),
               &printed);
    std::vector<std::string> flags;
    std::istringstream lines(printed);
    for (std::string line; std::getline(lines, line);) {
        line = line.substr(0, line.find(','));
        if (!line.empty()) flags.push_back(line);
    }
    return flags;
}

// Keep Original with Sepia on a camcorder's 1080i clip: H.264 coded as fields, top first as the
// source, at its stored 1440x1080 of 4:3 pixels, every field's moment in its place, and about
// the source's bits.
TEST(KeptCoding, CamcorderFieldsKeptWithAnEdit) {
    TempDir dir;
    const MatrixRow& row = matrixRow(kCamcorderRow);
    const std::string source = matrixFileIn(dir, row.name);
    const std::string output = dir.file("sepia.mts");
    ASSERT_EQ(runConvert(source, output, addSepia), 1);
    EXPECT_TRUE(decodesCleanly(output));
    for (const char* field : {"codec_name", "width", "height", "sample_aspect_ratio", "field_order", "r_frame_rate"})
        EXPECT_EQ(videoField(output, field), videoField(source, field)) << field;
    const std::vector<std::string> flags = topFirstFlags(output);
    EXPECT_EQ(int(flags.size()), row.frames);
    EXPECT_EQ(std::count(flags.begin(), flags.end(), "1"), int(flags.size())) << "frames stated bottom first";
    const int fields = 2 * row.frames;
    // The camcorder states no matrix: a player reads its HD pictures as BT.709, and so must the sepia's
    // reference.
    const FrameMapping mapped =
        mapFrames(fieldsAsShown(output), fieldsOf(source, std::string("setparams=colorspace=bt709,") + kSepiaFilter));
    ASSERT_TRUE(fieldsAreMomentsOfTheirOwn(mapped));
    EXPECT_EQ(mapped.outputFrames(), fields);
    EXPECT_TRUE(showsFieldsInOrder(mapped, fields, true));
    EXPECT_GE(videoBitRate(output, row.fps), 0.8 * videoBitRate(source, row.fps));
}

// A speed change on the camcorder's clip, kept in its codec and in the MP4 profile's (H.264 at 25
// a second, 640x360): the fields are made whole one picture a field, so each field's moment shows
// at most once, in order, and every one where the output's rate holds them all.
struct SpeedCase {
    const char* name;
    double speed;
    bool mp4;
    const char* rate;  // as ffprobe states it
    bool every;        // every field's moment shown
};

const SpeedCase kSpeedCases[] = {
    {"kept_slower", 0.5, false, "25/1", true},  {"kept_faster", 1.5, false, "75/1", true},
    {"kept_double", 2.0, false, "100/1", true}, {"mp4_slower", 0.5, true, "25/1", true},
    {"mp4_faster", 1.5, true, "25/1", false},   {"mp4_double", 2.0, true, "25/1", false},
};

class KeptCodingSpeed : public ::testing::TestWithParam<SpeedCase> {};

TEST_P(KeptCodingSpeed, EveryFieldsMomentOnceInOrder) {
    const SpeedCase& c = GetParam();
    TempDir dir;
    const MatrixRow& row = matrixRow(kCamcorderRow);
    const std::string source = matrixFileIn(dir, row.name);
    const std::string output = dir.file(c.mp4 ? "speed.mp4" : "speed.mts");
    ASSERT_EQ(runConvert(source, output,
                         [&](void* job) {
                             ASSERT_GE(apiMediaConvertSetSpeed(job, c.speed), 1);
                             if (!c.mp4) return;
                             ASSERT_GE(apiMediaConvertSetVcodec(job, "libx264"), 1);
                             ASSERT_GE(apiMediaConvertSetVideoFps(job, 25), 1);
                             ASSERT_GE(apiMediaConvertSetVideoFrameSize(job, 640, 360), 1);
                         }),
              1);
    EXPECT_TRUE(decodesCleanly(output));
    EXPECT_EQ(videoField(output, "codec_name"), "h264");
    EXPECT_EQ(videoField(output, "r_frame_rate"), c.rate);
    EXPECT_EQ(videoField(output, "field_order"), "progressive");
    if (!c.mp4) {
        EXPECT_EQ(videoField(output, "width"), std::to_string(row.stored_width));
        EXPECT_EQ(videoField(output, "sample_aspect_ratio"), row.sar);
    }
    const FrameMapping mapped = mapFrames(output, fieldsOf(source));
    EXPECT_TRUE(showsFieldsInOrder(mapped, 2 * row.frames, c.every));
}

INSTANTIATE_TEST_SUITE_P(Speeds, KeptCodingSpeed, ::testing::ValuesIn(kSpeedCases), [](const auto& info) { return info.param.name; });

// HEVC interlaced as a recorder stores it (woven frames, the container stating top first): FFmpeg's
// x265 codes no fields, so Keep Original makes each field's moment a picture, 50 a second, at the
// stored size and pixel shape.
TEST(KeptCoding, HevcFieldsBecomeOnePictureAField) {
    TempDir dir;
    const MatrixRow& row = matrixRow(kCamcorderRow);
    const std::string camcorder = matrixFile(row.name);
    const std::string recipe = commandLine("ffmpeg", {"-hide_banner", "-loglevel", "error", "-nostdin", "-y", "-i", camcorder,
                                                      "-map", "0:v", "-c:v", "libx265", "-preset", "ultrafast", "-x265-params",
                                                      "log-level=error", "-b:v", "8M", "-flags", "+ildct", "-top", "1"});
    const std::string source = dir.file("hevc.mkv");
    makeByCommand(recipe, source);
    ASSERT_NE(videoField(source, "field_order"), "progressive");
    const std::string output = dir.file("sepia.mkv");
    ASSERT_EQ(runConvert(source, output, addSepia), 1);
    EXPECT_TRUE(decodesCleanly(output));
    EXPECT_EQ(videoField(output, "codec_name"), "hevc");
    EXPECT_EQ(videoField(output, "width"), std::to_string(row.stored_width));
    EXPECT_EQ(videoField(output, "sample_aspect_ratio"), row.sar);
    EXPECT_EQ(videoField(output, "field_order"), "progressive");
    const int fields = 2 * row.frames;
    // Untagged HD: a player reads the recording as BT.709, and so does the sepia's reference.
    const FrameMapping mapped = mapFrames(output, fieldsOf(source, std::string("setparams=colorspace=bt709,") + kSepiaFilter));
    EXPECT_EQ(mapped.outputFrames(), fields);
    EXPECT_TRUE(showsFieldsInOrder(mapped, fields, true));
    EXPECT_GE(videoBitRateOver(output, fields, 2 * row.fps), 0.8 * videoBitRate(source, row.fps));
}

// The same on a small woven clip, for the sanitizer build (the case above runs in the Release
// build only): the fields made whole in the order the stream states, one picture a field.
TEST(KeptCoding, SmallHevcFieldsBecomeOnePictureAFieldInTheirOrder) {
    TempDir dir;
    constexpr int kFrames = 20;
    const std::string source = dir.file("woven_hevc.mkv");
    makeByCommand(commandLine("ffmpeg", {"-hide_banner", "-loglevel", "error", "-nostdin", "-y", "-f", "lavfi", "-i",
                                         "testsrc2=size=352x288:rate=50:duration=0.8", "-vf", "tinterlace=interleave_top",
                                         "-c:v", "libx265", "-preset", "ultrafast", "-x265-params", "log-level=error:pools=1",
                                         "-b:v", "1M", "-flags", "+ildct", "-top", "1"}),
                  source);
    ASSERT_EQ(videoField(source, "field_order"), "tt");
    const std::string output = dir.file("sepia.mkv");
    ASSERT_EQ(runConvert(source, output, addSepia), 1);
    EXPECT_TRUE(decodesCleanly(output));
    EXPECT_EQ(videoField(output, "codec_name"), "hevc");
    EXPECT_EQ(videoField(output, "field_order"), "progressive");
    const FrameMapping mapped = mapFrames(output, fieldsOf(source, kSepiaFilter));
    EXPECT_EQ(mapped.outputFrames(), 2 * kFrames);
    EXPECT_TRUE(showsFieldsInOrder(mapped, 2 * kFrames, true));
}

// Progressive sources with Sepia, kept in their codec: about the source's bits, its picture
// format, and no picture more than 3 dB under ffmpeg's same edit at the source's rate.
struct RateCase {
    const char* name;
    const char* extension;
    std::vector<std::string> make;  // ffmpeg's options after its inputs, before the output
    const char* encoder;            // ffmpeg's encoder for the yardstick
    const char* row = nullptr;      // a row of the media matrix instead of `make`
    const char* edit = kSepiaFilter;  // the effect's filter chain
    const char* size = "640x360";     // of the source made, 2 s long
};

// A caption-like bar over a picture left as it is: the picture costs what the source's did.
constexpr const char* kBarFilter = "drawbox=x=40:y=280:w=400:h=48:color=yellow:t=fill";

std::vector<std::string> phoneInput(const std::string& size) {
    return {"-f", "lavfi", "-i", "testsrc2=size=" + size + ":rate=30:duration=2,noise=alls=12:allf=t+u"};
}

const RateCase kRateCases[] = {
    {"h264_phone", "mp4",
     {"-c:v", "libx264", "-preset", "veryfast", "-profile:v", "high", "-b:v", "1500k", "-g", "30", "-pix_fmt", "yuv420p"},
     "libx264"},
    {"hevc_main10", "mp4",
     {"-c:v", "libx265", "-preset", "ultrafast", "-pix_fmt", "yuv420p10le", "-b:v", "1M", "-x265-params", "log-level=error"},
     "libx265"},
    {"vp9_webm", "webm",
     {"-c:v", "libvpx-vp9", "-deadline", "realtime", "-cpu-used", "8", "-b:v", "800k", "-pix_fmt", "yuv420p"},
     "libvpx-vp9"},
    {"phone_vfr", "mp4", {}, "libx264", "phone_vfr"},
    // A phone's low rate (about 0.04 bit a pixel, its blocks coded at quantisers near 40) under a
    // caption: a quantiser cap fixed at 30 wrote it at twice its bits.
    {"h264_low_rate_caption", "mp4",
     {"-c:v", "libx264", "-preset", "veryfast", "-b:v", "300k", "-maxrate", "450k", "-bufsize", "600k", "-g", "60", "-bf", "0",
      "-pix_fmt", "yuv420p"},
     "libx264", nullptr, kBarFilter},
    // HEVC and VP9 handed the source's rate, small enough for the sanitizer build (the two rows
    // above judge their quality at 640x360 in the Release build only).
    {"hevc_small", "mkv",
     {"-c:v", "libx265", "-preset", "ultrafast", "-b:v", "600k", "-x265-params", "log-level=error"},
     "libx265", nullptr, kSepiaFilter, "320x180"},
    {"vp9_small", "webm",
     {"-c:v", "libvpx-vp9", "-deadline", "realtime", "-cpu-used", "8", "-b:v", "700k", "-pix_fmt", "yuv420p"},
     "libvpx-vp9", nullptr, kSepiaFilter, "320x180"},
};

void PrintTo(const RateCase& c, std::ostream* os) { *os << c.name; }

class KeptCodingRate : public ::testing::TestWithParam<RateCase> {};

TEST_P(KeptCodingRate, AboutTheSourcesBitsAndFfmpegsQualityAtThem) {
    const RateCase& c = GetParam();
    TempDir dir;
    std::string source = dir.file(std::string("source.") + c.extension);
    if (c.row) {
        source = matrixFileIn(dir, c.row);
    } else {
        std::vector<std::string> args = {"-hide_banner", "-loglevel", "error", "-nostdin", "-y"};
        const std::vector<std::string> input = phoneInput(c.size);
        args.insert(args.end(), input.begin(), input.end());
        args.insert(args.end(), c.make.begin(), c.make.end());
        makeByCommand(commandLine("ffmpeg", args), source);
    }
    const std::string output = dir.file(std::string("edited.") + c.extension);
    ASSERT_EQ(runConvert(source, output,
                         [&](void* job) {
                             engine::registerImageEffect(kOwnEffect, c.edit);
                             ASSERT_GE(apiMediaConvertAddImageEffect(job, kOwnEffect), 1);
                         }),
              1);
    EXPECT_TRUE(decodesCleanly(output));
    for (const char* field : {"codec_name", "pix_fmt", "width", "height"})
        EXPECT_EQ(videoField(output, field), videoField(source, field)) << field;
    const double rate = videoBitRate(source, 30);
    const std::string theirs = dir.file(std::string("ffmpeg.") + c.extension);
    std::string printed;
    ASSERT_EQ(runCommand(commandLine("ffmpeg", {"-hide_banner", "-loglevel", "error", "-nostdin", "-y", "-i", source, "-vf", c.edit,
                                                "-c:v", c.encoder, "-b:v", std::to_string(int64_t(rate)), "-pix_fmt",
                                                videoField(source, "pix_fmt"), "-fps_mode", "passthrough", "-an", theirs}),
                         &printed),
              0)
        << printed;
    const double ours_rate = videoBitRate(output, 30);
    EXPECT_GE(ours_rate, 0.8 * rate) << "of the source's " << rate << " bit/s";
    EXPECT_LE(ours_rate, 1.25 * rate) << "of the source's " << rate << " bit/s";
    FrameSource expected(source);
    expected.filter = std::string(c.edit) + ",format=bgr0";
    CompareOptions loose;
    loose.min_psnr_db = 20;
    loose.min_ssim = 0.5;
    const FrameComparison ours = compareFrames(output, expected, loose);
    ASSERT_TRUE(ours.ok()) << ours.describe();
    const FrameComparison yardstick = compareFrames(theirs, expected, loose);
    ASSERT_TRUE(yardstick.ok()) << yardstick.describe();
    ASSERT_EQ(ours.frames.size(), yardstick.frames.size());
    int under = 0;
    for (size_t i = 0; i < ours.frames.size(); ++i)
        if (ours.frames[i].psnr_db < yardstick.frames[i].psnr_db - 3) {
            ++under;
            ADD_FAILURE() << "picture " << i << " at " << ours.frames[i].psnr_db << " dB; ffmpeg's at the source's rate "
                          << yardstick.frames[i].psnr_db << " dB";
            if (under > 5) break;
        }
}

INSTANTIATE_TEST_SUITE_P(Sources, KeptCodingRate, ::testing::ValuesIn(kRateCases), [](const auto& info) { return info.param.name; });

}  // namespace kept_coding
}  // namespace
}  // namespace kestrel::test
