// The batch cutter as a new user uses it: three generated files added through Add File, the
// first one's range marked by dragging the cut bar's handles, the second one's typed, the third
// moved up the list and set to remove its typed range, the output folder picked from the
// pop-up, Start pressed and the end alert closed. Each output must show exactly the source
// frames its range keeps (or, in remove mode, those around it) with sound throughout.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QMessageBox>
#include <QTimer>
#include <cmath>

#include "platform/user_defaults.h"
#include "services/language.h"
#include "tests/journeys/journey_helpers.h"
#include "tests/support/media_fixtures.h"
#include "tests/support/media_matrix.h"
#include "tests/support/media_oracle.h"
#include "tests/support/temp_dir.h"
#include "tests/support/user_input.h"
#include "tools/cutter/batch_cutter_window_controller.h"
#include "tools/cutter/cut_range_panel.h"
#include "tools/cutter/time_box.h"
#include "tools/shared/clip_list_cell.h"
#include "tools/shared/clip_list_view.h"
#include "tools/shared/output_folder_popup.h"
#include "widgets/dialogs/open_panel.h"
#include "widgets/rd_cut_progress_view.h"
#include "widgets/zor_button.h"

namespace kt = kestrel::test;
using kestrel::tools::cutter::BatchCutterWindowController;

namespace {

constexpr int kFps = 25;
constexpr double kLength_s = 6;

// Every alert is closed once it shows and its text kept.
class AlertCloser {
public:
    AlertCloser() {
        QObject::connect(&timer_, &QTimer::timeout, [this] {
            QWidget* modal = QApplication::activeModalWidget();
            if (!modal) return;
            if (auto* box = qobject_cast<QMessageBox*>(modal)) texts << box->text() + " " + box->informativeText();
            else texts << modal->metaObject()->className();
            modal->close();
        });
        timer_.start(50);
    }
    QStringList texts;

private:
    QTimer timer_;
};

void typeTime(kestrel::tools::cutter::TimeBox* box, int seconds, int millis) {
    const QString texts[4] = {"00", "00", QString::asprintf("%02d", seconds), QString::asprintf("%03d", millis)};
    for (int i = 0; i < 4; ++i) kt::typeInto(box->field(i), texts[i], kt::Commit::Tab);
}

void dragHandle(kestrel::widgets::RDCutProgressView* bar, kt::TrimPart part, double share) {
    const QPoint from = kt::trimGrip(bar, part);
    const QRect track = kt::drawnTrack(bar);
    kt::drag(bar, from, QPoint(track.left() + int(std::lround(share * track.width())), from.y()), 10);
}

}  // namespace

TEST(BatchCutterJourney, RangesDraggedTypedAndRemovedCutFrameForFrame) {
    auto& defaults = platform::UserDefaults::standard();
    for (const QString& key : defaults.allKeys()) defaults.removeObjectForKey(key);
    services::Language::setLanguage();
    kt::TempDir dir;
    QStringList sources;
    const char* pictures[] = {"testsrc2", "testsrc", "testsrc2"};
    const char* names[] = {"first.mp4", "second.mov", "third.mp4"};
    for (int i = 0; i < 3; ++i) {
        kt::FixtureSpec spec;
        spec.duration_s = kLength_s;
        spec.gop = kFps;
        spec.video_source = pictures[i];
        kt::makeMedia(dir.file(names[i]), spec);
        sources << QString::fromStdString(dir.file(names[i]));
    }
    const QString out = QString::fromStdString(dir.file("out"));
    QDir().mkpath(out);

    AlertCloser alerts;
    BatchCutterWindowController window;
    struct Closer {
        BatchCutterWindowController& w;
        ~Closer() { kt::closeWindow(&w); }
    } closeAtEnd{window};
    window.show();
    kt::activate(&window);
    kestrel::tools::shared::OutputFolderPopup::setFolderChooser([&](const QString&) { return out; });
    window.outputFolderPopup()->choose(kestrel::tools::shared::OutputFolderPopup::Other);
    kestrel::tools::shared::OutputFolderPopup::setFolderChooser({});
    ASSERT_EQ(window.outputPath(), out);

    kestrel::widgets::setOpenPanelRunner([&](const kestrel::widgets::OpenPanelRequest&) { return sources; });
    kt::click(window.addFileButton());
    kestrel::widgets::setOpenPanelRunner({});
    ASSERT_TRUE(kt::waitUntil([&] { return window.fileList().size() == 3; }, 30000)) << alerts.texts.join("; ").toStdString();
    auto* panel = window.rangePanel();
    auto* list = window.fileListTableView();
    const auto selectRow = [&](int row) {
        kestrel::tools::shared::ClipListCell* cell = list->cell(row);
        kt::clickAt(cell, QPoint(cell->width() / 2, cell->height() / 2));
        return kt::waitUntil([&] { return list->selectedRow() == row && panel->hasFile(); }, 10000);
    };

    // The first file: its handles dragged to about 1.5 s and 4.5 s.
    ASSERT_TRUE(selectRow(0));
    dragHandle(panel->cutBar(), kt::TrimPart::End, 0.75);
    dragHandle(panel->cutBar(), kt::TrimPart::Start, 0.25);
    EXPECT_NEAR(window.fileList()[0]->cutTimeRange_start / 1e6, 1.5, 0.2);
    EXPECT_NEAR(window.fileList()[0]->cutTimeRange_stop / 1e6, 4.5, 0.2);
    // The second file: 0.6 s to 2.2 s typed.
    ASSERT_TRUE(selectRow(1));
    typeTime(panel->startBox(), 0, 600);
    typeTime(panel->stopBox(), 2, 200);
    EXPECT_EQ(window.fileList()[1]->cutTimeRange_start, 600000);
    EXPECT_EQ(window.fileList()[1]->cutTimeRange_stop, 2200000);
    // The third file moved up one row, then 2 s to 4.4 s removed.
    ASSERT_TRUE(selectRow(2));
    kt::click(window.upButton());
    ASSERT_TRUE(kt::waitUntil([&] { return window.fileList()[1]->path == sources[2]; }, 5000));
    ASSERT_TRUE(selectRow(1));
    typeTime(panel->startBox(), 2, 0);
    typeTime(panel->stopBox(), 4, 400);
    kt::click(window.removeRangeButton());
    ASSERT_TRUE(window.fileList()[1]->isTrimFanxuan);
    EXPECT_FALSE(window.fileList()[2]->isTrimFanxuan);

    bool ended = false;
    QObject::connect(&window, &BatchCutterWindowController::runEnded, [&] { ended = true; });
    kt::click(window.startButton());
    ASSERT_TRUE(kt::waitUntil([&] { return ended; }, 300000));
    ASSERT_EQ(alerts.texts.size(), 1) << alerts.texts.join("; ").toStdString();

    struct Expected {
        int source;
        std::vector<kt::journey::ClipTimes> kept;
    };
    std::vector<Expected> expected;
    for (const auto& record : window.fileList()) {
        const int source = int(sources.indexOf(record->path));
        const double start = record->cutTimeRange_start / 1e6, stop = record->cutTimeRange_stop / 1e6;
        if (record->isTrimFanxuan) expected.push_back({source, {{0, start}, {stop, kLength_s}}});
        else expected.push_back({source, {{start, stop}}});
    }
    for (const Expected& e : expected) {
        const std::string file = (out + "/" + QString::fromLatin1(names[e.source])).toStdString();
        SCOPED_TRACE(file);
        ASSERT_TRUE(QFile::exists(QString::fromStdString(file)));
        EXPECT_TRUE(kt::decodesCleanly(file));
        EXPECT_TRUE(kt::journey::showsClipsInOrder(kt::mapFrames(file, sources[e.source].toStdString()), e.kept, kFps));
        double length = 0;
        for (const auto& k : e.kept) length += k.end_s - k.start_s;
        EXPECT_TRUE(kt::soundThroughout(kt::soundLevels(file), 0.05, length - 0.05));
    }
}

namespace {

// Every kind of source a user brings, added through Add File, 0.6 s to 1.4 s typed and set to
// be removed, Start pressed. The output shows the frames before and after the range as a
// player shows the source (upright, square pixels: the cut keeps the rotation tag and the
// pixel shape), declares the length it holds and sounds throughout.
class BatchCutterMatrixJourney : public ::testing::TestWithParam<std::string> {};

TEST_P(BatchCutterMatrixJourney, ARangeRemovedAsAPlayerShowsIt) {
    const kt::MatrixRow& row = kt::matrixRow(GetParam());
    auto& defaults = platform::UserDefaults::standard();
    for (const QString& key : defaults.allKeys()) defaults.removeObjectForKey(key);
    services::Language::setLanguage();
    kt::TempDir dir;
    const QString source = QString::fromStdString(kt::matrixFileIn(dir, row.name));
    const QString out = QString::fromStdString(dir.file("out"));
    QDir().mkpath(out);

    AlertCloser alerts;
    BatchCutterWindowController window;
    struct Closer {
        BatchCutterWindowController& w;
        ~Closer() { kt::closeWindow(&w); }
    } closeAtEnd{window};
    window.show();
    kt::activate(&window);
    kestrel::tools::shared::OutputFolderPopup::setFolderChooser([&](const QString&) { return out; });
    window.outputFolderPopup()->choose(kestrel::tools::shared::OutputFolderPopup::Other);
    kestrel::tools::shared::OutputFolderPopup::setFolderChooser({});
    ASSERT_EQ(window.outputPath(), out);
    kestrel::widgets::setOpenPanelRunner([&](const kestrel::widgets::OpenPanelRequest&) { return QStringList{source}; });
    kt::click(window.addFileButton());
    kestrel::widgets::setOpenPanelRunner({});
    ASSERT_TRUE(kt::waitUntil([&] { return window.fileList().size() == 1; }, 30000)) << alerts.texts.join("; ").toStdString();
    auto* panel = window.rangePanel();
    kestrel::tools::shared::ClipListCell* cell = window.fileListTableView()->cell(0);
    kt::clickAt(cell, QPoint(cell->width() / 2, cell->height() / 2));
    ASSERT_TRUE(kt::waitUntil([&] { return panel->hasFile(); }, 10000));
    typeTime(panel->startBox(), 0, 600);
    typeTime(panel->stopBox(), 1, 400);
    kt::click(window.removeRangeButton());
    ASSERT_TRUE(window.fileList()[0]->isTrimFanxuan);
    ASSERT_EQ(window.fileList()[0]->cutTimeRange_start, 600000);
    ASSERT_EQ(window.fileList()[0]->cutTimeRange_stop, 1400000);

    bool ended = false;
    QObject::connect(&window, &BatchCutterWindowController::runEnded, [&] { ended = true; });
    kt::click(window.startButton());
    ASSERT_TRUE(kt::waitUntil([&] { return ended; }, 300000));
    ASSERT_EQ(alerts.texts.size(), 1) << alerts.texts.join("; ").toStdString();

    const QStringList written = QDir(out).entryList(QDir::Files);
    ASSERT_EQ(written.size(), 1) << written.join(",").toStdString() << " " << alerts.texts.join("; ").toStdString();
    const std::string file = (out + "/" + written.first()).toStdString();
    const std::vector<kt::journey::ClipTimes> kept = {{0, 0.6}, {1.4, row.duration_s}};
    const double length = row.duration_s - 0.8;
    EXPECT_TRUE(kt::decodesCleanly(file));
    EXPECT_TRUE(kt::declaredLengthIsDecoded(file));
    const kt::SoundLevels sound = kt::soundLevels(file);
    EXPECT_TRUE(kt::soundThroughout(sound, 0.05, length - 0.05)) << sound.describe();
    EXPECT_NEAR(sound.durationS(), length, 0.1) << sound.describe();
    // The junction in 10 ms windows: a hole of a few tens of milliseconds hides in a 100 ms one.
    const kt::SoundLevels junction = kt::soundLevels(file, 0, 0.01);
    EXPECT_TRUE(kt::soundThroughout(junction, 0.5, 0.7)) << junction.describe();
    if (row.kind == kt::RowKind::video) {
        const std::string reference = kt::matrixReference(row.name);
        const kt::FrameMapping mapped = kt::mapFrames(file, reference);
        if (row.variable_rate) {
            EXPECT_TRUE(kt::journey::showsClipRuns(file, mapped, row, kept));
        } else {
            EXPECT_TRUE(kt::journey::showsRowClipsInOrder(mapped, kept, row));
        }
        // The shape: each run of the output against the reference frames it shows.
        struct Run {
            int start, end, first;
        };
        std::vector<Run> runs;
        int runStart = 0;
        for (int k = 1; k <= mapped.outputFrames(); ++k) {
            if (k < mapped.outputFrames() && mapped.frames[size_t(k)].nearest == mapped.frames[size_t(k - 1)].nearest + 1)
                continue;
            runs.push_back({runStart, k, std::max(0, mapped.frames[size_t(runStart)].nearest)});
            runStart = k;
        }
        // A variable-rate row's runs are its pictures one by one: the shape is judged on the first.
        if (row.variable_rate && runs.size() > 1) runs.resize(1);
        // Runs that follow each other in the reference are checked at once: the whole output
        // against the reference frames of every run, picked in one decode.
        bool ascending = !runs.empty();
        std::string picked;
        for (size_t r = 0; r < runs.size(); ++r) {
            if (r > 0 && runs[r].first < runs[r - 1].first + (runs[r - 1].end - runs[r - 1].start)) ascending = false;
            picked += (r ? "+" : "") + std::string("between(n\\,") + std::to_string(runs[r].first) + "\\," +
                      std::to_string(runs[r].first + runs[r].end - runs[r].start - 1) + ")";
        }
        if (ascending && !row.variable_rate) {
            kt::FrameSource shown(reference);
            shown.filter = "select=" + picked;
            EXPECT_TRUE(kt::keepsDisplayShape(file, shown));
        } else {
            for (const Run& run : runs)
                EXPECT_TRUE(kt::keepsDisplayShape(kt::framesOf(file, run.start, run.end),
                                                  kt::framesOf(reference, run.first, run.first + run.end - run.start)));
        }
    }
}

// Video rows (those of variable rate judged by which picture is on screen when), sound, and the
// rows kept for the cutters (the camera's MJPEG, MPEG-2 stating a small buffer). One of the two
// rotation tags: both are kept the same way.
std::vector<std::string> batchCutterRows() {
    std::vector<std::string> rows;
    for (const std::string& name : kt::matrixRowNames({kt::RowKind::video, kt::RowKind::sound}, "cutter"))
        if (name != "rotated_270") rows.push_back(name);
    return rows;
}

INSTANTIATE_TEST_SUITE_P(Rows, BatchCutterMatrixJourney, ::testing::ValuesIn(batchCutterRows()),
                         [](const auto& info) { return info.param; });

}  // namespace
