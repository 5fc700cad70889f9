// The GIF maker as a new user uses it, in its three modes: a clip's range stepped with the time
// groups' buttons and turned into a GIF; three photos added through Add Photos and turned into
// a GIF; a clip's first second turned into pictures. Export is pressed and the folder chosen in
// the dialog. Each output is judged by the oracle: the GIF's frames are the range's source
// frames in order, each photo frame shows its photo, and each picture decodes as a JPEG and
// shows the source at the time its name gives.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <algorithm>
#include <utility>
#include <QTest>
#include <cmath>
#include <map>

#include "export/ui/export_session.h"
#include "export/ui/start_export_window_controller.h"
#include "platform/user_defaults.h"
#include "services/language.h"
#include "tests/support/ffprobe.h"
#include "tests/support/oracle/field_check.h"
#include "tests/support/interlaced_media.h"
#include "tests/journeys/journey_helpers.h"
#include "tests/support/media_fixtures.h"
#include "tests/support/media_matrix.h"
#include "tests/support/media_oracle.h"
#include "tests/support/temp_dir.h"
#include "tests/support/user_input.h"
#include "tests/tools_gif/gif_window_helpers.h"
#include "tools/gif/gif_view_controller.h"
#include "tools/shared/time_field_group.h"
#include "widgets/dialogs/open_panel.h"
#include "widgets/rd_text_field.h"
#include "widgets/zor_button.h"

namespace kt = kestrel::test;
using gif::GIFViewController;

namespace gif_journey_test {

constexpr int kFps = 25;

// 4 s of a picture that changes every frame, with a tone, 320 x 240.
const std::string& walk() {
    static kt::TempDir dir;
    static const std::string path = [] {
        const std::string p = dir.file("walk.mp4");
        kt::FixtureSpec spec;
        spec.duration_s = 4;
        spec.frame_rate = "25";
        spec.gop = 25;
        kt::makeMedia(p, spec);
        return p;
    }();
    return path;
}

class GifJourney : public ::testing::Test {
protected:
    void SetUp() override {
        auto& defaults = platform::UserDefaults::standard();
        for (const QString& key : defaults.allKeys()) defaults.removeObjectForKey(key);
        services::Language::setLanguage();
        outFolder = QString::fromStdString(dir.file("out"));
        QDir().mkpath(outFolder);
        // The dialog as a person uses it: the folder button (answered by the folder panel), then Start.
        GIFViewController::setDialogRunner([this](exportkit::StartExportWindowController* dialog, QWidget*) {
            dialog->setRevealer([](const QString&) { return true; });
            dialog->show();
            dialog->setFolderChooser([this](const QString&) { return outFolder; });
            kt::click(dialog->selectOutputDirBtn);
            kt::click(dialog->startBtn);
        });
        exportkit::ExportSession::setFailureAlert([this](QWidget*, const QString& text) { messages << text; });
    }
    void TearDown() override {
        view.reset();
        GIFViewController::setDialogRunner({});
        kestrel::widgets::setOpenPanelRunner({});
        exportkit::ExportSession::setFailureAlert({});
    }

    void open(qint64 tab, const std::string& source = walk()) { view = kt::openGifWindow(source, tab); }

    // Export pressed; what it wrote into the chosen folder.
    QStringList exportAndList() {
        EXPECT_TRUE(view->exportBtn->isEnabled());
        kt::click(view->exportBtn);
        EXPECT_TRUE(kt::waitUntil([&] { return view->exportDialog() != nullptr; }, 5000));
        EXPECT_TRUE(kt::waitUntil([&] { return !view->exporting() && !view->exportDialog()->exporting(); }, 300000));
        EXPECT_TRUE(messages.isEmpty()) << messages.join("|").toStdString();
        return QDir(outFolder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
    }

    // The range's start seconds stepped up once (1 s), the end's seconds stepped down once (3 s).
    void stepRangeToOneToThreeSeconds() {
        kt::click(view->startTextBgView->fields[2]);
        kt::click(view->startTimeUpBtn);
        kt::click(view->endTextBgView->fields[2]);
        kt::click(view->stopTimeDownBtn);
        ASSERT_EQ(view->startUs(), 1000000);
        ASSERT_EQ(view->endUs(), 3000000);
    }

    kt::TempDir dir;
    QString outFolder;
    QStringList messages;
    std::unique_ptr<GIFViewController> view;
};

TEST_F(GifJourney, AClipsRangeBecomesAGifOfItsFramesInOrder) {
    open(0);
    ASSERT_EQ(view->mode(), GIFViewController::Mode::VideoToGif);
    stepRangeToOneToThreeSeconds();
    kt::typeInto(view->outputFrameRateField, QStringLiteral("10"), kt::Commit::Tab);
    const QStringList written = exportAndList();
    ASSERT_EQ(written.size(), 1) << written.join(",").toStdString();
    const std::string gif = QDir(outFolder).filePath(written.first()).toStdString();
    EXPECT_TRUE(kt::decodesCleanly(gif));
    const kt::ProbedMedia probed = kt::ffprobe(gif, true);
    ASSERT_NE(probed.firstOf("video"), nullptr);
    EXPECT_EQ(probed.firstOf("video")->codec, "gif");
    EXPECT_EQ(probed.firstOf("video")->width, view->gifSize().width);
    EXPECT_EQ(probed.firstOf("video")->height, view->gifSize().height);
    // 2 s at 10 frames a second: 20 frames, each the source frame at its time (one in 2.5).
    const kt::FrameMapping mapped = kt::mapFrames(gif, walk());
    ASSERT_EQ(mapped.outputFrames(), 20) << mapped.describe();
    for (int k = 0; k < 20; ++k) {
        const double wanted = (1.0 + k / 10.0) * kFps;
        EXPECT_NEAR(mapped.frames[size_t(k)].source_frame, wanted, 1.01) << "GIF frame " << k << ": " << mapped.describe();
    }
}

TEST_F(GifJourney, ThreePhotosBecomeAGifOfOneFrameEach) {
    open(1);
    ASSERT_EQ(view->mode(), GIFViewController::Mode::PhotosToGif);
    QStringList photos;
    const char* patterns[] = {"testsrc2", "smptebars", "rgbtestsrc"};
    for (int i = 0; i < 3; ++i) {
        photos << QString::fromStdString(dir.file("photo" + std::to_string(i) + ".png"));
        kt::makePicture(photos.last().toStdString(), 320, 240, patterns[i]);
    }
    kestrel::widgets::setOpenPanelRunner([&](const kestrel::widgets::OpenPanelRequest&) { return photos; });
    kt::click(view->addPhotosBtn);
    ASSERT_TRUE(kt::waitUntil([&] { return view->photos().size() == 3; }, 5000));
    kt::typeInto(view->photostoGif_FrameRateField, QStringLiteral("2"), kt::Commit::Tab);
    const QStringList written = exportAndList();
    ASSERT_EQ(written.size(), 1) << written.join(",").toStdString();
    const std::string gif = QDir(outFolder).filePath(written.first()).toStdString();
    EXPECT_TRUE(kt::decodesCleanly(gif));
    // A GIF holds 256 colours, so the figures are those of a good palette, not of a copy; each
    // frame must also be nearer its own photo than the photos beside it.
    kt::CompareOptions palette;
    palette.min_psnr_db = 20;
    palette.min_ssim = 0.8;
    palette.scale_reference = true;
    for (int k = 0; k < 3; ++k) {
        const kt::FrameSource frame = kt::framesOf(gif, k, k + 1);
        EXPECT_TRUE(kt::framesMatch(frame, kt::FrameSource(photos[k].toStdString()), palette)) << "photo " << k;
        const kt::FrameComparison other =
            kt::compareFrames(frame, kt::FrameSource(photos[(k + 1) % 3].toStdString()), palette);
        EXPECT_FALSE(other.ok()) << "frame " << k << " also passes for photo " << (k + 1) % 3;
    }
    EXPECT_EQ(kt::ffprobe(gif, true).firstOf("video")->frames, 3);
}

TEST_F(GifJourney, AClipsFirstSecondBecomesPicturesNamedByTheirTime) {
    open(-1);
    ASSERT_EQ(view->mode(), GIFViewController::Mode::VideoToPictures);
    kt::click(view->endTextBgView->fields[2]);
    kt::click(view->stopTimeDownBtn);
    kt::click(view->stopTimeDownBtn);
    kt::click(view->stopTimeDownBtn);
    ASSERT_EQ(view->endUs(), 1000000);
    kt::typeInto(view->outputFrameRateField, QStringLiteral("5"), kt::Commit::Tab);
    const QStringList written = exportAndList();
    ASSERT_EQ(written.size(), 1) << written.join(",").toStdString();  // one folder, no work folder left
    const QDir folder(QDir(outFolder).filePath(written.first()));
    const QStringList pictures = folder.entryList(QDir::Files, QDir::Name);
    ASSERT_EQ(pictures.size(), 6) << pictures.join(",").toStdString();  // 0, 200 … 1000 ms
    // Every picture mapped against one decode of the source.
    std::vector<kt::FrameSource> files;
    for (const QString& name : pictures) files.emplace_back(folder.filePath(name).toStdString());
    const std::vector<kt::FrameMapping> mappings = kt::mapPieces(files, walk());
    for (int i = 0; i < pictures.size(); ++i) {
        const QString& name = pictures[i];
        const std::string& path = files[size_t(i)].path;
        SCOPED_TRACE(path);
        // It decodes as its extension says.
        ASSERT_TRUE(name.endsWith(QStringLiteral(".jpg")));
        EXPECT_TRUE(kt::decodesCleanly(path));
        const kt::ProbedMedia probed = kt::ffprobe(path);
        ASSERT_NE(probed.firstOf("video"), nullptr);
        EXPECT_EQ(probed.firstOf("video")->codec, "mjpeg");
        // It shows the source at the time its name gives.
        bool isNumber = false;
        const int ms = name.chopped(4).toInt(&isNumber);
        ASSERT_TRUE(isNumber);
        const kt::FrameMapping& mapped = mappings[size_t(i)];
        // The mapping's decode ran ffmpeg at its error level: a complaint is its error.
        EXPECT_TRUE(mapped.error.empty()) << mapped.error;
        ASSERT_EQ(mapped.outputFrames(), 1);
        EXPECT_NEAR(mapped.frames[0].source_frame, ms * kFps / 1000.0, 1.01) << mapped.describe();
    }
}

// Every kind of video a user brings: its range from 1 s (the start's seconds stepped up once)
// to its end turned into a GIF of 10 frames a second. Each GIF frame is the reference frame at
// its time, upright (found among what a player shows of the source), and the GIF shows the
// source's shape (square pixels, turned as the rotation tag says).
class GifMatrixJourney : public GifJourney, public ::testing::WithParamInterface<std::string> {};

// Rows a mend elsewhere is waiting for, each with the reason.
const std::map<std::string, std::string> kGifRowsWaiting = {};

TEST_P(GifMatrixJourney, FromOneSecondToTheEndAsAPlayerShowsIt) {
    const auto waiting = kGifRowsWaiting.find(GetParam());
    if (waiting != kGifRowsWaiting.end()) GTEST_SKIP() << waiting->second;
    const kt::MatrixRow& row = kt::matrixRow(GetParam());
    open(0, kt::matrixFileIn(dir, row.name));
    ASSERT_EQ(view->mode(), GIFViewController::Mode::VideoToGif);
    kt::click(view->startTextBgView->fields[2]);
    kt::click(view->startTimeUpBtn);
    ASSERT_EQ(view->startUs(), 1000000);
    kt::typeInto(view->outputFrameRateField, QStringLiteral("10"), kt::Commit::Tab);
    const QStringList written = exportAndList();
    ASSERT_EQ(written.size(), 1) << written.join(",").toStdString();
    const std::string gif = QDir(outFolder).filePath(written.first()).toStdString();
    EXPECT_TRUE(kt::decodesCleanly(gif));
    const kt::DisplayedShape shown = kt::displayedShape(gif);
    const double wantedRatio = double(row.display_width) / row.display_height;
    EXPECT_NEAR(shown.ratio(), wantedRatio, wantedRatio * 0.02) << shown.describe();
    // (length - 1 s) at 10 frames a second, each the reference frame at its time.
    const std::string reference = kt::matrixReference(row.name);
    const kt::FrameMapping mapped = kt::mapFrames(gif, reference);
    const int frames = int(std::lround((row.duration_s - 1) * 10));
    EXPECT_NEAR(mapped.outputFrames(), frames, 1) << mapped.describe();
    if (row.variable_rate) {
        // Every hold as long as in the source, within a GIF frame; nothing from past the end.
        const kt::DisplayRuns wanted = kt::journey::clipRuns(row, {{1.0, row.duration_s}});
        EXPECT_TRUE(kt::showsRuns(kt::shownRuns(gif, mapped), wanted, mapped, 0.1));
        return;
    }
    // Ticks from the range's start as it lies on the pictures (the FLV's start at 1 s lies 15 ms
    // into a picture, which so starts the range), each the picture on screen then.
    const std::string row_file = kt::matrixFile(row.name);
    const std::vector<double> times = kt::frameTimesOf(row_file);
    const double start_s = kt::placedEdgeS(times, 1.0, kt::nominalIntervalOf(row_file));
    for (int k = 0; k < mapped.outputFrames(); ++k) {
        const double tick_s = start_s + k / 10.0;
        const int wanted = int(std::upper_bound(times.begin(), times.end(), tick_s + 0.0005) - times.begin()) - 1;
        EXPECT_NEAR(mapped.frames[size_t(k)].source_frame, wanted, 1.01) << "GIF frame " << k << ": " << mapped.describe();
    }
}

// Video rows of other shapes, codings and timings (those of variable rate judged by which picture
// is on screen when); one of the two rotation tags, and one of the rows that differ only in their
// sound.
std::vector<std::string> gifRows() {
    std::vector<std::string> rows;
    for (const std::string& name : kt::matrixRowNames({kt::RowKind::video}))
        if (name != "rotated_270" && name != "two_audio_tracks")
            rows.push_back(name);
    return rows;
}

INSTANTIATE_TEST_SUITE_P(Rows, GifMatrixJourney, ::testing::ValuesIn(gifRows()),
                         [](const auto& info) { return info.param; });

// Every kind of photo a user brings (turned by EXIF, of odd size), added
// through Add Photos and made into a GIF: its frame shows the photo as a viewer shows it,
// upright and of its shape, within a good palette's figures.
class GifPhotoMatrixJourney : public GifJourney, public ::testing::WithParamInterface<std::string> {};

TEST_P(GifPhotoMatrixJourney, APhotoAsAViewerShowsIt) {
    const kt::MatrixRow& row = kt::matrixRow(GetParam());
    open(1);
    ASSERT_EQ(view->mode(), GIFViewController::Mode::PhotosToGif);
    const QStringList photos{QString::fromStdString(kt::matrixFileIn(dir, row.name))};
    kestrel::widgets::setOpenPanelRunner([&](const kestrel::widgets::OpenPanelRequest&) { return photos; });
    kt::click(view->addPhotosBtn);
    ASSERT_TRUE(kt::waitUntil([&] { return view->photos().size() == 1; }, 5000));
    const QStringList written = exportAndList();
    ASSERT_EQ(written.size(), 1) << written.join(",").toStdString();
    const std::string gif = QDir(outFolder).filePath(written.first()).toStdString();
    EXPECT_TRUE(kt::decodesCleanly(gif));
    kt::ShapeOptions palette;
    palette.ratio_tolerance = 0.02;
    palette.frames.min_psnr_db = 20;
    palette.frames.min_ssim = 0.8;
    EXPECT_TRUE(kt::keepsDisplayShape(kt::framesOf(gif, 0, 1), kt::matrixReference(row.name), palette));
}

// Photos turned by EXIF and of odd size. The PNG with transparency is left out: its reference
// keeps the colours under the transparent part, which no viewer shows, so it wants a
// comparison of the opaque middle alone.
std::vector<std::string> gifPhotoRows() {
    std::vector<std::string> rows;
    for (const std::string& name : kt::matrixRowNames({kt::RowKind::picture}))
        if (!kt::matrixRow(name).alpha) rows.push_back(name);
    return rows;
}

INSTANTIATE_TEST_SUITE_P(Rows, GifPhotoMatrixJourney, ::testing::ValuesIn(gifPhotoRows()),
                         [](const auto& info) { return info.param; });

// A video row of another shape or coding turned into pictures, five a second over the whole
// clip: each picture shows the reference frame at the time its name gives, upright and of the
// source's shape.
class PicturesMatrixJourney : public GifJourney, public ::testing::WithParamInterface<std::string> {};

// Rows a mend elsewhere is waiting for, each with the reason.
const std::map<std::string, std::string> kPicturesRowsWaiting = {};

TEST_P(PicturesMatrixJourney, EveryPictureAsAPlayerShowsItsTime) {
    const auto waiting = kPicturesRowsWaiting.find(GetParam());
    if (waiting != kPicturesRowsWaiting.end()) GTEST_SKIP() << waiting->second;
    const kt::MatrixRow& row = kt::matrixRow(GetParam());
    open(-1, kt::matrixFileIn(dir, row.name));
    ASSERT_EQ(view->mode(), GIFViewController::Mode::VideoToPictures);
    kt::typeInto(view->outputFrameRateField, QStringLiteral("5"), kt::Commit::Tab);
    const QStringList written = exportAndList();
    ASSERT_EQ(written.size(), 1) << written.join(",").toStdString();
    const QDir folder(QDir(outFolder).filePath(written.first()));
    const QStringList pictures = folder.entryList(QDir::Files, QDir::Name);
    EXPECT_NEAR(pictures.size(), row.duration_s * 5, 1) << pictures.join(",").toStdString();
    const std::string reference = kt::matrixReference(row.name);
    // Every picture mapped against one decode of the reference.
    std::vector<kt::FrameSource> files;
    for (const QString& name : pictures) files.emplace_back(folder.filePath(name).toStdString());
    const std::vector<kt::FrameMapping> mappings = kt::mapPieces(files, reference);
    // A variable-rate row: the pictures, each on screen from its time to the next one's, show
    // every hold as long as in the source, within a picture (a fifth of a second).
    // The names are the times in milliseconds: in the order of their numbers, not of their text.
    std::vector<std::pair<int, int>> timed;  // (ms, source picture)
    for (int i = 0; i < pictures.size(); ++i)
        timed.push_back({pictures[i].section('.', 0, 0).toInt(),
                         mappings[size_t(i)].frames.empty() ? -1 : mappings[size_t(i)].frames[0].source_frame});
    std::sort(timed.begin(), timed.end());
    kt::DisplayRuns shown;
    for (size_t i = 0; i < timed.size(); ++i) {
        const double from_s = timed[i].first / 1000.0;
        const double to_s = i + 1 < timed.size() ? timed[i + 1].first / 1000.0 : row.duration_s;
        const int picture = timed[i].second;
        if (!shown.runs.empty() && shown.runs.back().picture == picture && picture >= 0) shown.runs.back().to_s = to_s;
        else shown.runs.push_back({picture, from_s, to_s});
    }
    if (row.variable_rate) {
        const kt::DisplayRuns wanted = kt::journey::clipRuns(row, {{0, row.duration_s}});
        EXPECT_TRUE(kt::showsRuns(shown, wanted, mappings.front(), 0.2));
    }
    const int shapeEvery = std::max(5, int(pictures.size()) / 4);
    for (int i = 0; i < pictures.size(); ++i) {
        const QString& name = pictures[i];
        const std::string& path = files[size_t(i)].path;
        SCOPED_TRACE(path);
        bool isNumber = false;
        const int ms = name.section('.', 0, 0).toInt(&isNumber);
        ASSERT_TRUE(isNumber);
        const kt::FrameMapping& mapped = mappings[size_t(i)];
        // The mapping's decode ran ffmpeg at its error level: a complaint is its error.
        EXPECT_TRUE(mapped.error.empty()) << mapped.error;
        ASSERT_EQ(mapped.outputFrames(), 1);
        if (!row.variable_rate) {
            EXPECT_NEAR(mapped.frames[0].source_frame, ms * row.fps / 1000.0, 1.01) << mapped.describe();
        }
        // The shape of a few pictures over the clip: each is made the same way (finding a
        // picture decodes the reference from its start, so the long screen recording is not
        // judged every second).
        if (i % shapeEvery != 0) continue;
        EXPECT_TRUE(kt::decodesCleanly(path));
        const int shown = std::max(0, mapped.frames[0].nearest);
        EXPECT_TRUE(kt::keepsDisplayShape(path, kt::framesOf(reference, shown, shown + 1)));
    }
}

// The rows whose picture differs in shape: a rotation tag, pixels not square, interlaced
// MPEG-2 of 16:15 (the other codings are read as the GIF journey reads them); and a screen
// recording, whose pictures are held for seconds.
INSTANTIATE_TEST_SUITE_P(Rows, PicturesMatrixJourney,
                         ::testing::Values("rotated_90", "anamorphic_pal", "mpeg2_program_stream", "screen_recording"),
                         [](const auto& info) { return std::string(info.param); });

// ---- Interlaced sources -------------------------------------------------------------------

// A DVD (top field first) and an NTSC recording (bottom field first) whose two fields were taken
// a field's time apart while a bar sweeps across. A GIF frame or a picture cannot carry fields:
// each shows one moment, the bar's edges straight from line to line, the frame at its time.
class GifInterlacedJourney : public GifJourney, public ::testing::WithParamInterface<std::string> {};

TEST_P(GifInterlacedJourney, FromOneSecondToTheEndInWholePictures) {
    const kt::InterlacedClip& clip = kt::interlacedClip(GetParam());
    open(0, kt::interlacedClipIn(dir, clip.name));
    ASSERT_EQ(view->mode(), GIFViewController::Mode::VideoToGif);
    kt::click(view->startTextBgView->fields[2]);
    kt::click(view->startTimeUpBtn);
    ASSERT_EQ(view->startUs(), 1000000);
    kt::typeInto(view->outputFrameRateField, QStringLiteral("10"), kt::Commit::Tab);
    const QStringList written = exportAndList();
    ASSERT_EQ(written.size(), 1) << written.join(",").toStdString();
    const std::string gif = QDir(outFolder).filePath(written.first()).toStdString();
    EXPECT_TRUE(kt::decodesCleanly(gif));
    const kt::FieldCounts fields = kt::countFields(gif);
    EXPECT_TRUE(fields.mostlyWhole()) << fields.describe();
    const kt::CombCheck combs = kt::combsAcrossMovingEdge(gif);
    EXPECT_TRUE(combs.ok()) << combs.describe();
    // Each GIF frame the moment of the frame on screen at its tick, a tenth of a second apart.
    const kt::FrameMapping mapped = kt::mapFrames(gif, kt::interlacedClipMoments(clip.name));
    ASSERT_NEAR(mapped.outputFrames(), int(std::lround((clip.duration_s - 1) * 10)), 1) << mapped.describe();
    for (int k = 0; k < mapped.outputFrames(); ++k)
        EXPECT_NEAR(mapped.frames[size_t(k)].source_frame, (1.0 + k / 10.0) * clip.fps, 1.01)
            << "GIF frame " << k << ": " << mapped.describe();
}

INSTANTIATE_TEST_SUITE_P(Clips, GifInterlacedJourney, ::testing::ValuesIn(kt::interlacedClipNames()),
                         [](const auto& info) { return info.param; });

class PicturesInterlacedJourney : public GifJourney, public ::testing::WithParamInterface<std::string> {};

TEST_P(PicturesInterlacedJourney, EveryPictureIsOneMoment) {
    const kt::InterlacedClip& clip = kt::interlacedClip(GetParam());
    open(-1, kt::interlacedClipIn(dir, clip.name));
    ASSERT_EQ(view->mode(), GIFViewController::Mode::VideoToPictures);
    kt::typeInto(view->outputFrameRateField, QStringLiteral("5"), kt::Commit::Tab);
    const QStringList written = exportAndList();
    ASSERT_EQ(written.size(), 1) << written.join(",").toStdString();
    const QDir folder(QDir(outFolder).filePath(written.first()));
    const QStringList pictures = folder.entryList(QDir::Files, QDir::Name);
    EXPECT_NEAR(pictures.size(), clip.duration_s * 5, 1) << pictures.join(",").toStdString();
    std::vector<kt::FrameSource> files;
    for (const QString& name : pictures) files.emplace_back(folder.filePath(name).toStdString());
    const std::vector<kt::FrameMapping> mappings = kt::mapPieces(files, kt::interlacedClipMoments(clip.name));
    for (int i = 0; i < pictures.size(); ++i) {
        SCOPED_TRACE(files[size_t(i)].path);
        const kt::CombCheck combs = kt::combsAcrossMovingEdge(files[size_t(i)]);
        EXPECT_TRUE(combs.ok()) << combs.describe();
        const kt::FrameMapping& mapped = mappings[size_t(i)];
        ASSERT_EQ(mapped.outputFrames(), 1) << mapped.describe();
        const int ms = pictures[i].section('.', 0, 0).toInt();
        EXPECT_NEAR(mapped.frames[0].source_frame, ms * clip.fps / 1000.0, 1.01) << mapped.describe();
    }
}

INSTANTIATE_TEST_SUITE_P(Clips, PicturesInterlacedJourney, ::testing::ValuesIn(kt::interlacedClipNames()),
                         [](const auto& info) { return info.param; });

}  // namespace
