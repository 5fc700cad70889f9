// Face beauty and the 3D converter over the media matrix: a row opened in the window, the range
// 1 s to 2 s typed into its time fields (a picture has none), exported through the dialog, and
// the output judged against what a player shows of the row: the range's frames upright and of
// square pixels (a circle stays round), the length it declares, the sound; a picture upright,
// at the size a viewer shows it, its transparency kept.
#include "tests/journeys/journey_helpers.h"
#include "tests/journeys/single_clip_journey_helpers.h"
#include "tests/support/ffprobe.h"
#include "tests/support/oracle/field_check.h"
#include "tests/support/interlaced_media.h"
#include "tests/support/media_fixtures.h"
#include "tests/support/media_matrix.h"
#include "tests/support/media_oracle.h"
#include "tests/support/oracle/video_bit_rate.h"
#include "tests/support/temp_dir.h"
#include "tests/support/user_input.h"
#include "tools/beauty/beauty_window_controller.h"
#include "tools/converter3d/ui3d_converter_window_controller.h"
#include "tools/shared/clip_time_fields.h"

#include <QDir>
#include <QPushButton>
#include <QTest>
#include <cmath>
#include <gtest/gtest.h>
#include <map>
#include <tuple>

namespace kt = kestrel::test;
using kestrel::tools::shared::SingleClipFrame;

namespace {

constexpr double kStartS = 1.0, kEndS = 2.0;

// The range typed as a person types it: the end's seconds first (so the start stays before
// it), then the start's, each committed with Return.
void typeRange(SingleClipFrame& w) {
    kt::typeInto(w.endTime->fields[2], QStringLiteral("02"), kt::Commit::Return);
    kt::typeInto(w.endTime->fields[3], QStringLiteral("000"), kt::Commit::Return);
    kt::typeInto(w.startTime->fields[2], QStringLiteral("01"), kt::Commit::Return);
    ASSERT_EQ(w.startUs(), int64_t(kStartS * 1e6));
    ASSERT_EQ(w.endUs(), int64_t(kEndS * 1e6));
}

std::string exportRow(SingleClipFrame& w, const kt::TempDir& dir) {
    const std::string folder = dir.file("out");
    QDir().mkpath(QString::fromStdString(folder));
    return kt::journey::exportThroughDialog(w, folder);
}

// The first output frame's source frame in the reference, -1 when it shows none.
int firstShown(const kt::FrameMapping& mapped) {
    return mapped.frames.empty() ? -1 : mapped.frames.front().source_frame;
}

void expectFramesOfRange(const std::string& out, const kt::FrameSource& shown, const kt::MatrixRow& row, bool cut_out);

// A clip exported from 1 s to 2 s: the range's frames as a player shows them, its length, its
// sound. An interlaced row is shown one picture a field: its first fields' pictures and its
// second fields' pictures each show the range's frames once, in order.
void expectRangeAsShown(const std::string& out, const kt::FrameSource& shown, const kt::MatrixRow& row) {
    EXPECT_TRUE(kt::decodesCleanly(out));
    EXPECT_TRUE(kt::declaredLengthIsDecoded(out));
    if (row.audio_streams > 0) {
        const kt::SoundLevels levels = kt::soundLevels(out);
        EXPECT_TRUE(kt::soundThroughout(levels, 0.05, kEndS - kStartS - 0.05)) << levels.describe();
    }
    const bool cut_out = !shown.filter.empty();
    if (!row.interlaced) return expectFramesOfRange(out, shown, row, cut_out);
    for (const char* parity : {"0", "1"}) {
        SCOPED_TRACE(std::string("the pictures of the ") + (parity[0] == '0' ? "first" : "second") + " fields");
        kt::FrameSource fields = shown;
        fields.filter = (cut_out ? shown.filter + "," : std::string()) + "select='eq(mod(n\\,2)\\," + parity + ")'";
        expectFramesOfRange(out, fields, row, cut_out);
    }
}

// The range's frames, each once in order, in the shape a player shows them.
void expectFramesOfRange(const std::string& out, const kt::FrameSource& shown, const kt::MatrixRow& row, bool cut_out) {
    const std::string reference = kt::matrixReference(row.name);
    const kt::FrameMapping mapped = kt::mapFrames(shown, reference);
    // A variable-rate row's range: every picture on screen from when to when, within one of
    // the output's frames (the output's frames may repeat a held one), its sound in step with
    // it; the shape judged on the first picture.
    if (row.variable_rate) {
        EXPECT_TRUE(kt::journey::showsEveryClipPicture(out, mapped, row, {{kStartS, kEndS}}));
        if (row.audio_streams > 0) {
            const kt::SoundPieces located = kt::locateSoundPieces({out}, kt::matrixFile(row.name), 40);
            ASSERT_EQ(located.pieces.size(), 1u) << located.describe();
            EXPECT_NEAR(located.pieces[0].start_ms, kStartS * 1000, 40) << located.describe();
        }
    } else {
        EXPECT_TRUE(kt::journey::showsRowClipsInOrder(mapped, {{kStartS, kEndS}}, row));
    }
    const int first = firstShown(mapped);
    if (first < 0) return;
    const kt::FrameSource wanted =
        kt::framesOf(reference, first, first + (row.variable_rate ? 1 : mapped.outputFrames()));
    kt::FrameSource judged = row.variable_rate ? kt::framesOf(out, 0, 1) : shown;
    judged.filter = shown.filter;
    // A part cut out of the output (one view) is measured by its caller; its frames as the shape
    // check judges them, the reference scaled to it (its sides rounded to even).
    if (!cut_out) EXPECT_TRUE(kt::keepsDisplayShape(judged, wanted));
    else EXPECT_TRUE(kt::framesMatch(judged, wanted, kt::CompareOptions{25, 0.85, true}));
}

// ---- Face beauty --------------------------------------------------------------------------

// Rows a mend elsewhere is waiting for, each with the reason.
const std::map<std::string, std::string> kBeautyRowsWaiting = {};

// An AVCHD camcorder's 1080i, kept out of the tools' rows by its tag.
constexpr const char* kCamcorderRow = "avchd_h264_1080i";

// The pattern shows no face, so the window's retouch would leave it as it is: the export is
// judged against the row's reference unretouched.
class BeautyMatrixJourney : public ::testing::TestWithParam<std::string> {};

TEST_P(BeautyMatrixJourney, ARangeOrAPictureAsAPlayerShowsIt) {
    const auto waiting = kBeautyRowsWaiting.find(GetParam());
    if (waiting != kBeautyRowsWaiting.end()) GTEST_SKIP() << waiting->second;
    const kt::MatrixRow& row = kt::matrixRow(GetParam());
    kt::TempDir dir;
    beauty::BeautyWindowController w;
    w.setVideoPath(QString::fromStdString(kt::matrixFileIn(dir, row.name)));
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    QTRY_VERIFY_WITH_TIMEOUT(w.faceModelSettled(), 60000);
    if (row.kind == kt::RowKind::video) typeRange(w);
    if (HasFatalFailure()) return;
    const std::string out = exportRow(w, dir);
    ASSERT_FALSE(out.empty());
    EXPECT_TRUE(kt::closeWindow(&w));
    if (row.kind == kt::RowKind::video) {
        // A camcorder's recording keeps its look: at least 80 % of the bits a second it spends.
        if (row.name == kCamcorderRow) {
            const double source_bits = kt::videoBitRateOver(kt::matrixFile(row.name), row.frames, row.fps);
            const double written_bits = kt::videoBitRateOver(out, int(std::lround(2 * row.fps)), 2 * row.fps);
            EXPECT_GE(written_bits, 0.8 * source_bits) << written_bits << " bit/s of the source's " << source_bits;
        }
        return expectRangeAsShown(out, out, row);
    }

    // A picture: written upright without needing a tag, at the size a viewer shows it.
    EXPECT_TRUE(kt::decodesCleanly(out));
    const kt::ProbedMedia probed = kt::ffprobe(out);
    ASSERT_NE(probed.firstOf("video"), nullptr);
    EXPECT_EQ(probed.firstOf("video")->width, row.display_width);
    EXPECT_EQ(probed.firstOf("video")->height, row.display_height);
    kt::FrameSource shown(out), reference(kt::matrixReference(row.name));
    if (row.alpha) {
        // Transparent where the source is, and half so where it is half; the colours as a
        // viewer shows them over black (what lies under a fully transparent pixel shows nowhere).
        kt::FrameSource outAlpha = shown, refAlpha = reference;
        outAlpha.filter = refAlpha.filter = "format=rgba,alphaextract";
        EXPECT_TRUE(kt::framesMatch(outAlpha, refAlpha));
        shown.filter = reference.filter = "format=rgba,premultiply=inplace=1";
    }
    EXPECT_TRUE(kt::keepsDisplayShape(shown, reference));
}

// Every video row but one of the two rotation tags (both take the one turn of the shape; the
// variable rates judged by which picture is on screen when); the pictures but EXIF orientation 8
// (read and turned as 6 is); and the camcorder's 1080i H.264.
std::vector<std::string> beautyRows() {
    std::vector<std::string> rows;
    for (const std::string& name : kt::matrixRowNames({kt::RowKind::video, kt::RowKind::picture}, "beauty"))
        if (name != "rotated_270" && name != "jpeg_exif_8") rows.push_back(name);
    rows.push_back(kCamcorderRow);
    return rows;
}

INSTANTIATE_TEST_SUITE_P(Rows, BeautyMatrixJourney, ::testing::ValuesIn(beautyRows()),
                         [](const auto& info) { return info.param; });

// ---- 3D converter -------------------------------------------------------------------------

const std::map<std::string, std::string> kConverter3DRowsWaiting = {
};

// Left and right views side by side at full size, each of the row's shown shape; the left view
// is the row as a player shows it.
class Converter3DMatrixJourney : public ::testing::TestWithParam<std::string> {};

TEST_P(Converter3DMatrixJourney, SideBySideViewsOfARangeAsAPlayerShowsIt) {
    const auto waiting = kConverter3DRowsWaiting.find(GetParam());
    if (waiting != kConverter3DRowsWaiting.end()) GTEST_SKIP() << waiting->second;
    const kt::MatrixRow& row = kt::matrixRow(GetParam());
    kt::TempDir dir;
    converter3d::UI3DConverterWindowController w;
    w.setVideoPath(QString::fromStdString(kt::matrixFileIn(dir, row.name)));
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    kt::click(w.modeButtons[1]);
    ASSERT_TRUE(w.modeButtons[1]->isChecked());
    typeRange(w);
    if (HasFatalFailure()) return;
    const std::string out = exportRow(w, dir);
    ASSERT_FALSE(out.empty());
    EXPECT_TRUE(kt::closeWindow(&w));
    const kt::ProbedMedia probed = kt::ffprobe(out);
    ASSERT_NE(probed.firstOf("video"), nullptr);
    const kt::ProbedStream& video = *probed.firstOf("video");
    // Each view has the shape a player shows (sides rounded to even).
    EXPECT_NEAR(double(video.width) / 2 / video.height, double(row.display_width) / row.display_height, 0.01)
        << video.width << "x" << video.height << " for two views of " << row.display_width << "x" << row.display_height;
    EXPECT_EQ(video.rotation, 0);
    kt::FrameSource left(out);
    left.filter = "crop=iw/2:ih:0:0";
    expectRangeAsShown(out, left, row);
}

// The views share the single-clip export with face beauty, whose table runs the rows of
// containers: here the rows whose shape the views must keep (a turn, two pixel shapes) and the
// variable-rate MP4s and their copies into Matroska (which state their average as their rate),
// coded again at their own rate.
INSTANTIATE_TEST_SUITE_P(Rows, Converter3DMatrixJourney,
                         ::testing::Values("rotated_90", "anamorphic_pal", "mpeg2_program_stream", "vfr_hold",
                                           "screen_recording_mp4", "phone_vfr", "phone_vfr_mkv_copy",
                                           "screen_recording_mkv_copy"),
                         [](const auto& info) { return info.param; });

// ---- Interlaced sources -------------------------------------------------------------------

// A DVD (top field first), an NTSC recording (bottom field first) and a camcorder's 1080i H.264
// whose two fields were taken a field's time apart, a bar sweeping across. The export keeps the
// source's rate of moments: the range's pictures come out whole (idet finds them progressive,
// the bar's moving edges are straight from line to line), one a field, each the moment of its
// field, every field of the range once, in order, in the source's display shape.
// The part of the output that shows the first view, and the filter the moments then need.
struct JudgedView {
    std::string output_filter;
    std::string moments_filter;
    bool fields_of_whole_output = true;  // idet over the whole output (a view cut out otherwise)
};

void expectWholePicturesOfTheRange(const std::string& out, const kt::InterlacedClip& clip, const JudgedView& view) {
    EXPECT_TRUE(kt::decodesCleanly(out));
    EXPECT_TRUE(kt::declaredLengthIsDecoded(out));
    const kt::SoundLevels levels = kt::soundLevels(out);
    EXPECT_TRUE(kt::soundThroughout(levels, 0.05, kEndS - kStartS - 0.05)) << levels.describe();
    kt::FrameSource shown(out);
    shown.filter = view.output_filter;
    const kt::FieldCounts fields = kt::countFields(view.fields_of_whole_output ? kt::FrameSource(out) : shown);
    EXPECT_TRUE(fields.mostlyWhole()) << fields.describe();
    const kt::CombCheck combs = kt::combsAcrossMovingEdge(shown);
    EXPECT_TRUE(combs.ok()) << combs.describe();
    // The fields that start inside the range, each its own picture at its moment.
    const double field_rate = 2 * clip.fps;
    const int first = int(std::ceil(kStartS * field_rate - 0.01)), end = int(std::ceil(kEndS * field_rate - 0.01));
    kt::FrameSource moments = kt::framesOf(kt::interlacedClipFieldMoments(clip.name), first, end);
    moments.filter = view.moments_filter;
    EXPECT_TRUE(kt::framesMatch(shown, moments, kt::CompareOptions{32, 0.9, true}));
}

class BeautyInterlacedJourney : public ::testing::TestWithParam<std::string> {};

TEST_P(BeautyInterlacedJourney, ARangeOfWholePictures) {
    const kt::InterlacedClip& clip = kt::interlacedClip(GetParam());
    kt::TempDir dir;
    beauty::BeautyWindowController w;
    w.setVideoPath(QString::fromStdString(kt::interlacedClipIn(dir, clip.name)));
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    QTRY_VERIFY_WITH_TIMEOUT(w.faceModelSettled(), 60000);
    typeRange(w);
    if (HasFatalFailure()) return;
    const std::string out = exportRow(w, dir);
    ASSERT_FALSE(out.empty());
    EXPECT_TRUE(kt::closeWindow(&w));
    const kt::ProbedMedia probed = kt::ffprobe(out);
    ASSERT_NE(probed.firstOf("video"), nullptr);
    EXPECT_EQ(probed.firstOf("video")->width, clip.display_width);
    EXPECT_EQ(probed.firstOf("video")->height, clip.display_height);
    expectWholePicturesOfTheRange(out, clip, {});
}

std::vector<std::string> beautyInterlacedClips() {
    std::vector<std::string> names = kt::interlacedClipNames();
    names.push_back(kt::camcorderFieldClip().name);
    names.push_back(kt::hevcFieldClip().name);
    return names;
}

INSTANTIATE_TEST_SUITE_P(Clips, BeautyInterlacedJourney, ::testing::ValuesIn(beautyInterlacedClips()),
                         [](const auto& info) { return info.param; });

// Every 3D mode (button tag 1 to 6) over the DVD, two over the NTSC recording, one over the
// camcorder's 1080i: the first view (the red of red/cyan, the left or top one, every second
// frame of alternating frames) holds the range's whole pictures.
JudgedView firstViewOf(int mode) {
    switch (mode) {
        case 1: return {"format=gbrp,extractplanes=r", "format=gbrp,extractplanes=r"};
        case 2:
        case 3: return {"crop=iw/2:ih:0:0", "", false};
        case 4:
        case 5: return {"crop=iw:ih/2:0:0", "", false};
        default: return {"select='not(mod(n\\,2))'", "", false};
    }
}

class Converter3DInterlacedJourney : public ::testing::TestWithParam<std::tuple<std::string, int>> {};

TEST_P(Converter3DInterlacedJourney, TheFirstViewHoldsWholePictures) {
    const kt::InterlacedClip& clip = kt::interlacedClip(std::get<0>(GetParam()));
    const int mode = std::get<1>(GetParam());
    kt::TempDir dir;
    converter3d::UI3DConverterWindowController w;
    w.setVideoPath(QString::fromStdString(kt::interlacedClipIn(dir, clip.name)));
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    kt::click(w.modeButtons[size_t(mode - 1)]);
    ASSERT_EQ(w.modeInUse(), mode);
    typeRange(w);
    if (HasFatalFailure()) return;
    const std::string out = exportRow(w, dir);
    ASSERT_FALSE(out.empty());
    EXPECT_TRUE(kt::closeWindow(&w));
    expectWholePicturesOfTheRange(out, clip, firstViewOf(mode));
}

INSTANTIATE_TEST_SUITE_P(
    Modes, Converter3DInterlacedJourney,
    ::testing::Values(std::make_tuple("dvd_pal_top_first", 1), std::make_tuple("dvd_pal_top_first", 2),
                      std::make_tuple("dvd_pal_top_first", 3), std::make_tuple("dvd_pal_top_first", 4),
                      std::make_tuple("dvd_pal_top_first", 5), std::make_tuple("dvd_pal_top_first", 6),
                      std::make_tuple("ntsc_bottom_first", 2), std::make_tuple("ntsc_bottom_first", 5),
                      std::make_tuple("avchd_1080i_top_first", 3), std::make_tuple("hevc_mkv_top_first", 4)),
    [](const auto& info) { return std::get<0>(info.param) + "_mode_" + std::to_string(std::get<1>(info.param)); });

}  // namespace
