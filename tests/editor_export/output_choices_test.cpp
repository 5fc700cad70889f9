// Where the editor's outputs go and how they are made, driven through the window: the output-folder
// pop-up and its open button, snapshots written as the pictures their names say, and the export
// dialog's re-encode and graphics-processor boxes.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMenu>
#include <QPointer>
#include <QSet>
#include <QTest>
#include <QTimer>

#include "editor/window/edit_video_window_controller.h"
#include "editor/export/editor_export_attachment.h"
#include "editor/window/editor_views.h"
#include "editor/export/output_folder_menu.h"
#include "export/ui/export_session.h"
#include "export/ui/export_window_controller.h"
#include "export/ui/reveal_in_file_manager.h"
#include "platform/user_defaults.h"
#include "services/language.h"
#include "session/export/hardware_encoding.h"
#include "tests/editor_export/editor_export_test_helpers.h"
#include "tests/support/ffprobe.h"
#include "tests/support/media_fixtures.h"
#include "tests/support/packet_hashes.h"
#include "tests/support/temp_dir.h"
#include "widgets/dialogs/open_panel.h"
#include "widgets/zor_button.h"

namespace kestrel::test {
namespace {

using kestrel::editor::OutputFolderMenu;

// Reads just as many bytes as the magic has. A file that cannot be opened, or is shorter than the
// magic, gives false, so callers need no separate check that it exists.
bool startsWith(const QString& path, const QByteArray& magic) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) && file.read(magic.size()) == magic;
}

// Drives one editor window and records what it asks of the outside world. The folder panel, the
// file manager and the failure alert are replaced through static hooks whose lambdas capture this
// fixture, so TearDown has to put them back before the fixture goes away.
struct OutputChoices : ::testing::Test {
    // Turns null by itself once the window is deleted, which lets TearDown run after a test that
    // closed its window and opened another.
    QPointer<EditVideoWindowController> window;
    QStringList alerts;
    QList<widgets::OpenPanelRequest> panels;
    QStringList opened;
    QString panelAnswer;

    void SetUp() override {
        // The chosen folder outlives a window in the user defaults, so a value left by an earlier
        // run would change where the pop-up starts. TearDown removes it again for the tests that
        // follow.
        platform::UserDefaults::standard().removeObjectForKey("kOutputDir");
        setEditorChoice({});  // Keep Original
        widgets::setOpenPanelRunner([this](const widgets::OpenPanelRequest& request) {
            panels << request;
            return panelAnswer.isEmpty() ? QStringList() : QStringList{panelAnswer};
        });
        exportkit::setFileManagerHandler([this](const QString& path) {
            opened << path;
            return true;
        });
        // Export failures go into the same list as the window's own alerts, so one check that the
        // list is empty covers both.
        exportkit::ExportSession::setFailureAlert([this](QWidget*, const QString& text) { alerts << text; });
    }
    void TearDown() override {
        // Waits for running jobs first, while the window and its export still exist to be asked.
        if (window && window->exportAttachment())
            waitUntil([this] { return window->exportAttachment()->exportRun()->pendingJobs() == 0; });
        if (window) window->closeAction();
        // Qt holds deleteLater back until control returns to the event loop, which does not happen
        // between tests, so such deletions are delivered by hand here, before the hooks are reset.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        widgets::setOpenPanelRunner({});
        exportkit::setFileManagerHandler({});
        exportkit::ExportSession::setFailureAlert(nullptr);
        exportkit::ExportWindowController::setHardwareEncodingProbe({});
        platform::UserDefaults::standard().removeObjectForKey("kOutputDir");
    }
    void open(int64_t tool) {
        window = new EditVideoWindowController(tool);
        window->setFilePath(QString::fromStdString(standardClip()));
        // Set before the window is shown, so an alert raised while the file loads is recorded too.
        window->setAlertPresenter([this](const QString& m) { alerts << m; });
        window->showWindow(QStringLiteral("Editor"));
        // A failure here returns from this helper only; the calling test carries on unless it
        // looks at HasFatalFailure().
        ASSERT_NE(window->fileData(), nullptr);
    }
    EditVideoWindowController::Views& v() { return window->views(); }
    static void click(QWidget* w) { QTest::mouseClick(w, Qt::LeftButton, {}, w->rect().center()); }
    static void typeInto(kestrel::widgets::RDTextField* field, const QString& text) {
        field->setText(text);
        // Qt's line edits send textEdited for a user's typing but not for setText, so the signal
        // is raised by hand to reach the handlers that typing would.
        Q_EMIT field->textEdited(text);
    }
    // An item picked in the pop-up's list.
    static void pick(OutputFolderMenu* menu, int index) {
        menu->setCurrentIndex(index);
        // As with typing, a Qt combo box sends activated for a user's choice and not for
        // setCurrentIndex.
        Q_EMIT menu->activated(index);
        QCoreApplication::processEvents();
    }
    // The export button, its dialog prepared by `inDialog`, then (with start) Start pressed and the
    // export waited for; the written file.
    QString exportThroughTheButton(const std::function<void(exportkit::ExportWindowController*)>& inDialog,
                                   bool start = true) {
        kestrel::editor::EditorExportAttachment* attachment = window->exportAttachment();
        bool finished = false;
        // Queued before the click because the button opens the dialog modally: the click does not
        // return until the dialog closes, so this runs inside the dialog's own event loop. The
        // locals captured by reference are still alive then.
        QTimer::singleShot(0, [&] {
            exportkit::ExportWindowController* dialog = attachment->exportRun()->exportProgressWindow();
            // Leaves finished false, so the expectation after the click reports the missing
            // dialog.
            if (!dialog) return;
            inDialog(dialog);
            if (!start) {
                finished = true;
                dialog->closeWindowAction();
                return;
            }
            click(dialog->startBtn);
            // Both conditions are needed: the dialog must have left its exporting state and the
            // run must have no job pending before the file is looked at.
            finished = waitUntil([&] { return !dialog->exporting() && attachment->exportRun()->pendingJobs() == 0; });
            // Closes the dialog even after a timeout; otherwise the click below would never
            // return.
            dialog->closeWindowAction();
        });
        click(v().startExportBtn);
        EXPECT_TRUE(finished);
        // An empty path means the export was not started or did not finish in time.
        return finished && start ? window->fileData()->exportPath : QString();
    }
};

TEST_F(OutputChoices, ChosenFolderTakesSnapshotsAndExportsAndIsRemembered) {
    TempDir out;
    // A subfolder with a known name, because the pop-up is expected to show the last part of the
    // path.
    panelAnswer = QString::fromStdString(out.path()) + "/mine";
    QDir().mkpath(panelAnswer);
    open(1);
    OutputFolderMenu* menu = v().outputPathPopUpBtn;
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(menu->currentIndex(), OutputFolderMenu::ProgramFolder);
    EXPECT_EQ(window->outputPath(), OutputFolderMenu::folderOf(OutputFolderMenu::ProgramFolder));

    // A cancelled panel changes nothing.
    const QString answer = panelAnswer;
    panelAnswer.clear();
    pick(menu, OutputFolderMenu::Other);
    ASSERT_EQ(panels.size(), 1);
    EXPECT_EQ(menu->currentIndex(), OutputFolderMenu::ProgramFolder);
    EXPECT_FALSE(platform::UserDefaults::standard().hasKey("kOutputDir"));

    panelAnswer = answer;
    pick(menu, OutputFolderMenu::Other);
    ASSERT_EQ(panels.size(), 2);
    EXPECT_EQ(panels.last().message, services::localized("Main_Sel_Dir_Hit"));
    EXPECT_TRUE(panels.last().chooseFolders);
    // Other is the entry that asks for a folder; once one is given, the pop-up must rest on Chosen
    // instead.
    EXPECT_EQ(menu->currentIndex(), OutputFolderMenu::Chosen);
    EXPECT_EQ(menu->currentText(), "mine");
    EXPECT_EQ(window->outputPath(), panelAnswer);
    EXPECT_EQ(platform::UserDefaults::standard().stringForKey("kOutputDir"), panelAnswer);

    // Snapshots land in the chosen folder, as the kind of picture their names say.
    click(v().b_cameraBtn);
    const QString png = window->lastSnapshotPath();
    QList<QAction*> kinds = v().coverStyleMenus->actions();
    ASSERT_EQ(kinds.size(), 3);
    // The kind is chosen from the format button's menu, as often as the user likes.
    const auto chooseKind = [&](QAction* kind) {
        // Armed before the click, since it acts on the next menu to open.
        const auto chosen = chooseInNextMenu(kind->text());
        click(v().b_picStyleBtn);
        EXPECT_TRUE(waitUntil([&] { return *chosen; }, 5000)) << kind->text().toStdString();
        EXPECT_TRUE(v().b_picStyleBtn->isVisible()) << "the format button stays for the next choice";
    };
    chooseKind(kinds[2]);  // bmp
    chooseKind(kinds[1]);  // jpg
    click(v().b_cameraBtn);
    const QString jpg = window->lastSnapshotPath();
    EXPECT_TRUE(alerts.isEmpty()) << alerts.join(", ").toStdString();
    // Name, leading bytes and probed codec are checked apart: PNG data saved under a .jpg name
    // would pass the first and fail the other two. FFmpeg calls JPEG pictures mjpeg.
    const struct {
        QString path;
        const char* suffix;
        QByteArray magic;
        const char* codec;
    } snapshots[] = {{png, ".png", QByteArray("\x89PNG", 4), "png"}, {jpg, ".jpg", QByteArray("\xFF\xD8\xFF", 3), "mjpeg"}};
    for (const auto& s : snapshots) {
        SCOPED_TRACE(s.suffix);
        EXPECT_EQ(QFileInfo(s.path).absolutePath(), panelAnswer);
        EXPECT_TRUE(s.path.endsWith(s.suffix)) << s.path.toStdString();
        EXPECT_TRUE(startsWith(s.path, s.magic));
        const ProbedMedia probed = ffprobe(s.path.toStdString());
        ASSERT_TRUE(probed.ok) << probed.error;
        EXPECT_EQ(probed.firstOf("video")->codec, s.codec);
    }

    // The open button shows that folder.
    click(v().outputOpenBtn);
    // Comparing the whole list also proves that one click asks the file manager once.
    EXPECT_EQ(opened, QStringList{panelAnswer});

    // The export dialog starts there, and the export is written there.
    typeInto(v().stopSecondsField, QStringLiteral("01"));
    typeInto(v().stopMioSecondsField, QStringLiteral("000"));
    QString shownInDialog;
    const QString written = exportThroughTheButton([&](exportkit::ExportWindowController* dialog) {
        // Only reads the path and sets nothing, so the export below can reach the folder only
        // through the window's own choice.
        shownInDialog = dialog->outputPathTextFiled->text();
    });
    EXPECT_EQ(shownInDialog, panelAnswer);
    EXPECT_EQ(QFileInfo(written).absolutePath(), panelAnswer);
    EXPECT_TRUE(ffprobe(written.toStdString()).ok);

    // The next window shows the remembered folder.
    window->closeAction();
    // The old window must be gone before open() points the fixture at a new one, so that the
    // folder can come only from the stored setting.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    open(1);
    EXPECT_EQ(v().outputPathPopUpBtn->currentIndex(), OutputFolderMenu::Chosen);
    EXPECT_EQ(v().outputPathPopUpBtn->currentText(), "mine");
    EXPECT_EQ(window->outputPath(), panelAnswer);
    pick(v().outputPathPopUpBtn, OutputFolderMenu::Desktop);
    EXPECT_EQ(window->outputPath(), OutputFolderMenu::folderOf(OutputFolderMenu::Desktop));
    EXPECT_EQ(platform::UserDefaults::standard().stringForKey("kOutputDir"), window->outputPath());
}

// Under Keep Original a cut that starts between key frames keeps the source's packets after the
// first key frame; with the re-encode box ticked no packet of the source is left.
TEST_F(OutputChoices, ReEncodeBoxLeavesNoSourcePacket) {
    const QSet<QString> source = videoPacketHashes(standardClip());
    // An empty set intersects nothing, so the re-encode case would pass without proving anything.
    ASSERT_FALSE(source.isEmpty());
    const struct {
        bool reencode;
        bool sharesPackets;
    } cases[] = {{false, true}, {true, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.reencode ? "re-encode" : "keep packets");
        TempDir out;
        open(1);
        // At 25 frames a second, 0.2 s is frame 5 and the next key frame is 12, at 0.48 s. From
        // there to the end at 1.6 s the packets can be copied unchanged.
        typeInto(v().startMioSecondsField, QStringLiteral("200"));  // frame 5; key frames every 12
        typeInto(v().stopSecondsField, QStringLiteral("01"));
        typeInto(v().stopMioSecondsField, QStringLiteral("600"));
        const QString written = exportThroughTheButton([&](exportkit::ExportWindowController* dialog) {
            dialog->setOutputPath(QString::fromStdString(out.path()));
            if (c.reencode) click(dialog->reEncodingBtn);
            // Checked in both cases, so the first also proves that the box starts unticked.
            EXPECT_EQ(dialog->reEncoding(), c.reencode);
        });
        EXPECT_TRUE(alerts.isEmpty()) << alerts.join(", ").toStdString();
        ASSERT_TRUE(QFileInfo::exists(written));
        const ProbedMedia probed = ffprobe(written.toStdString(), true);
        ASSERT_TRUE(probed.ok) << probed.error;
        ASSERT_NE(probed.firstOf("video"), nullptr);
        EXPECT_EQ(probed.firstOf("video")->codec, "h264");
        // 1.6 less 0.2 is 1.4 s, or 35 frames; the tolerance is one frame of 0.04 s, so 34 to 36
        // pass, with a little added for rounding.
        EXPECT_NEAR(probed.firstOf("video")->frames / 25.0, 1.4, 0.04 + 1e-6);  // the range, exactly
        const QSet<QString> output = videoPacketHashes(written.toStdString());
        EXPECT_EQ(output.intersects(source), c.sharesPackets);
        // Each round opens its own window and TearDown closes only the last one, so this one is
        // closed here.
        window->closeAction();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

// The graphics-processor box is open only where a hardware encoder really encodes here, and
// otherwise says why in every language.
TEST_F(OutputChoices, GraphicsProcessorBoxFollowsTheProbe) {
    // The dialog is given the same function the test asks, so both go by one answer; TearDown
    // takes it out again.
    exportkit::ExportWindowController::setHardwareEncodingProbe(session::hardwareEncodingAvailable);
    const bool available = session::hardwareEncodingAvailable();
    EXPECT_EQ(session::hardwareEncodingAvailable(), available);  // one answer per run
    open(1);
    bool checked = false;
    exportThroughTheButton([&](exportkit::ExportWindowController* dialog) {
        checked = true;
        EXPECT_EQ(dialog->enableGpuBtn->isEnabled(), available);
        // With a working encoder the enabled state is all there is to check, so the test holds on
        // machines with and without one.
        if (available) return;
        EXPECT_EQ(dialog->enableGpuBtn->toolTip(), services::localized("EnableGpuUnavailableTip"));
        click(dialog->enableGpuBtn);
        EXPECT_FALSE(dialog->enableGpuBtn->selected());  // a disabled box cannot be ticked
    }, false);
    // Proves the expectations inside the dialog ran at all.
    EXPECT_TRUE(checked);
}

}  // namespace
}  // namespace kestrel::test
