// A clip's pixel shape wherever its file states it: in the stream (H.264's and HEVC's VUI, an
// MPEG-2 sequence header), in the container alone (Matroska's display size, MP4's pasp, WebM's,
// whose VP9 states none), or in both where they disagree (the container's stands, as players
// read it). A 360x288 clip shown 16:9 (64:45 pixels) through every path that copies its
// pictures (a kept cut, ranges merged), codes them again (a cut) or fits them into another frame
// (the MP4 tile's 720p, Keep Original beside a 720p clip, either one leading): each output shows
// it 16:9, every picture.
#include <gtest/gtest.h>

#include <ostream>
#include <stdexcept>
#include <string>
#include <vector>
#include <cstdio>

#include "engine/mediacore/media_core.h"
#include "tests/engine/engine_test_helpers.h"
#include "tests/engine/join/join_test_media.h"
#include "tests/support/media_oracle.h"
#include "tests/support/oracle/command_line.h"
#include "tests/support/oracle/display_shape.h"
#include "tests/support/recipe_cache.h"
#include "tests/support/temp_dir.h"

namespace kestrel::test {
namespace {

struct StatedShape {
    const char* name;
    const char* extension;
    // How the clip is coded from the test picture and a tone (ffmpeg options before the file).
    const char* coding;
    // Then copied with its shape set in the container alone; empty: not copied.
    const char* container_shape = "";
};

// Key pictures every 0.4 s; 2 s in all.
const StatedShape kShapes[] = {
    {"h264_vui", "mp4", "-vf setsar=64/45 -c:v libx264 -preset ultrafast -g 10 -c:a aac"},
    {"hevc_vui", "mkv",
     "-vf setsar=64/45 -c:v libx265 -preset ultrafast -x265-params keyint=10:min-keyint=10:log-level=error -c:a aac"},
    {"mpeg2_sequence_header", "mpg", "-c:v mpeg2video -q:v 2 -g 10 -aspect 16:9 -c:a mp2 -f vob"},
    {"matroska_display_size_only", "mkv", "-vf setsar=0 -c:v libx264 -preset ultrafast -g 10 -c:a aac", "16:9"},
    {"mp4_pasp_only", "mp4", "-vf setsar=0 -c:v libx264 -preset ultrafast -g 10 -c:a aac", "16:9"},
    {"webm_display_size_only", "webm",
     "-c:v libvpx-vp9 -deadline realtime -cpu-used 8 -crf 20 -b:v 0 -g 10 -c:a libopus", "16:9"},
    // The stream says 4:3, the container 16:9.
    {"matroska_over_stream", "mkv", "-vf setsar=16/15 -c:v libx264 -preset ultrafast -g 10 -c:a aac", "16:9"},
    {"mp4_over_stream", "mp4", "-vf setsar=16/15 -c:v libx264 -preset ultrafast -g 10 -c:a aac", "16:9"},
};

void PrintTo(const StatedShape& s, std::ostream* os) { *os << s.name; }

void run(const std::string& command) {
    std::string printed;
    if (runCommand(command, &printed) != 0) throw std::runtime_error(command + ": " + printed);
}

const char* kFfmpeg = "ffmpeg -hide_banner -v error -nostdin -y ";

std::string clipOf(const StatedShape& s) {
    const std::string coding = std::string(kFfmpeg) +
                               "-f lavfi -i testsrc2=size=360x288:rate=25:duration=2 "
                               "-f lavfi -i sine=frequency=440:sample_rate=48000:duration=2 " +
                               s.coding;
    const std::string recipe = coding + (*s.container_shape ? std::string(" | -c copy -aspect ") + s.container_shape : "");
    return cachedFixture(recipe, s.extension, [&](const std::string& into) {
        if (!*s.container_shape) return run(coding + " " + shellQuoted(into));
        const std::string coded = into + ".coded." + s.extension;
        run(coding + " " + shellQuoted(coded));
        run(std::string(kFfmpeg) + "-i " + shellQuoted(coded) + " -c copy -aspect " + s.container_shape + " " +
            shellQuoted(into));
        std::remove(coded.c_str());
    });
}

// 1 s of 1280x720 at 25 a second, key pictures every 0.4 s, with a tone.
std::string hdClip() {
    const std::string coding = std::string(kFfmpeg) +
                               "-f lavfi -i smptehdbars=size=1280x720:rate=25:duration=1 "
                               "-f lavfi -i sine=frequency=660:sample_rate=48000:duration=1 "
                               "-c:v libx264 -preset ultrafast -g 10 -c:a aac";
    return cachedFixture(coding, "mp4", [&](const std::string& into) { run(coding + " " + shellQuoted(into)); });
}

constexpr double kShownRatio = 16.0 / 9.0;

// ffmpeg's pictures of `path` as a player shows them, fitted (centred, black around) into a frame
// shown shown_width wide and stored width x height in pixels of shape sar, and from the colour
// matrix a player reads them with into the frame's (BT.601 below HD, BT.709 from it).
std::string fittedReference(const TempDir& dir, const std::string& name, const std::string& path, int width, int height,
                            int shown_width, const std::string& sar, const std::string& matrices) {
    const std::string box = std::to_string(shown_width) + ":" + std::to_string(height);
    return makeReference(dir, name,
                         {"-i", path, "-map", "0:v:0", "-vf",
                          "scale=w=iw*sar:h=ih,scale=" + box + ":force_original_aspect_ratio=decrease,pad=" + box +
                              ":(ow-iw)/2:(oh-ih)/2:black,scale=" + std::to_string(width) + ":" + std::to_string(height) +
                              ":" + matrices + ",setsar=" + sar});
}

// The clip into the 720p frame of the MP4 tile, or of a 720p clip leading under Keep Original.
std::string fittedInHd(const TempDir& dir, const std::string& path) {
    return fittedReference(dir, "fitted", path, 1280, 720, 1280, "1", "in_color_matrix=bt601:out_color_matrix=bt709");
}

// Scaled by the engine and by ffmpeg, and coded again: a picture drawn in another box differs
// everywhere (under 12 dB).
const CompareOptions kFitted{30, 0.95, false};

class ContainerShape : public ::testing::TestWithParam<StatedShape> {
protected:
    void SetUp() override {
        source_ = clipOf(GetParam());
        const DisplayedShape shape = displayedShape(source_);
        ASSERT_NEAR(shape.ratio(), kShownRatio, 0.01) << "the clip made is not shown 16:9: " << shape.describe();
    }

    // Shown as the source is (16:9), in its pixel shape as players read it.
    void expectKeptShape(const std::string& out) {
        const DisplayedShape shape = displayedShape(out);
        EXPECT_NEAR(shape.ratio(), kShownRatio, 0.01) << shape.describe();
        EXPECT_EQ(shape.sar(), "64:45") << shape.describe();
        EXPECT_EQ(shape.stored_width, 360);
        EXPECT_EQ(shape.stored_height, 288);
    }

    std::string source_;
    TempDir dir_;
};

TEST_P(ContainerShape, KeptCutCopiesThePicturesInTheirShape) {
    const std::string out = dir_.file(std::string("cut.") + GetParam().extension);
    // 0.48 s lies between key pictures.
    ASSERT_EQ(runConvert(source_, out, [](void* job) { apiMediaConvertSetCutTime(job, 480'000, 1'600'000); }), 1);
    EXPECT_TRUE(decodesCleanly(out));
    expectKeptShape(out);
    const auto [first, end] = framesInRange(videoFrameTimes(source_), 0.48, 1.6);
    EXPECT_TRUE(framesMatch(out, framesOf(source_, first, end), CompareOptions{30, 0.9, false}));
}

TEST_P(ContainerShape, CutCodedAgainKeepsTheShape) {
    const std::string out = dir_.file(std::string("coded.") + GetParam().extension);
    ASSERT_EQ(runConvert(source_, out,
                         [](void* job) {
                             apiMediaConvertSetCutTime(job, 480'000, 1'600'000);
                             apiMediaConvertSetForceEncode(job, 1);
                         }),
              1);
    EXPECT_TRUE(decodesCleanly(out));
    expectKeptShape(out);
    const auto [first, end] = framesInRange(videoFrameTimes(source_), 0.48, 1.6);
    EXPECT_TRUE(framesMatch(out, framesOf(source_, first, end), CompareOptions{30, 0.9, false}));
}

TEST_P(ContainerShape, MergedRangesCopyThePicturesInTheirShape) {
    const std::string out = dir_.file(std::string("merged.") + GetParam().extension);
    // Each range from a key picture: every picture copied.
    ASSERT_EQ(runJoin({{source_, 400'000, 1'000'000}, {source_, 1'200'000, 1'600'000}}, out), 1);
    EXPECT_TRUE(decodesCleanly(out));
    expectKeptShape(out);
    const std::vector<double> times = videoFrameTimes(source_);
    const auto [first_a, end_a] = framesInRange(times, 0.4, 1.0);
    const auto [first_b, end_b] = framesInRange(times, 1.2, 1.6);
    const int count_a = end_a - first_a;
    EXPECT_TRUE(framesMatch(framesOf(out, 0, count_a), framesOf(source_, first_a, end_a)));
    EXPECT_TRUE(framesMatch(framesOf(out, count_a, -1), framesOf(source_, first_b, end_b)));
}

TEST_P(ContainerShape, Mp4TileFitsThePictureShownIntoItsFrame) {
    const std::string out = dir_.file("joined.mp4");
    void* job = prepareJoin({{source_}}, out, "h264");
    // As the MP4 tile asks.
    EXPECT_GE(apiMediaJoinSetVideoFps(job, 25), 1);
    EXPECT_GE(apiMediaJoinSetVideoBitrate(job, 4000), 1);
    EXPECT_GE(apiMediaJoinSetVideoFrameSize(job, 1280, 720), 1);
    const int32_t joined = apiMediaJoinStart(job);
    apiMediaJoinClose(job);
    ASSERT_EQ(joined, 1);
    EXPECT_TRUE(decodesCleanly(out));
    EXPECT_TRUE(declaredLengthIsDecoded(out));
    const DisplayedShape shape = displayedShape(out);
    EXPECT_EQ(shape.stored_width, 1280);
    EXPECT_EQ(shape.stored_height, 720);
    EXPECT_EQ(shape.sar(), "1:1");
    // A 16:9 picture fills the 16:9 frame: drawn 5:4, it leaves black columns.
    EXPECT_TRUE(framesMatch(out, fittedInHd(dir_, source_), kFitted));
}

TEST_P(ContainerShape, KeepOriginalAfterHdFitsThePictureShown) {
    const std::string hd = hdClip();
    const std::string out = dir_.file("joined.mp4");
    ASSERT_EQ(runJoin({{hd}, {source_}}, out), 1);
    EXPECT_TRUE(decodesCleanly(out));
    EXPECT_TRUE(declaredLengthIsDecoded(out));
    const DisplayedShape shape = displayedShape(out);
    EXPECT_EQ(shape.stored_width, 1280);
    EXPECT_EQ(shape.stored_height, 720);
    EXPECT_EQ(shape.sar(), "1:1");
    EXPECT_TRUE(framesMatch(framesOf(out, 0, 25), hd, CompareOptions{30, 0.9, false}));
    EXPECT_TRUE(framesMatch(framesOf(out, 25, -1), fittedInHd(dir_, source_), kFitted));
}

TEST_P(ContainerShape, KeepOriginalLedByTheClipKeepsItsShape) {
    const std::string out = dir_.file(std::string("joined.") + GetParam().extension);
    ASSERT_EQ(runJoin({{source_}, {hdClip()}}, out), 1);
    EXPECT_TRUE(decodesCleanly(out));
    expectKeptShape(out);
    const CompareOptions options{30, 0.9, false};
    EXPECT_TRUE(framesMatch(framesOf(out, 0, 50), source_, options));
    // The 16:9 HD clip fills the lead's 16:9 frame, stored in its 64:45 pixels.
    const std::string hd_fitted =
        fittedReference(dir_, "fitted", hdClip(), 360, 288, 512, "64/45", "in_color_matrix=bt709:out_color_matrix=bt601");
    EXPECT_TRUE(framesMatch(framesOf(out, 50, -1), hd_fitted, kFitted));
}

INSTANTIATE_TEST_SUITE_P(StatedWhere, ContainerShape, ::testing::ValuesIn(kShapes),
                         [](const ::testing::TestParamInfo<StatedShape>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace kestrel::test
