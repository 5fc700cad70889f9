/*
 * Drives the GIF window and its export dialog without a person. The fixture installs process-wide
 * hooks before a test opens its window, so messages and alerts land in its lists and the dialog
 * starts itself. Waiting for an export then only needs a click and a running event loop, and the
 * hooks are removed after each test.
 */
#include "tests/tools_gif/gif_window_helpers.h"

#include <QApplication>
#include <QDir>
#include <QTest>

#include "export/ui/export_session.h"
#include "export/ui/start_export_window_controller.h"
#include "platform/user_defaults.h"
#include "tests/support/media_fixtures.h"
#include "tests/support/user_input.h"
#include "widgets/dialogs/open_panel.h"
#include "widgets/zor_button.h"

namespace kestrel::test {

using ::gif::GIFViewController;

std::string makeGifClip(const TempDir& dir, const std::string& name, double seconds, int w, int h) {
    std::string path = dir.file(name);
    FixtureSpec spec;
    spec.duration_s = seconds;
    spec.width = w;
    spec.height = h;
    spec.frame_rate = "25";
    makeMedia(path, spec);
    return path;
}

std::unique_ptr<GIFViewController> openGifWindow(const std::string& video, qint64 tab) {
    auto view = std::make_unique<GIFViewController>();
    view->setVideoPath(QString::fromStdString(video));
    view->setTabState(tab);
    view->resize(1200, 700);
    view->show();
    activate(view.get());
    QApplication::processEvents();
    return view;
}

void GifExportTest::SetUp() {
    out_ = QString::fromStdString(dir_.path()) + "/out";
    QDir().mkpath(out_);
    platform::UserDefaults::standard().setString("kOutputDir", out_);
    exportkit::ExportSession::setFailureAlert([this](QWidget*, const QString& text) { alerts_.append(text); });
    GIFViewController::setMessagePresenter([this](const QString& text) { messages_.append(text); });
    // The runner returns while the export may still be running, which leaves the waiting to
    // exportAndWait. It reads stopAtOnce_ when the dialog opens, so a test may set the flag after
    // SetUp.
    GIFViewController::setDialogRunner([this](exportkit::StartExportWindowController* dialog, QWidget*) {
        dialog->setStopConfirmer([](const QString&) { return true; });
        dialog->setRevealer([](const QString&) { return true; });
        dialog->show();
        dialog->setOutputPath(out_);
        QApplication::processEvents();
        click(dialog->startBtn);
        if (stopAtOnce_) click(dialog->startBtn);  // titled Stop now
    });
}

exportkit::StartExportWindowController* GifExportTest::exportAndWait(GIFViewController& view) {
    // The earlier dialog's pointer is kept because the view may still report it after the click;
    // only a different one counts as new.
    auto* before = view.exportDialog();
    if (before && before->isVisible()) closeWindow(before);
    click(view.exportBtn);
    EXPECT_TRUE(QTest::qWaitFor([&] { return view.exportDialog() && view.exportDialog() != before; }, 5000));
    auto* dialog = view.exportDialog();
    if (!dialog) return nullptr;
    // Both the dialog and the view must be idle. After two minutes the failure is recorded and the
    // dialog is still returned.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !dialog->exporting() && !view.exporting(); }, 120000));
    return dialog;
}

// The hooks capture this fixture, and a test's panel runner may capture its locals, so none may
// outlive the test.
void GifExportTest::TearDown() {
    GIFViewController::setDialogRunner({});
    GIFViewController::setMessagePresenter({});
    widgets::setOpenPanelRunner({});
    exportkit::ExportSession::setFailureAlert({});
    platform::UserDefaults::standard().removeObjectForKey("kOutputDir");
}

}  // namespace kestrel::test
