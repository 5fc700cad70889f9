// Picture-in-picture over the media matrix: a small clip opened in the editor's watermark tile,
// a row chosen with the panel's Picture button as the video laid over it, the MP4 profile
// clicked and 640x360 picked in its settings, Export pressed. The layer's box takes the shape a player shows of the row, and the
// row plays in it upright and round, frame for frame, as ffmpeg lays the row's reference (upright,
// square pixels) into the same box over the fitted clip; the clip's own sound is kept.
#include <gtest/gtest.h>

#include <map>

#include "editor/watermark/editor_side_panels.h"
#include "editor/watermark/watermark_panel.h"
#include "tests/journeys/editor_journey_helpers.h"
#include "tests/support/media_matrix.h"
#include "tests/support/media_oracle.h"
#include "tests/support/user_input.h"

namespace editor_layer_matrix_journey_test {

namespace kt = kestrel::test;

namespace {

// The clip is 320x180: 640x360 in the MP4 profile shows it twice as large, filling the frame (its
// own 1280x720 lays the box the same way, at four times the coding and judging).
constexpr int kClipW = 320, kClipH = 180, kScale = 2;
constexpr double kClipSeconds = 2.0;

// Rows a mend elsewhere is waiting for, each with the reason.
const std::map<std::string, std::string> kLayerRowsWaiting = {};

class EditorLayerMatrixJourney : public ::testing::TestWithParam<std::string> {};

TEST_P(EditorLayerMatrixJourney, ARowLaidOverTheVideoPlaysAsAPlayerShowsIt) {
    const auto waiting = kLayerRowsWaiting.find(GetParam());
    if (waiting != kLayerRowsWaiting.end()) GTEST_SKIP() << waiting->second;
    const kt::MatrixRow& row = kt::matrixRow(GetParam());
    kt::TempDir dir;
    const std::string clip = kt::makeJourneyClip(dir, "clip.mp4", kClipSeconds, kClipW, kClipH);
    const std::string layer = kt::matrixFileIn(dir, row.name);

    kt::EditorJourney journey(EditVideoWindowController::kToolWatermark, clip);
    kestrel::editor::WatermarkPanel& panel = *journey.controller()->sidePanels()->watermarkPanel();
    {
        kt::OpenPanelAnswer answer(layer);
        kt::click(panel.pictureButton());
    }
    ASSERT_EQ(panel.waterMarkList().size(), 1) << journey.alerts().join("; ").toStdString();
    ASSERT_TRUE(panel.waterMarkList()[0].isVideo);
    const kt::OutputBox box = kt::outputBoxOf(panel.waterMarkList()[0], kClipW, kClipH, kScale);
    ASSERT_GT(box.w, 0);
    ASSERT_GT(box.h, 0);
    // The box stands or lies as the row is shown (its edges are whole pixels of the small clip).
    const double shownRatio = double(row.display_width) / row.display_height;
    EXPECT_NEAR(double(box.w) / box.h / shownRatio, 1.0, 0.03)
        << "box " << box.w << "x" << box.h << " for a row shown " << row.display_width << "x" << row.display_height;

    const std::string out = journey.exportCleanMp4(dir, QStringLiteral("640x360"));
    ASSERT_FALSE(out.empty());
    EXPECT_TRUE(kt::declaredLengthIsDecoded(out));
    const std::string reference =
        kt::makeReference(dir, "reference", {"-i", clip, "-i", kt::matrixReference(row.name), "-filter_complex", kt::overlayGraph(box, 1.0, "pass", true)});
    EXPECT_TRUE(kt::framesMatch(out, reference, kt::journeyTolerance()));
    // The box alone, where a layer on its side or squeezed shows however the clip around it looks.
    const std::string inBox = "crop=" + std::to_string(box.w) + ":" + std::to_string(box.h) + ":" +
                              std::to_string(box.x) + ":" + std::to_string(box.y);
    kt::FrameSource outBox(out), wantedBox(reference);
    outBox.filter = wantedBox.filter = inBox;
    EXPECT_TRUE(kt::framesMatch(outBox, wantedBox, kt::journeyTolerance()));
    const kt::SoundLevels sound = kt::soundLevels(out);
    EXPECT_TRUE(kt::soundThroughout(sound, 0.1, kClipSeconds - 0.1)) << sound.describe();
    EXPECT_TRUE(kt::toneThroughout(sound, 0.1, kClipSeconds - 0.1, 440)) << sound.describe();
}

// A turned layer (one rotation tag: both are made upright by the one chain) and two of pixels
// that are not square (the program stream is also interlaced and its first picture is late); a
// layer of 10-bit HEVC with B-frames; a layer whose picture holds for seconds (the box keeps the
// held picture). The plain B-frame, 29.97 fps, FLV and two-track rows decode as the cut's rows do
// and are laid as the plain journey's bars are.
INSTANTIATE_TEST_SUITE_P(Rows, EditorLayerMatrixJourney,
                         ::testing::Values("rotated_270", "anamorphic_pal", "mpeg2_program_stream", "hevc_main10",
                                           "vfr_hold"),
                         [](const auto& info) { return info.param; });

}  // namespace

}  // namespace editor_layer_matrix_journey_test
