// Cuts of sources a phone or a camcorder gives, shown as a player shows them: a clip stored
// landscape with a rotation tag and an anamorphic PAL clip. A kept cut keeps the tag and the pixel
// shape; a coded one is turned upright (in square pixels), or keeps its stored pixel shape.
#include <gtest/gtest.h>

#include "session/export/cut/cut_jobs.h"
#include "tests/support/media_fixtures.h"
#include "tests/support/media_oracle.h"
#include "tests/support/oracle/display_shape.h"
#include "tests/support/temp_dir.h"
#include "tests/tools_cutter/cut_test_helpers.h"

using namespace kestrel::session;
using namespace kestrel::test;

namespace {

struct ShapeCase {
    const char* name;
    int width, height;
    int rotation_deg;
    const char* sar;
    bool force_encode;
};

void PrintTo(const ShapeCase& c, std::ostream* os) { *os << c.name; }

class CutSourceShape : public ::testing::TestWithParam<ShapeCase> {};


std::string makeSource(const TempDir& dir, const ShapeCase& c) {
    FixtureSpec spec;
    spec.duration_s = 2;
    spec.width = c.width;
    spec.height = c.height;
    spec.gop = 10;  // key frames every 0.4 s
    spec.rotation_deg = c.rotation_deg;
    spec.sar = c.sar;
    const std::string source = dir.file("source.mp4");
    makeMedia(source, spec);
    return source;
}

// The shape and the tags a kept or coded output must have against its source.
void expectShapeOf(const std::string& out, const std::string& source, bool coded) {
    const DisplayedShape source_shape = displayedShape(source);
    const DisplayedShape shape = displayedShape(out);
    EXPECT_TRUE(sameShownShape(shape, source_shape));
    if (coded) {
        EXPECT_EQ(shape.rotation_deg, 0) << "coded pictures are turned, not tagged";
        // Coded again as the source, pictures whose lines reach the encoder unmoved keep their
        // stored size and pixel shape; turned ones are written in square pixels.
        const std::string sar = source_shape.rotation_deg == 0 ? source_shape.sar() : "1:1";
        EXPECT_EQ(shape.sar(), sar) << "coded pictures keep the source's pixel shape unless turned";
    } else {
        EXPECT_EQ(shape.rotation_deg, source_shape.rotation_deg) << "a kept cut keeps the rotation tag";
        EXPECT_EQ(shape.sar(), source_shape.sar()) << "a kept cut keeps the pixel shape";
    }
}

// Every picture of out against the reference, both as a player shows them.
void expectPicturesOf(const TempDir& dir, const std::string& out, const std::string& reference) {
    const std::string shown_out = displayedShape(out).hasSquarePixels() ? out : shownPictures(dir, "shown_out", out);
    CompareOptions options;
    options.scale_reference = true;  // a coded output is rounded to even sides
    options.min_psnr_db = 30;
    EXPECT_TRUE(framesMatch(shown_out, reference, options));
}

}  // namespace

TEST_P(CutSourceShape, OutputShowsWhatThePlayerShowsOfTheSource) {
    const ShapeCase& c = GetParam();
    TempDir dir;
    const std::string source = makeSource(dir, c);
    // 0.48 s lies between key frames; frames 12 to 39.
    CutJob job(QString::fromStdString(source), {{480'000, 1'600'000}}, {QString::fromStdString(dir.file("out")), "cut", "mp4"});
    job.setForceEncode(c.force_encode);
    const JobResult result = runToEnd(job);
    ASSERT_TRUE(result.done()) << result.code << " " << result.message.toStdString();
    const std::string out = result.outputs.first().toStdString();
    EXPECT_TRUE(decodesCleanly(out));

    expectShapeOf(out, source, c.force_encode);
    expectPicturesOf(dir, out, shownPictures(dir, "reference", source, 0.48, 1.12));
}

TEST_P(CutSourceShape, MergedRangesShowWhatThePlayerShowsOfTheSource) {
    const ShapeCase& c = GetParam();
    TempDir dir;
    const std::string source = makeSource(dir, c);
    // Frames 12-24 and 30-39, the first range starting between key frames.
    CutJob job(QString::fromStdString(source), {{480'000, 1'000'000}, {1'200'000, 1'600'000}},
               {QString::fromStdString(dir.file("out")), "merged", "mp4"});
    job.setForceEncode(c.force_encode);
    const JobResult result = runToEnd(job);
    ASSERT_TRUE(result.done()) << result.code << " " << result.message.toStdString();
    const std::string out = result.outputs.first().toStdString();
    EXPECT_TRUE(decodesCleanly(out));
    expectShapeOf(out, source, c.force_encode);
    const std::string reference = makeReference(
        dir, "reference",
        {"-i", source, "-map", "0:v:0", "-vf",
         "select='between(n,12,24)+between(n,30,39)',scale=w=iw*sar:h=ih,setsar=sar=1"});
    expectPicturesOf(dir, out, reference);
}

INSTANTIATE_TEST_SUITE_P(
    RotatedAndAnamorphic, CutSourceShape,
    ::testing::Values(ShapeCase{"Rotated90Kept", 160, 96, 90, "", false}, ShapeCase{"Rotated90Coded", 160, 96, 90, "", true},
                      ShapeCase{"Rotated270Kept", 160, 96, 270, "", false},
                      ShapeCase{"Rotated270Coded", 160, 96, 270, "", true},
                      ShapeCase{"AnamorphicKept", 720, 576, 0, "16:11", false},
                      ShapeCase{"AnamorphicCoded", 720, 576, 0, "16:11", true}),
    [](const ::testing::TestParamInfo<ShapeCase>& info) { return std::string(info.param.name); });
