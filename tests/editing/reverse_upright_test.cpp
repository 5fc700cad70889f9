// The reverse encoder writes what the viewer sees (the file's rotation applied) and honours the
// encoder thread count it is given.
#include "engine/editing/rdve.h"
#include "tests/support/ffprobe.h"
#include "tests/support/media_fixtures.h"
#include "tests/support/media_oracle.h"
#include "tests/support/oracle/display_shape.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

using namespace kestrel::test;

namespace {

int reverseFile(const std::string& input, const std::string& output, int threads = 0) {
    void* reverse = rdVEMediaReverseCreate();
    rdVEMediaReverseSetInputFile(reverse, input.c_str());
    rdVEMediaReverseSetOutputPath(reverse, output.c_str());
    rdVEMediaReverseSetAudioMode(reverse, 0);
    if (threads > 0) {
        EXPECT_EQ(rdVEMediaReverseSetEnocdeThreads(reverse, threads), 1);
    }
    int rc = rdVEMediaReverseEncode(reverse);
    rdVEMediaReverseClose(reverse);
    return rc;
}

// A 2 s 320x240 clip without sound whose container says to show it turned by rotation degrees.
std::string turnedClip(const TempDir& dir, const std::string& name, int rotation, const std::string& sar = "") {
    FixtureSpec spec;
    spec.duration_s = 2.0;
    spec.gop = 10;
    spec.audio_streams = 0;
    spec.sar = sar;
    std::string plain = dir.file(name + "_plain.mp4");
    makeMedia(plain, spec);
    if (rotation == 0) return plain;
    // The tag survives only a stream copy, not an encode.
    std::string turned = dir.file(name + ".mp4");
    EXPECT_EQ(runCommand("ffmpeg -v error -nostdin -i '" + plain + "' -c copy -metadata:s:v:0 rotate=" +
                         std::to_string(rotation) + " '" + turned + "'"),
              0);
    EXPECT_NE(ffprobe(turned).firstOf("video")->rotation % 360, 0);
    return turned;
}

std::string bytesOf(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

}  // namespace

// One case a rotation, each short enough alone.
class EditingReverseTurned : public ::testing::TestWithParam<int> {};

TEST_P(EditingReverseTurned, RotatedInputComesOutUpright) {
    TempDir dir;
    const int rotation = GetParam();
    SCOPED_TRACE("rotation " + std::to_string(rotation));
    std::string input = turnedClip(dir, "turned" + std::to_string(rotation), rotation);
    std::string out = dir.file("rev" + std::to_string(rotation) + ".mp4");
    ASSERT_EQ(reverseFile(input, out), 1);

    auto probe = ffprobe(out);
    ASSERT_TRUE(probe.ok);
    const ProbedStream* v = probe.firstOf("video");
    ASSERT_NE(v, nullptr);
    bool quarter = rotation != 180;
    EXPECT_EQ(v->width, quarter ? 240 : 320);
    EXPECT_EQ(v->height, quarter ? 320 : 240);
    EXPECT_EQ(v->rotation, 0);
    // The command line shows the input turned upright; the output must match it backwards.
    int w = quarter ? 120 : 160, h = quarter ? 160 : 120;
    for (double t : {0.3, 1.2}) {
        auto got = decodeFrameRGB(out, t, w, h);
        double best = 1e9;
        for (double d : {-0.04, 0.0, 0.04})
            best = std::min(best, meanAbsDiff(got, decodeFrameRGB(input, 2.0 - 0.04 - t + d, w, h)));
        EXPECT_LT(best, 6.0) << t;
    }
}

INSTANTIATE_TEST_SUITE_P(Rotations, EditingReverseTurned, ::testing::Values(90, 180, 270),
                         [](const ::testing::TestParamInfo<int>& info) { return "rotated_" + std::to_string(info.param); });

// Coded again, a clip is written as a player shows it: square pixels, turned, its shape kept,
// every picture the source's shown backwards.
TEST(EditingReverse, NonSquarePixelsKeepTheirShape) {
    TempDir dir;
    struct Case { int rotation; const char* sar; int width, height; double duration_s; } cases[] = {
        {0, "4/3", 320, 240, 2.0}, {90, "4/3", 320, 240, 2.0}, {270, "", 320, 240, 2.0}, {0, "16/11", 720, 576, 1.0}};
    for (const Case& c : cases) {
        const std::string name = "wide" + std::to_string(c.rotation) + "_" + std::to_string(c.width);
        SCOPED_TRACE(name);
        FixtureSpec spec;
        spec.duration_s = c.duration_s;
        spec.width = c.width;
        spec.height = c.height;
        spec.gop = 10;
        spec.audio_streams = 0;
        spec.sar = c.sar;
        spec.rotation_deg = c.rotation;
        const std::string input = dir.file(name + ".mp4");
        makeMedia(input, spec);
        std::string out = dir.file("rev_" + name + ".mp4");
        ASSERT_EQ(reverseFile(input, out), 1);
        const DisplayedShape shape = displayedShape(out);
        EXPECT_EQ(shape.sar(), "1:1");
        EXPECT_EQ(shape.rotation_deg, 0);
        EXPECT_TRUE(sameShownShape(shape, displayedShape(input)));
        const std::string reference = makeReference(
            dir, "reference_" + name, {"-i", input, "-map", "0:v:0", "-vf", "reverse,scale=w=iw*sar:h=ih,setsar=sar=1"});
        CompareOptions options;
        options.scale_reference = true;  // rounded to even sides
        options.min_psnr_db = 30;
        EXPECT_TRUE(framesMatch(out, reference, options));
    }
}

TEST(EditingReverse, EncoderThreadCountIsUsed) {
    TempDir dir;
    FixtureSpec spec;
    spec.duration_s = 1.0;
    spec.audio_streams = 0;
    std::string input = dir.file("in.mp4");
    makeMedia(input, spec);
    for (int threads : {1, 3}) {
        std::string out = dir.file("rev" + std::to_string(threads) + ".mp4");
        ASSERT_EQ(reverseFile(input, out, threads), 1);
        // x264 records its settings in the stream.
        std::string written = bytesOf(out);
        EXPECT_NE(written.find(" threads=" + std::to_string(threads) + " "), std::string::npos) << threads;
    }
    void* reverse = rdVEMediaReverseCreate();
    EXPECT_LT(rdVEMediaReverseSetEnocdeThreads(reverse, -1), 0);
    rdVEMediaReverseClose(reverse);
}
