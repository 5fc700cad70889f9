// The splitter as a new user uses it, once per way of splitting: a clip opened, the mode
// chosen with its radio button and its value from its pop-up list, the stepper or the bar and
// the point button, Export pressed and the folder chosen in the dialog. Every piece must decode
// cleanly and carry sound, and the pieces together must show every source frame exactly once,
// in order.
#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>
#include <QAbstractItemView>
#include <QComboBox>
#include <QRegularExpression>
#include <cmath>
#include <map>

#include "export/ui/export_session.h"
#include "export/ui/export_window_controller.h"
#include "platform/user_defaults.h"
#include "services/language.h"
#include "tests/journeys/journey_helpers.h"
#include "tests/support/ffprobe.h"
#include "tests/support/held_pictures_media.h"
#include "tests/support/media_fixtures.h"
#include "tests/support/media_matrix.h"
#include "tests/support/media_oracle.h"
#include "tests/support/temp_dir.h"
#include "tests/support/user_input.h"
#include "tools/splitter/split_progress_view.h"
#include "tools/splitter/split_window_controller.h"
#include "widgets/rd_text_field.h"
#include "widgets/zor_button.h"

namespace kt = kestrel::test;
using kestrel::tools::splitter::SplitWindowController;

namespace {

// A source made once per process (through the fixture cache) and how many frames it holds.
struct SplitSource {
    std::string path;
    int frames = 0;
};

SplitSource makeSplitSource(const kt::TempDir& dir, double seconds, int width, int height, std::vector<std::string> extra = {}) {
    const std::string p = dir.file("holiday.mp4");
    kt::FixtureSpec spec;
    spec.duration_s = seconds;
    spec.width = width;
    spec.height = height;
    spec.gop = 50;  // key frames 2 s apart: most piece edges fall between them
    spec.extra_args = std::move(extra);
    kt::makeMedia(p, spec);
    return {p, int(std::lround(seconds * 25))};
}

// 20 s of a moving picture and a tone at 25 fps, small: splits by time and at points need its
// length, not its size, and every frame is judged.
const SplitSource& source() {
    static kt::TempDir dir;
    static const SplitSource made = makeSplitSource(dir, 20, 160, 120);
    return made;
}

// 12 s at up to 2 Mbit/s (about 2.8 MB): over two one-megabyte pieces of the size list's least.
const SplitSource& heavySource() {
    static kt::TempDir dir;
    static const SplitSource made = makeSplitSource(dir, 12, 320, 180, {"-b:v", "2M", "-maxrate", "2M", "-bufsize", "1M"});
    return made;
}

// Clicks the pop-up list open and clicks its item that starts with prefix.
void choose(QComboBox* popup, const QString& prefix) {
    int index = -1;
    for (int i = 0; i < popup->count() && index < 0; ++i)
        if (popup->itemText(i).startsWith(prefix)) index = i;
    ASSERT_GE(index, 0) << prefix.toStdString();
    kt::click(popup);
    QAbstractItemView* list = popup->view();
    ASSERT_TRUE(kt::waitUntil([&] { return list->isVisible(); }, 5000));
    kt::clickAt(list->viewport(), list->visualRect(popup->model()->index(index, 0)).center());
    ASSERT_TRUE(kt::waitUntil([&] { return !list->isVisible(); }, 5000));
}

// The splitter's window on a source, its export dialog answered with a folder of the test's own.
class SplitterWindow : public ::testing::Test {
protected:
    void openWindow(const std::string& file) {
        auto& defaults = platform::UserDefaults::standard();
        for (const QString& key : defaults.allKeys()) defaults.removeObjectForKey(key);
        services::Language::setLanguage();
        outFolder = QString::fromStdString(dir.file("out"));
        QDir().mkpath(outFolder);
        // The dialog as a person uses it: the folder button (answered by the folder panel),
        // then Start.
        SplitWindowController::setExportDialogPresenter([this](exportkit::ExportWindowController* dialog) {
            dialog->show();
            dialog->setFolderChooser([this](const QString&) { return outFolder; });
            kt::click(dialog->selectOutputDirBtn);
            kt::click(dialog->startBtn);
        });
        SplitWindowController::setMessagePresenter([this](const QString& text) { messages << text; });
        exportkit::ExportSession::setFailureAlert([this](QWidget*, const QString& text) { messages << text; });
        window = std::make_unique<SplitWindowController>();
        baseName = QFileInfo(QString::fromStdString(file)).completeBaseName();
        window->setFilePath(QString::fromStdString(file));
        window->show();
        kt::activate(window.get());
        ASSERT_NE(window->fileData(), nullptr);
    }
    void TearDown() override {
        if (window) kt::closeWindow(window.get());
        window.reset();
        SplitWindowController::setExportDialogPresenter(nullptr);
        SplitWindowController::setMessagePresenter(nullptr);
        exportkit::ExportSession::setFailureAlert(nullptr);
    }

    // Export pressed; the pieces written, in order.
    std::vector<std::string> exportPieces() {
        EXPECT_TRUE(window->startExportBtn->isEnabled());
        kt::click(window->startExportBtn);
        EXPECT_TRUE(kt::waitUntil([&] { return !window->exporting(); }, 300000));
        EXPECT_TRUE(messages.isEmpty()) << messages.join("|").toStdString();
        const QDir folder(window->outputPath());
        EXPECT_TRUE(folder.absolutePath().startsWith(outFolder));
        std::vector<std::string> pieces;
        const int count = int(folder.entryList(QDir::Files).size());
        for (int n = 1; n <= count; ++n) pieces.push_back(folder.filePath(QStringLiteral("%1-split%2.mp4").arg(baseName).arg(n)).toStdString());
        return pieces;
    }

    kt::TempDir dir;
    QString outFolder;
    QString baseName;
    QStringList messages;
    std::unique_ptr<SplitWindowController> window;
};

class SplitterJourney : public SplitterWindow {
protected:
    // Every piece decodes with its sound; together they show every frame of `from` once.
    static std::vector<int> judge(const std::vector<std::string>& pieces, const SplitSource& from) {
        std::vector<kt::FrameSource> sources;
        for (const std::string& piece : pieces) {
            EXPECT_TRUE(kt::decodesCleanly(piece));
            const kt::SoundLevels levels = kt::soundLevels(piece);
            // A size split may end in a piece of a few pictures: its sound is judged whole.
            const double margin_s = levels.durationS() < 0.3 ? 0.0 : 0.1;
            EXPECT_TRUE(kt::soundThroughout(levels, margin_s, levels.durationS() - margin_s)) << piece;
            sources.emplace_back(piece);
        }
        const std::vector<kt::FrameMapping> mapped = kt::mapPieces(sources, from.path);
        EXPECT_TRUE(kt::piecesShowSourceFramesOnce(mapped, 0, from.frames));
        std::vector<int> frames;
        for (const kt::FrameMapping& m : mapped) frames.push_back(m.outputFrames());
        return frames;
    }
};

TEST_F(SplitterJourney, ByTimeInFiveSecondPieces) {
    openWindow(source().path);
    kt::click(window->split_timeBtn);
    choose(window->split_timepopBtn, QStringLiteral("5 "));
    const std::vector<std::string> pieces = exportPieces();
    ASSERT_EQ(pieces.size(), 4u);
    EXPECT_EQ(judge(pieces, source()), (std::vector<int>{125, 125, 125, 125}));
}

// The size cap is the engine's: pieces of at most one megabyte, each starting where the last one
// ended, so that together they show every source frame once.
TEST_F(SplitterJourney, BySizeInOneMegabytePieces) {
    openWindow(heavySource().path);
    kt::click(window->split_sizeBtn);
    choose(window->split_sizepopBtn, QStringLiteral("1 "));
    const std::vector<std::string> pieces = exportPieces();
    const qint64 megabyte = 1024 * 1024;
    ASSERT_GE(QFileInfo(QString::fromStdString(heavySource().path)).size(), 2 * megabyte);
    ASSERT_GE(pieces.size(), 2u);
    for (const std::string& piece : pieces) EXPECT_LE(QFileInfo(QString::fromStdString(piece)).size(), megabyte * 105 / 100) << piece;
    const std::vector<int> frames = judge(pieces, heavySource());
    int total = 0;
    for (int f : frames) total += f;
    EXPECT_EQ(total, heavySource().frames);
}

TEST_F(SplitterJourney, IntoFourEqualPartsWithTheStepper) {
    openWindow(source().path);
    kt::click(window->averagestepperUpBtn);
    kt::click(window->averagestepperUpBtn);
    ASSERT_EQ(window->averageTextField->text(), QStringLiteral("4"));
    const std::vector<std::string> pieces = exportPieces();
    ASSERT_EQ(pieces.size(), 4u);
    EXPECT_EQ(judge(pieces, source()), (std::vector<int>{125, 125, 125, 125}));
}

TEST_F(SplitterJourney, AtPointsPlacedByHandOnTheBar) {
    openWindow(source().path);
    kt::click(window->split_manuallyBtn);
    auto* bar = window->playerSlider;
    QWidget* slider = bar->slider();
    // The knob moved along the bar, a point added at each of three places.
    for (double at : {0.3, 0.55, 0.8}) {
        kt::clickAt(slider, QPoint(int(bar->xForValue(float(at))) - slider->x(), slider->height() / 2));
        kt::click(window->splitItemBtn);
    }
    ASSERT_EQ(bar->count(), 3);
    const std::vector<std::string> pieces = exportPieces();
    ASSERT_EQ(pieces.size(), 4u);
    const std::vector<int> frames = judge(pieces, source());
    const QList<float> ends = bar->getTimeProgresses();
    for (size_t i = 0; i + 1 < frames.size(); ++i) {
        const double from = i == 0 ? 0.0 : ends[int(i) - 1];
        EXPECT_NEAR(frames[i], (ends[int(i)] - from) * source().frames, 1.5) << "piece " << i;
    }
}

// Every kind of source a user brings, split into two equal parts with the stepper as it
// opens. Pieces of a video together show every frame once as a player shows the source
// (upright, square pixels); pieces of a sound follow each other in the source without a gap or
// an overlap; every piece declares the length it holds.
class SplitterMatrixJourney : public SplitterWindow, public ::testing::WithParamInterface<std::string> {
protected:
    // The pieces written, in their numbers' order.
    std::vector<std::string> writtenPieces() {
        const QDir folder(window->outputPath());
        std::map<int, std::string> numbered;
        const QRegularExpression number(QStringLiteral("-split(\\d+)\\."));
        for (const QString& name : folder.entryList(QDir::Files)) {
            const QRegularExpressionMatch m = number.match(name);
            EXPECT_TRUE(m.hasMatch()) << name.toStdString();
            if (m.hasMatch()) numbered[m.captured(1).toInt()] = folder.filePath(name).toStdString();
        }
        std::vector<std::string> pieces;
        for (const auto& [n, path] : numbered) pieces.push_back(path);
        return pieces;
    }
};

// Rows a mend elsewhere is waiting for, each with the reason.
const std::map<std::string, std::string> kSplitterRowsWaiting = {};
// Variable-rate rows whose display runs wait for a mend elsewhere: until then they are judged
// each picture once.
const std::map<std::string, std::string> kSplitterRunsWaiting = {};

TEST_P(SplitterMatrixJourney, IntoTwoEqualPartsAsAPlayerShowsIt) {
    const auto waiting = kSplitterRowsWaiting.find(GetParam());
    if (waiting != kSplitterRowsWaiting.end()) GTEST_SKIP() << waiting->second;
    const kt::MatrixRow& row = kt::matrixRow(GetParam());
    openWindow(kt::matrixFileIn(dir, row.name));
    ASSERT_EQ(window->averageTextField->text(), QStringLiteral("2"));
    EXPECT_TRUE(window->startExportBtn->isEnabled());
    kt::click(window->startExportBtn);
    EXPECT_TRUE(kt::waitUntil([&] { return !window->exporting(); }, 300000));
    EXPECT_TRUE(messages.isEmpty()) << messages.join("|").toStdString();
    const std::vector<std::string> pieces = writtenPieces();
    ASSERT_EQ(pieces.size(), 2u);
    const std::string reference = kt::matrixReference(row.name);
    std::vector<kt::FrameSource> sources;
    for (const std::string& piece : pieces) {
        SCOPED_TRACE(piece);
        EXPECT_TRUE(kt::decodesCleanly(piece));
        EXPECT_TRUE(kt::declaredLengthIsDecoded(piece));
        const kt::SoundLevels levels = kt::soundLevels(piece);
        EXPECT_TRUE(kt::soundThroughout(levels, 0.1, levels.durationS() - 0.1)) << levels.describe();
        sources.emplace_back(piece);
    }
    if (row.kind == kt::RowKind::sound) {
        // Lossless pieces meet to the sample; an MP3's to within one of its frames' worth of
        // the decoder's own edge.
        const double tolerance_ms = row.extension == "mp3" ? 5 : 1;
        const kt::SoundPieces located = kt::locateSoundPieces(pieces, reference, tolerance_ms);
        EXPECT_TRUE(kt::piecesFollowEachOther(located));
        if (!located.pieces.empty()) {
            EXPECT_NEAR(located.pieces.front().start_ms, 0, tolerance_ms) << located.describe();
            EXPECT_NEAR(located.pieces.back().end_ms, located.source_ms, tolerance_ms) << located.describe();
        }
        return;
    }
    // Sound copied in blocks into a container that cannot say which samples to play (a program
    // stream, FLV): each block in one piece only. (MP4 says it with an edit list, which FFmpeg's
    // decoder follows at a piece's start but not at its end.)
    if (row.extension == "MOD" || row.extension == "flv") {
        const kt::SoundPieces located = kt::locateSoundPieces(pieces, reference, 5);
        EXPECT_TRUE(kt::piecesFollowEachOther(located));
    }
    const std::vector<kt::FrameMapping> mapped = kt::mapPieces(sources, reference);
    // A picture held across the cut is on screen in both pieces: variable-rate rows are judged
    // by display runs instead.
    const bool runsWait = kSplitterRunsWaiting.count(row.name) > 0;
    if (!row.variable_rate || runsWait) {
        EXPECT_TRUE(kt::piecesShowSourceFramesOnce(mapped, 0, row.frames));
    }
    if (row.variable_rate && !runsWait) {
        // Each piece shows what a player shows of its part of the source, from when to when:
        // a picture held across the point where the pieces meet is on screen in both.
        double start_s = 0;
        for (size_t i = 0; i < pieces.size() && i < mapped.size(); ++i) {
            SCOPED_TRACE(pieces[i]);
            const double end_s = i + 1 < pieces.size() ? start_s + kt::ffprobe(pieces[i]).duration_s : row.duration_s;
            // How long the last piece's last picture lasts is its packet's length as the
            // container stores it: judged from where it starts.
            const bool last = i + 1 == pieces.size();
            EXPECT_TRUE(kt::showsRuns(kt::shownRuns(pieces[i], mapped[i]), kt::journey::clipRuns(row, {{start_s, end_s}}),
                                      mapped[i], kt::journey::runTolerance(row), !last));
            start_s = end_s;
        }
    }
    int first = 0;
    for (size_t i = 0; i < pieces.size() && i < mapped.size(); ++i) {
        const int count = mapped[i].outputFrames();
        if (row.variable_rate) {
            // A picture held across a point is in both pieces: the shape is judged on each
            // piece's first picture against the source picture it shows.
            const int shown = count > 0 ? mapped[i].frames.front().source_frame : -1;
            if (shown >= 0) {
                EXPECT_TRUE(kt::keepsDisplayShape(kt::framesOf(pieces[i], 0, 1), kt::framesOf(reference, shown, shown + 1)));
            }
        } else {
            EXPECT_TRUE(kt::keepsDisplayShape(pieces[i], kt::framesOf(reference, first, first + count)));
        }
        first += count;
    }
}

// Video and sound: the splitter takes both.
INSTANTIATE_TEST_SUITE_P(Rows, SplitterMatrixJourney,
                         ::testing::ValuesIn(kt::matrixRowNames({kt::RowKind::video, kt::RowKind::sound}, "splitter")),
                         [](const auto& info) { return info.param; });

// Sources that hold pictures for seconds, split with the window's own controls: every piece
// shows from its first instant what a player shows over its part of the source, a picture held
// across a point in both pieces, and sounds throughout.
class SplitterHeldPicturesJourney : public SplitterWindow {
protected:
    // The pieces against the source: each piece's runs from the point before it to the point
    // after it, as the bar's points give them over the file's length.
    void judgeRuns(const std::string& source) {
        const std::vector<std::string> pieces = writtenPieces();
        QList<float> ends = window->playerSlider->getTimeProgresses();
        ASSERT_EQ(pieces.size(), size_t(ends.size()));
        const double length_s = kt::ffprobe(source).duration_s;
        const std::vector<double> times = kt::frameTimesOf(source);
        const double interval_s = kt::nominalIntervalOf(source);
        std::vector<kt::FrameSource> sources(pieces.begin(), pieces.end());
        const std::vector<kt::FrameMapping> mapped = kt::mapPieces(sources, source);
        double from_s = 0;
        for (size_t i = 0; i < pieces.size(); ++i) {
            SCOPED_TRACE(pieces[i]);
            EXPECT_TRUE(kt::decodesCleanly(pieces[i]));
            const bool last = i + 1 == pieces.size();
            const double to_s = last ? length_s : kt::placedEdgeS(times, ends[int(i)] * length_s, interval_s);
            // How long the last picture lasts is its packet's length as the container stores
            // it: judged from where it starts.
            EXPECT_TRUE(kt::showsRuns(kt::shownRuns(pieces[i], mapped[i]), kt::sourceRuns(times, length_s, from_s, to_s),
                                      mapped[i], 0.025, false));
            // Sound throughout, judged away from the edges' windows (a last piece of the
            // remainder may be shorter than both).
            const kt::SoundLevels sound = kt::soundLevels(pieces[i], 0, 0.01);
            if (to_s - from_s > 0.2) { EXPECT_TRUE(kt::soundThroughout(sound, 0.06, to_s - from_s - 0.06)) << sound.describe(); }
            from_s = to_s;
        }
    }
    std::vector<std::string> writtenPieces() {
        EXPECT_TRUE(window->startExportBtn->isEnabled());
        kt::click(window->startExportBtn);
        EXPECT_TRUE(kt::waitUntil([&] { return !window->exporting(); }, 300000));
        EXPECT_TRUE(messages.isEmpty()) << messages.join("|").toStdString();
        const QDir folder(window->outputPath());
        std::vector<std::string> pieces;
        const int count = int(folder.entryList(QDir::Files).size());
        for (int n = 1; n <= count; ++n)
            pieces.push_back(folder.filePath(QStringLiteral("%1-split%2.mkv").arg(baseName).arg(n)).toStdString());
        return pieces;
    }
};

// Eight pictures shown 0.5 to 4 s each, copied short of their last one as `ffmpeg -c copy -t
// 12.02` leaves them, into four equal parts with the stepper.
TEST_F(SplitterHeldPicturesJourney, ASlideShowIntoFourEqualParts) {
    const std::string copied = dir.file("slides.mkv");
    std::string printed;
    ASSERT_EQ(kt::runCommand("ffmpeg -hide_banner -v error -nostdin -y -i '" + kt::eightHeldPictures(dir) +
                                 "' -c copy -t 12.02 '" + copied + "'",
                             &printed),
              0)
        << printed;
    openWindow(copied);
    kt::click(window->averagestepperUpBtn);
    kt::click(window->averagestepperUpBtn);
    ASSERT_EQ(window->averageTextField->text(), QStringLiteral("4"));
    judgeRuns(copied);
}

// A screen recording (pictures held 3 to 5 s between bursts at 60 a second) in 5 s pieces.
TEST_F(SplitterHeldPicturesJourney, AScreenRecordingInFiveSecondPieces) {
    const std::string recording = kt::screenRecording(dir);
    openWindow(recording);
    kt::click(window->split_timeBtn);
    choose(window->split_timepopBtn, QStringLiteral("5 "));
    judgeRuns(recording);
}

}  // namespace
