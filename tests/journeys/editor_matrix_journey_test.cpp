// The editor's cut, crop and rotate tiles over the media matrix (and the cut tile's remove mode
// over the program and transport streams, below): a row opened in the tile, its edit made with
// the tile's own controls (a range typed into the start and end fields, a box typed into the crop
// fields, the turn-right button pressed), the MP4 profile clicked and 640x360 picked in its
// settings (its own 1280x720 fits the same way, at four times the coding), Export pressed. The
// frame (640x360, the profile's 25 fps) must hold what a player shows of the row through the same
// edit: upright, of square pixels (a circle still round), fitted inside with black around it, at
// the profile's rate counted from the first frame (a held picture repeated until the next one is
// due), declaring the length it holds, with the row's sound throughout.
#include <gtest/gtest.h>

#include <QLabel>
#include <QScrollArea>
#include <QTest>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>

#include "editor/effects/kxfx_view.h"
#include "editor/export/editor_export_attachment.h"
#include "tests/journeys/editor_journey_helpers.h"
#include "tests/journeys/journey_helpers.h"
#include "tests/support/ffprobe.h"
#include "tests/support/media_matrix.h"
#include "tests/support/oracle/command_line.h"
#include "tests/support/media_oracle.h"
#include "tests/support/oracle/field_check.h"
#include "tests/support/oracle/field_map.h"
#include "tests/support/user_input.h"
#include "widgets/rd_text_field.h"
#include "widgets/zor_button.h"

namespace kt = kestrel::test;

namespace {

// Rows a mend elsewhere is waiting for, each with the reason.
const std::map<std::string, std::string> kEditorRowsWaiting = {};

struct RangeCase {
    const char* row;
    int start_s, end_s;
};

// The row's range as the profile shows it: ffmpeg's reference of the row from the range's start
// for its length, put on the profile's rate and fitted into its frame. The range is taken on the
// row's own times, its start placed on them as a player's range takes it: the FLV's pictures
// start 25 ms after its sound, so the one on screen at 1 s, from 0.985 s to 1.025 s, starts the
// range. As many frames as the range is long: ffmpeg draws the variable rate's picture held at the
// range's end on until the next one, at 4 s.
std::string fittedReference(const kt::TempDir& dir, const RangeCase& c) {
    const std::string frames = std::to_string((c.end_s - c.start_s) * 25);
    const std::string reference = kt::matrixReferenceOnItsTimes(c.row);
    const std::string row_file = kt::matrixFile(c.row);
    const double start_s = kt::placedEdgeS(kt::frameTimesOf(row_file), c.start_s, kt::nominalIntervalOf(row_file));
    char start[32];
    std::snprintf(start, sizeof start, "%.6f", start_s);
    return kt::makeReference(dir, "reference",
                             {"-ss", start, "-t", std::to_string(c.end_s - c.start_s), "-i", reference, "-map", "0:V", "-vf",
                              "fps=25,trim=end_frame=" + frames + "," + kt::kFitIn640x360});
}

class EditorMatrixJourney : public ::testing::TestWithParam<RangeCase> {};

TEST_P(EditorMatrixJourney, ATypedCutAsAPlayerShowsIt) {
    const RangeCase& c = GetParam();
    const auto waiting = kEditorRowsWaiting.find(c.row);
    if (waiting != kEditorRowsWaiting.end()) GTEST_SKIP() << waiting->second;
    const kt::MatrixRow& row = kt::matrixRow(c.row);
    kt::TempDir dir;
    kt::EditorJourney journey(EditVideoWindowController::kToolTrim, kt::matrixFileIn(dir, row.name));
    auto& v = journey.views();
    // The end typed whole, its thousandths too: the field keeps the file length's otherwise
    // (3.080 s of the FLV would end the range at 2.080 s).
    kt::typeInto(v.stopSecondsField, QString::asprintf("%02d", c.end_s), kt::Commit::Tab);
    kt::typeInto(v.stopMioSecondsField, QStringLiteral("000"), kt::Commit::Tab);
    kt::typeInto(v.startSecondsField, QString::asprintf("%02d", c.start_s), kt::Commit::Tab);
    const std::string out = journey.exportCleanMp4(dir, QStringLiteral("640x360"));
    ASSERT_FALSE(out.empty());
    EXPECT_TRUE(kt::declaredLengthIsDecoded(out));
    if (row.variable_rate && row.display_width * 9 == row.display_height * 16) {
        // A screen recording fills the profile's frame: each picture on screen from when to when
        // it is in the range, within one of the profile's frames.
        const std::string file = kt::matrixFile(row.name);
        const kt::FrameMapping mapped = kt::mapFrames(out, file);
        EXPECT_TRUE(kt::showsRuns(kt::shownRuns(out, mapped), kt::journey::clipRuns(row, {{double(c.start_s), double(c.end_s)}}),
                                  mapped, 1.0 / 25));
    } else {
        EXPECT_TRUE(kt::framesMatch(out, fittedReference(dir, c), kt::journeyTolerance()));
    }
    const kt::SoundLevels sound = kt::soundLevels(out);
    EXPECT_TRUE(kt::soundThroughout(sound, 0.05, c.end_s - c.start_s - 0.05)) << sound.describe();
}

// One of the two rotation tags (both take the one turn). HEVC takes the B-frame row's seek and
// cut; the second audio track adds nothing the check hears (sound throughout, whichever track).
// The variable rate's cut runs from before its hold into it: the picture shown at 1.48 s holds
// until the range's end. The screen recordings' cuts end inside a hold of 4 s and of 3 s.
const RangeCase kEditorRanges[] = {
    {"h264_open_gop", 1, 2}, {"rotated_90", 1, 2},   {"anamorphic_pal", 1, 2},       {"vfr_hold", 1, 3},
    {"ntsc_2997", 1, 2},     {"flv_h264_mp3", 1, 2}, {"mpeg2_program_stream", 1, 2}, {"screen_recording", 1, 4},
    {"screen_recording_mp4", 5, 8},
};

INSTANTIATE_TEST_SUITE_P(Rows, EditorMatrixJourney, ::testing::ValuesIn(kEditorRanges),
                         [](const auto& info) { return std::string(info.param.row); });

// The cut tile removing a range from program and transport streams as DVDs, camcorders and
// broadcasts write them (a DVD's .vob, a camcorder's .MOD, a .ts), with the profile the window
// opens with (Keep Original): "Remove the selected part" pressed, the range typed into the trim
// fields, Export pressed. The file keeps the source's codecs, size, pixel shape and field order,
// shows what a player shows of the source before and after the range, in order, and sounds
// through the junction in 10 ms windows.
class EditorRemoveMatrixJourney : public ::testing::TestWithParam<std::string> {};

TEST_P(EditorRemoveMatrixJourney, ARemovedRangeAsAPlayerShowsItWithItsSound) {
    const kt::MatrixRow& row = kt::matrixRow(GetParam());
    kt::TempDir dir;
    const std::string source = kt::matrixFileIn(dir, row.name);
    kt::EditorJourney journey(EditVideoWindowController::kToolTrim, source);
    auto& v = journey.views();
    QTest::mouseClick(v.removeTimeSelectedPart, Qt::LeftButton, {}, v.removeTimeSelectedPart->rect().center());
    // 0.980 s to 1.900 s: the range starts 20 ms before a picture ends.
    kt::typeInto(v.stopSecondsField, QStringLiteral("01"), kt::Commit::Tab);
    kt::typeInto(v.stopMioSecondsField, QStringLiteral("900"), kt::Commit::Tab);
    kt::typeInto(v.startMioSecondsField, QStringLiteral("980"), kt::Commit::Tab);
    const std::string out = journey.exportWithButton(dir);
    ASSERT_FALSE(out.empty());
    EXPECT_TRUE(journey.alerts().isEmpty()) << journey.alerts().join(", ").toStdString();

    EXPECT_TRUE(kt::decodesCleanly(out));
    for (const char* field : {"codec_name", "width", "height", "sample_aspect_ratio", "field_order"})
        EXPECT_EQ(kt::streamField(out, "v", field), kt::streamField(source, "v", field)) << field;
    EXPECT_EQ(kt::streamField(out, "a", "codec_name"), kt::streamField(source, "a", "codec_name"));
    const std::vector<kt::journey::ClipTimes> kept = {{0, 0.98}, {1.9, row.duration_s}};
    EXPECT_TRUE(kt::journey::showsClipsInOrder(kt::mapFrames(out, kt::matrixReference(row.name)), kept, row.fps));
    const double length = row.duration_s - 0.92;
    const kt::SoundLevels sound = kt::soundLevels(out);
    EXPECT_TRUE(kt::soundThroughout(sound, 0.05, length - 0.1)) << sound.describe();
    // The junction in 10 ms windows: a hole of a few tens of milliseconds hides in a 100 ms one.
    const kt::SoundLevels junction = kt::soundLevels(out, 0, 0.01);
    EXPECT_TRUE(kt::soundThroughout(junction, 0.88, 1.08)) << junction.describe();
}

INSTANTIATE_TEST_SUITE_P(Rows, EditorRemoveMatrixJourney,
                         ::testing::Values("dvd_vob", "mpeg2_program_stream", "mpegts_mp2", "avchd_h264_1080i"),
                         [](const auto& info) { return info.param; });


// Crop and rotate export the whole row, with the profile the window opens with (Keep Original:
// the picture at its own size and rate) or with the MP4 profile clicked and 640x360 picked in its
// settings.
struct PictureCase {
    const char* row;
    bool mp4;
    // A crop's floor (cropTolerance); 0: the journey's.
    double crop_psnr_db = 0;
};

std::string caseName(const ::testing::TestParamInfo<PictureCase>& info) {
    return std::string(info.param.row) + (info.param.mp4 ? "_mp4" : "_kept");
}

// What a player shows of the whole row through these filters, as the profile writes it: on the
// MP4 profile's rate and fitted into 640x360, or at the row's own size and rate.
std::string wholeRowReference(const kt::TempDir& dir, const PictureCase& c, const std::string& filters) {
    const std::string vf = c.mp4 ? "fps=25," + filters + "," + kt::kFitIn640x360 : filters;
    return kt::makeReference(dir, "reference", {"-i", kt::matrixReference(c.row), "-map", "0:V", "-vf", vf});
}

std::string exportWithProfile(kt::EditorJourney& journey, const kt::TempDir& dir, const PictureCase& c) {
    if (c.mp4) {
        if (!journey.clickProfile(QStringLiteral("MP4"))) return {};
        const ::testing::AssertionResult picked =
            kt::journey::chooseFrameSize(journey.views().formatBar, QStringLiteral("MP4"), QStringLiteral("640x360"));
        if (!picked) {
            ADD_FAILURE() << picked.message();
            return {};
        }
    }
    return journey.exportWithButton(dir);
}

// Every frame against the reference: in the profile's frame, or by the shape a player shows
// (the rotation tag and pixel shape the output declares counted).
void expectWholeRowExported(const std::string& out, const PictureCase& c, const std::string& reference,
                            const kt::CompareOptions& tolerance = kt::journeyTolerance()) {
    EXPECT_TRUE(kt::decodesCleanly(out));
    EXPECT_TRUE(kt::declaredLengthIsDecoded(out));
    kt::ShapeOptions shape;
    shape.frames.min_psnr_db = tolerance.min_psnr_db;
    if (c.mp4) EXPECT_TRUE(kt::framesMatch(out, reference, tolerance));
    else EXPECT_TRUE(kt::keepsDisplayShape(out, reference, shape));
    const kt::SoundLevels sound = kt::soundLevels(out);
    EXPECT_TRUE(kt::soundThroughout(sound, 0.05, kt::matrixRow(c.row).duration_s - 0.05)) << sound.describe();
}

int evenPart(int length, double part) { return 2 * int(std::floor(length * part / 2)); }

// Rows of the crop and rotate tiles a mend elsewhere is waiting for, each with the reason.
const std::map<std::string, std::string> kEditorPictureRowsWaiting = {};

class EditorCropMatrixJourney : public ::testing::TestWithParam<PictureCase> {};

// A box off the middle both ways typed into the crop fields: they count in the picture as a
// player shows it (a turned row stands, an anamorphic one is wide), and the export holds that
// part of it.
TEST_P(EditorCropMatrixJourney, ATypedBoxOfThePictureAPlayerShows) {
    const PictureCase& c = GetParam();
    const auto waiting = kEditorPictureRowsWaiting.find(c.row);
    if (waiting != kEditorPictureRowsWaiting.end()) GTEST_SKIP() << waiting->second;
    const kt::MatrixRow& row = kt::matrixRow(c.row);
    kt::TempDir dir;
    kt::EditorJourney journey(EditVideoWindowController::kToolCrop, kt::matrixFileIn(dir, row.name));
    auto& v = journey.views();
    const QSizeF shown = journey.controller()->videoSize();
    ASSERT_NEAR(shown.width(), row.display_width, 1.0);
    ASSERT_NEAR(shown.height(), row.display_height, 1.0);
    const int W = int(std::lround(shown.width())), H = int(std::lround(shown.height()));
    EXPECT_EQ(v.original_SizeValueLabel->text(), QStringLiteral("%1 x %2").arg(W).arg(H));

    // The size first, then the place (a new size keeps the box's centre).
    const int width = evenPart(W, 0.5), height = evenPart(H, 2.0 / 3), left = evenPart(W, 1.0 / 8),
              top = evenPart(H, 1.0 / 12);
    kt::typeInto(v.cropWidthField, QString::number(width), kt::Commit::Tab);
    kt::typeInto(v.cropHeightField, QString::number(height), kt::Commit::Tab);
    kt::typeInto(v.cropLeftField, QString::number(left), kt::Commit::Tab);
    kt::typeInto(v.cropTopField, QString::number(top), kt::Commit::Tab);
    // The fields keep what was typed; the margins leave that box (an odd width left by the
    // even margins of an odd picture is written one pixel narrower, as typed).
    EXPECT_EQ(v.cropWidthField->text().toInt(), width);
    EXPECT_EQ(v.cropHeightField->text().toInt(), height);
    EXPECT_EQ(v.cropLeftField->text().toInt(), left);
    EXPECT_EQ(v.cropTopField->text().toInt(), top);
    const kestrel::model::RECT m = journey.controller()->convertCropSize();
    ASSERT_EQ(m.left, left);
    ASSERT_EQ(m.top, top);
    ASSERT_EQ((W - m.left - m.right) / 2 * 2, width);
    ASSERT_EQ((H - m.top - m.bottom) / 2 * 2, height);
    const std::string out = exportWithProfile(journey, dir, c);
    ASSERT_FALSE(out.empty()) << journey.alerts().join("; ").toStdString();
    EXPECT_TRUE(journey.alerts().isEmpty()) << journey.alerts().join("; ").toStdString();

    const std::string crop = "crop=" + std::to_string(width) + ":" + std::to_string(height) + ":" +
                             std::to_string(left) + ":" + std::to_string(top);
    expectWholeRowExported(out, c, wholeRowReference(dir, c, crop), kt::cropTolerance(c.crop_psnr_db));
}

// Both rotation tags: the box is counted on the turned picture and each tag turns it the other
// way onto the stored one. The anamorphic rows: the box is counted in square pixels, the stored
// ones are not (the program stream's pixels are of another shape, it is interlaced and its first
// picture is late). Rows that are upright and square crop as the plain journey's clip does;
// their decoding, timing and sound are the cut's rows. The program stream's kept crop is its
// MP4 crop at another size.
// Each row's floor lies between the box at its place and the box one pixel off (dB): turned
// and kept 39.0 and 23.1, turned into MP4 52.2 and 29.0, anamorphic kept 36.6 and 28.7, into
// MP4 32.6 and 28.7, the program stream 37.9 and 31.3.
const PictureCase kCropCases[] = {
    {"rotated_90", false, 32},     {"rotated_90", true, 40},       {"rotated_270", false, 32},
    {"rotated_270", true, 40},     {"anamorphic_pal", false, 32.5}, {"anamorphic_pal", true, 30.5},
    {"mpeg2_program_stream", true, 34.5},
};
INSTANTIATE_TEST_SUITE_P(Rows, EditorCropMatrixJourney, ::testing::ValuesIn(kCropCases), caseName);

class EditorRotateMatrixJourney : public ::testing::TestWithParam<PictureCase> {};

// Turned right once with the tile's button: the picture a player shows, turned a quarter
// clockwise, keeping its shape.
TEST_P(EditorRotateMatrixJourney, TurnedRightFromThePictureAPlayerShows) {
    const PictureCase& c = GetParam();
    const auto waiting = kEditorPictureRowsWaiting.find(c.row);
    if (waiting != kEditorPictureRowsWaiting.end()) GTEST_SKIP() << waiting->second;
    const kt::MatrixRow& row = kt::matrixRow(c.row);
    kt::TempDir dir;
    kt::EditorJourney journey(EditVideoWindowController::kToolRotate, kt::matrixFileIn(dir, row.name));
    kt::click(journey.views().right_ratioBtn);
    const QSizeF turned = journey.controller()->videoSize();
    EXPECT_NEAR(turned.width(), row.display_height, 1.0);
    EXPECT_NEAR(turned.height(), row.display_width, 1.0);
    const std::string out = exportWithProfile(journey, dir, c);
    ASSERT_FALSE(out.empty()) << journey.alerts().join("; ").toStdString();
    EXPECT_TRUE(journey.alerts().isEmpty()) << journey.alerts().join("; ").toStdString();

    expectWholeRowExported(out, c, wholeRowReference(dir, c, "transpose=clock"));
}

// The user's turn on top of each rotation tag (a full turn with one, kept as stored; a half turn
// from the other), and on pixels that are not square (the turned picture is tall by the pixels'
// shape). The program stream's pixel shape turns as the anamorphic row's does.
const PictureCase kRotateCases[] = {
    {"rotated_90", false},  {"rotated_90", true},      {"rotated_270", false},
    {"rotated_270", true},  {"anamorphic_pal", false}, {"anamorphic_pal", true},
};
INSTANTIATE_TEST_SUITE_P(Rows, EditorRotateMatrixJourney, ::testing::ValuesIn(kRotateCases), caseName);

// The effect tile on a camcorder's 1080i clip (H.264 1440x1080 of 4:3 pixels, 50 moments a
// second woven top field first), with the profile the window opens with (Keep Original): Sepia
// checked in the effect list keeps the fields as the source stores them (coded interlaced, top
// first, at the stored size and pixel shape and about the source's bits), every field's moment
// in its place; 0.50 typed into the speed field makes each field's moment a picture of its own,
// shown once, in order, none lost.
struct KeptFieldsCase {
    const char* name;
    bool sepia;
    const char* speed;  // typed into the speed field; null: left as it is
};

// Applied to the camcorder's pictures as a player reads them: it states no matrix, and its HD
// pictures are BT.709 (the reference names it where the command line would take BT.601).
constexpr const char* kSepiaLook = "colorchannelmixer=.393:.769:.189:0:.349:.686:.168:0:.272:.534:.131";

// The stream's field as ffprobe states it, once (a transport stream's program lists it again).
std::string videoField(const std::string& path, const char* field) {
    const std::string stated = kt::streamField(path, "v", field);
    return stated.substr(0, stated.find('\n'));
}

class EditorKeptFieldsJourney : public ::testing::TestWithParam<KeptFieldsCase> {};

TEST_P(EditorKeptFieldsJourney, EveryFieldsMomentKeptInItsPlace) {
    const KeptFieldsCase& c = GetParam();
    const kt::MatrixRow& row = kt::matrixRow("avchd_h264_1080i");
    kt::TempDir dir;
    const std::string source = kt::matrixFileIn(dir, row.name);
    kt::EditorJourney journey(EditVideoWindowController::kToolEffect, source);
    kestrel::editor::KxfxView* panel = journey.controller()->exportAttachment()->effectPanel();
    ASSERT_NE(panel, nullptr);
    if (c.sepia) {
        int sepia = -1;
        for (int i = 0; i < panel->effectTypes().size(); ++i)
            if (panel->effectTypes()[i].name == QStringLiteral("EffectSepia")) sepia = i;
        ASSERT_GE(sepia, 0);
        QWidget* item = panel->effectItems()[sepia];
        panel->filterScrollView->ensureWidgetVisible(item);
        kt::clickAt(item, QPoint(17, item->height() / 2));  // the row's check box
        ASSERT_TRUE(panel->effectTypes()[sepia].isCheck);
    }
    if (c.speed) {
        ASSERT_TRUE(kt::waitUntil([&] { return panel->speedValueLabel->isEnabled(); }, 5000));
        kt::typeInto(panel->speedValueLabel, QString::fromLatin1(c.speed), kt::Commit::Tab);
    }
    ASSERT_TRUE(journey.clickProfile(QStringLiteral("Keep Original")));
    const std::string out = journey.exportWithButton(dir);
    ASSERT_FALSE(out.empty()) << journey.alerts().join("; ").toStdString();
    EXPECT_TRUE(journey.alerts().isEmpty()) << journey.alerts().join("; ").toStdString();

    EXPECT_TRUE(kt::decodesCleanly(out));
    for (const char* field : {"codec_name", "width", "height", "sample_aspect_ratio"})
        EXPECT_EQ(videoField(out, field), videoField(source, field)) << field;
    const int fields = 2 * row.frames;
    if (!c.speed) {
        EXPECT_EQ(videoField(out, "field_order"), "tt");
        EXPECT_EQ(videoField(out, "r_frame_rate"), "25/1");
        const kt::FrameMapping mapped = kt::mapFrames(kt::fieldsAsShown(out), kt::fieldsOf(source, std::string("setparams=colorspace=bt709,") + kSepiaLook));
        ASSERT_TRUE(kt::fieldsAreMomentsOfTheirOwn(mapped));
        EXPECT_TRUE(kt::showsFieldsInOrder(mapped, fields, true));
        EXPECT_GE(kt::videoBitRate(out, row.fps), 0.8 * kt::videoBitRate(source, row.fps));
    } else {
        EXPECT_EQ(videoField(out, "field_order"), "progressive");
        EXPECT_EQ(videoField(out, "r_frame_rate"), "25/1");
        EXPECT_TRUE(kt::showsFieldsInOrder(kt::mapFrames(out, kt::fieldsOf(source)), fields, true));
    }
    const double length_s = row.duration_s / (c.speed ? std::atof(c.speed) : 1.0);
    const kt::SoundLevels sound = kt::soundLevels(out);
    EXPECT_TRUE(kt::soundThroughout(sound, 0.1, length_s - 0.1)) << sound.describe();
}

const KeptFieldsCase kKeptFieldsCases[] = {{"sepia", true, nullptr}, {"half_speed", false, "0.50"}};
INSTANTIATE_TEST_SUITE_P(Edits, EditorKeptFieldsJourney, ::testing::ValuesIn(kKeptFieldsCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
