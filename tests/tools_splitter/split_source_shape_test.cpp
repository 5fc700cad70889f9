// Split pieces of a clip stored landscape with a rotation tag, or of an anamorphic PAL clip, show
// what a player shows of the source: kept pieces keep the coded size, the tag and the pixel shape
// (also where the source has one key frame, so that every piece is coded again, one from a key
// frame to inside its group and one from inside it), coded ones are turned upright in square
// pixels. Together the pieces show every source frame once.
#include <gtest/gtest.h>

#include "session/export/split/split_job.h"
#include "tests/support/media_fixtures.h"
#include "tests/support/media_oracle.h"
#include "tests/support/oracle/display_shape.h"
#include "tests/support/temp_dir.h"
#include "tests/tools_splitter/split_test_helpers.h"

namespace kestrel::test {
namespace {

struct SplitShapeCase {
    const char* name;
    int width, height;
    int rotation_deg;
    const char* sar;
    bool force_encode;
    int gop = 10;  // key frames every 0.4 s: the split at 1.04 s lies between two
    bool b_frames = false;  // pictures shown after a later one, as cameras code them
};

void PrintTo(const SplitShapeCase& c, std::ostream* os) { *os << c.name; }

class SplitSourceShape : public ::testing::TestWithParam<SplitShapeCase> {};

TEST_P(SplitSourceShape, EveryPieceShowsWhatThePlayerShowsOfTheSource) {
    const SplitShapeCase& c = GetParam();
    TempDir dir;
    FixtureSpec spec;
    spec.duration_s = 2;
    spec.width = c.width;
    spec.height = c.height;
    spec.gop = c.gop;
    if (c.b_frames) spec.extra_args = {"-bf", "2"};
    spec.rotation_deg = c.rotation_deg;
    spec.sar = c.sar;
    const std::string source = dir.file("source.mp4");
    makeMedia(source, spec);

    session::SplitPlan plan;
    plan.sourcePath = QString::fromStdString(source);
    plan.folder = QString::fromStdString(dir.file("run"));
    plan.baseName = QStringLiteral("piece");
    plan.extension = QStringLiteral("mp4");
    plan.endFractions = {0.52, 1.0};
    plan.forceEncode = c.force_encode;
    session::SplitJob job(plan);
    job.start();
    ASSERT_TRUE(waitUntil([&] { return job.isFinished(); }, 240000));
    const session::JobResult result = job.result();
    ASSERT_TRUE(result.done()) << result.code << " " << result.message.toStdString();
    ASSERT_EQ(result.outputs.size(), 2);

    const DisplayedShape source_shape = displayedShape(source);
    const double starts[] = {0, 1.04}, lengths[] = {1.04, 0.96};
    std::vector<FrameSource> pieces;
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE("piece " + std::to_string(i + 1));
        const std::string piece = result.outputs.at(i).toStdString();
        EXPECT_TRUE(decodesCleanly(piece));
        pieces.emplace_back(piece);
        const DisplayedShape shape = displayedShape(piece);
        EXPECT_TRUE(sameShownShape(shape, source_shape)) << shape.describe();
        if (!c.force_encode) {
            EXPECT_EQ(shape.stored_width, source_shape.stored_width) << shape.describe();
            EXPECT_EQ(shape.stored_height, source_shape.stored_height) << shape.describe();
        }
        EXPECT_EQ(shape.rotation_deg, c.force_encode ? 0 : source_shape.rotation_deg);
        // Coded again as the source, unturned pictures keep their pixel shape; turned ones are square.
        EXPECT_EQ(shape.sar(), c.force_encode && source_shape.rotation_deg != 0 ? "1:1" : source_shape.sar());
        const std::string shown = shape.hasSquarePixels() ? piece : shownPictures(dir, "shown" + std::to_string(i), piece);
        CompareOptions options;
        options.scale_reference = true;  // coded pieces are rounded to even sides
        options.min_psnr_db = 30;
        EXPECT_TRUE(framesMatch(shown, shownPictures(dir, "reference" + std::to_string(i), source, starts[i], lengths[i]),
                                options));
    }
    EXPECT_TRUE(piecesShowSourceFramesOnce(mapPieces(pieces, FrameSource(source)), 0, 50));
}

INSTANTIATE_TEST_SUITE_P(
    RotatedAndAnamorphic, SplitSourceShape,
    ::testing::Values(SplitShapeCase{"Rotated90Kept", 160, 96, 90, "", false},
                      SplitShapeCase{"Rotated90Coded", 160, 96, 90, "", true},
                      SplitShapeCase{"Rotated270Coded", 160, 96, 270, "", true},
                      SplitShapeCase{"AnamorphicKept", 720, 576, 0, "16:11", false},
                      SplitShapeCase{"AnamorphicCoded", 720, 576, 0, "16:11", true},
                      // One key frame and B-frames: both pieces are coded again in the source's coding.
                      SplitShapeCase{"Rotated90OneKeyFrameKept", 160, 96, 90, "", false, 1000, true},
                      SplitShapeCase{"AnamorphicOneKeyFrameKept", 720, 576, 0, "16:11", false, 1000, true}),
    [](const ::testing::TestParamInfo<SplitShapeCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace kestrel::test
