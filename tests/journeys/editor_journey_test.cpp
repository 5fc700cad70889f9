// The editor as a new user uses each of its tiles: a small generated clip opened in the tile's
// window, the tile's edit set through its own controls (typed into fields and left, buttons
// pressed), the MP4 profile (1280x720, 25 fps) clicked in the format bar, Export pressed. Each
// export is judged by the media oracle against the ffmpeg command line doing the same work: the
// picture keeps its shape inside the profile's frame, black around it, and sound is where it
// belongs. The cut exports at the profile's own frame; the other tiles pick 640x360 in its
// settings (journey::chooseFrameSize), which fits and pads the same way at a quarter of the
// coding and judging.
#include <gtest/gtest.h>

#include "editor/effects/kxfx_view.h"
#include "editor/export/editor_export_attachment.h"
#include "engine/player/DIVuverIzizud.h"
#include "tests/journeys/editor_journey_helpers.h"
#include "tests/support/ffprobe.h"
#include "tests/support/oracle/field_check.h"
#include "tests/support/interlaced_media.h"
#include "tests/support/media_oracle.h"
#include "tests/support/user_input.h"
#include "widgets/rd_text_field.h"
#include "widgets/zor_button.h"

namespace kt = kestrel::test;

namespace {

using kt::kFitIn640x360;
using kt::kFitInProfile;

kt::CompareOptions loose() { return kt::journeyTolerance(); }

}  // namespace

// Cut: the range typed into the start and end fields, 1.000 s to 3.000 s of a 4 s clip.
TEST(EditorJourney, CutKeepsTheTypedRangeWithItsSound) {
    kt::TempDir dir;
    const std::string clip = kt::makeJourneyClip(dir, "clip.mp4", 4.0, 320, 180);
    kt::EditorJourney journey(EditVideoWindowController::kToolTrim, clip);
    auto& v = journey.views();
    kt::typeInto(v.startSecondsField, QStringLiteral("01"), kt::Commit::Tab);
    kt::typeInto(v.stopSecondsField, QStringLiteral("03"), kt::Commit::Tab);
    const std::string out = journey.exportCleanMp4(dir);
    ASSERT_FALSE(out.empty());
    const kt::FrameSource reference = kt::filteredClip(clip, kFitInProfile, 1, 2);
    EXPECT_TRUE(kt::framesMatch(out, reference, loose()));
    const kt::SoundLevels sound = kt::soundLevels(out);
    EXPECT_TRUE(kt::soundThroughout(sound, 0.1, 1.9));
    EXPECT_TRUE(kt::toneThroughout(sound, 0.1, 1.9, 440));
}

// Crop: a tall part typed into the crop fields (120x200 at 100,20 of 320x240). The profile's
// 16:9 frame holds it upright with black at both sides, never stretched.
TEST(EditorJourney, CropKeepsTheShapeOfTheTypedPart) {
    kt::TempDir dir;
    const std::string clip = kt::makeJourneyClip(dir, "clip.mp4", 2.0, 320, 240);
    kt::EditorJourney journey(EditVideoWindowController::kToolCrop, clip);
    auto& v = journey.views();
    // The size first, then the place (a new size keeps the box's centre).
    kt::typeInto(v.cropWidthField, QStringLiteral("120"), kt::Commit::Tab);
    kt::typeInto(v.cropHeightField, QStringLiteral("200"), kt::Commit::Tab);
    kt::typeInto(v.cropLeftField, QStringLiteral("100"), kt::Commit::Tab);
    kt::typeInto(v.cropTopField, QStringLiteral("20"), kt::Commit::Tab);
    const kestrel::model::RECT margins = journey.controller()->convertCropSize();
    ASSERT_EQ(margins.left, 100);
    ASSERT_EQ(margins.top, 20);
    ASSERT_EQ(320 - margins.left - margins.right, 120);
    ASSERT_EQ(240 - margins.top - margins.bottom, 200);
    const std::string out = journey.exportCleanMp4(dir, QStringLiteral("640x360"));
    ASSERT_FALSE(out.empty());
    const kt::FrameSource reference = kt::filteredClip(clip, std::string("crop=120:200:100:20,") + kFitIn640x360);
    // At its place the box scores 52.8 dB, one pixel to the right 30.0.
    EXPECT_TRUE(kt::framesMatch(out, reference, kt::cropTolerance(40)));
    EXPECT_TRUE(kt::soundThroughout(kt::soundLevels(out), 0.1, 1.9));
}

// Rotate: turned right once; the upright 180x320 picture stands in the 16:9 frame.
TEST(EditorJourney, RotateTurnsThePictureAndKeepsItsShape) {
    kt::TempDir dir;
    const std::string clip = kt::makeJourneyClip(dir, "clip.mp4", 2.0, 320, 180);
    kt::EditorJourney journey(EditVideoWindowController::kToolRotate, clip);
    kt::click(journey.views().right_ratioBtn);
    const std::string out = journey.exportCleanMp4(dir, QStringLiteral("640x360"));
    ASSERT_FALSE(out.empty());
    const kt::FrameSource reference = kt::filteredClip(clip, std::string("transpose=clock,") + kFitIn640x360);
    EXPECT_TRUE(kt::framesMatch(out, reference, loose()));
    EXPECT_TRUE(kt::soundThroughout(kt::soundLevels(out), 0.1, 1.9));
}

// Speed: "2.00" typed into the speed field and left; the 4 s clip plays in 2 s showing every
// second source frame (the slider was never touched).
TEST(EditorJourney, SpeedTypedIntoItsFieldIsExported) {
    kt::TempDir dir;
    const std::string clip = kt::makeJourneyClip(dir, "clip.mp4", 4.0, 320, 180);
    kt::EditorJourney journey(EditVideoWindowController::kToolEffect, clip);
    kestrel::editor::KxfxView* panel = journey.controller()->exportAttachment()->effectPanel();
    ASSERT_NE(panel, nullptr);
    // The field takes typing once the window has settled (a moment after it opens).
    ASSERT_TRUE(kt::waitUntil([&] { return panel->speedValueLabel->isEnabled(); }, 5000));
    kt::typeInto(panel->speedValueLabel, QStringLiteral("2.00"), kt::Commit::Tab);
    ASSERT_DOUBLE_EQ(panel->speed(), 2.0);
    const std::string out = journey.exportCleanMp4(dir, QStringLiteral("640x360"));
    ASSERT_FALSE(out.empty());
    const kt::FrameMapping mapping = kt::mapFrames(out, clip);
    ASSERT_TRUE(mapping.error.empty()) << mapping.error;
    std::vector<int> everySecond;
    for (int frame = 0; frame < 100; frame += 2) everySecond.push_back(frame);
    EXPECT_TRUE(kt::showsSourceSequence(mapping, everySecond));
}

// Speed "1.50" typed into the field and left on a DVD title whose two fields are two moments,
// Keep Original clicked, Export and Start: the title stays MPEG-2 at its stored size, at 50 a
// second, and its fields, shown one by one as a television shows them, never go back in time.
TEST(EditorJourney, SpeedOfAnInterlacedTitleKeptInItsCodingNeverStepsBack) {
    kt::TempDir dir;
    const kt::InterlacedClip& clip = kt::interlacedClip("dvd_pal_top_first");
    kt::EditorJourney journey(EditVideoWindowController::kToolEffect, kt::interlacedClipIn(dir, clip.name));
    kestrel::editor::KxfxView* panel = journey.controller()->exportAttachment()->effectPanel();
    ASSERT_NE(panel, nullptr);
    ASSERT_TRUE(kt::waitUntil([&] { return panel->speedValueLabel->isEnabled(); }, 5000));
    kt::typeInto(panel->speedValueLabel, QStringLiteral("1.50"), kt::Commit::Tab);
    ASSERT_DOUBLE_EQ(panel->speed(), 1.5);
    ASSERT_TRUE(journey.clickProfile(QStringLiteral("Keep Original")));
    const std::string out = journey.exportWithButton(dir);
    ASSERT_FALSE(out.empty()) << journey.alerts().join("; ").toStdString();

    EXPECT_TRUE(kt::decodesCleanly(out));
    EXPECT_EQ(kt::streamField(out, "v", "codec_name"), "mpeg2video");
    EXPECT_EQ(kt::streamField(out, "v", "width"), std::to_string(clip.stored_width));
    EXPECT_EQ(kt::streamField(out, "v", "r_frame_rate"), "50/1");
    const kt::MomentOrder order = kt::momentOrder(kt::sceneMomentsOf(kt::fieldsAsShown(out)), 0.4 / 50);
    EXPECT_GE(order.pictures, 2 * 95);
    EXPECT_TRUE(order.ok()) << order.describe();
    const kt::CombCheck combs = kt::combsAcrossMovingEdge(out);
    EXPECT_TRUE(combs.ok()) << combs.describe();
}

// A snapshot of an interlaced clip (a DVD top field first, an NTSC recording bottom field
// first, their fields a field's time apart while a bar sweeps across) taken with the camera
// button: the picture the preview shows, one moment, the bar's edges straight from line to line.
TEST(EditorJourney, ASnapshotOfAnInterlacedClipShowsOneMoment) {
    for (const std::string& name : kt::interlacedClipNames()) {
        SCOPED_TRACE(name);
        kt::TempDir dir;
        kt::EditorJourney journey(EditVideoWindowController::kToolTrim, kt::interlacedClipIn(dir, name));
        auto* player = journey.controller()->rdPlayer();
        ASSERT_NE(player, nullptr);
        ASSERT_TRUE(kt::waitUntil([&] { return player->frameWidth() > 0; }, 10000));
        journey.controller()->setOutputPath(QString::fromStdString(dir.file("shots")));
        kt::click(journey.views().b_cameraBtn);
        const std::string shot = journey.controller()->lastSnapshotPath().toStdString();
        ASSERT_FALSE(shot.empty()) << journey.alerts().join(", ").toStdString();
        const kt::CombCheck combs = kt::combsAcrossMovingEdge(shot);
        EXPECT_TRUE(combs.ok()) << combs.describe();
        const kt::FrameMapping mapped = kt::mapFrames(shot, kt::interlacedClipMoments(name));
        ASSERT_EQ(mapped.outputFrames(), 1);
        EXPECT_GE(mapped.frames[0].source_frame, 0) << mapped.describe();
    }
}
