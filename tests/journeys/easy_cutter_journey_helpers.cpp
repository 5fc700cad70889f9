/*
 * Answers the easy cutter's modal export dialog from a timer, because the click that opens it does
 * not return until the dialog is done. A second, separate timer closes other modal windows and
 * keeps their text for the test to check. Both look at the same active modal widget, so the alert
 * timer has to leave export dialogs alone.
 */
#include "tests/journeys/easy_cutter_journey_helpers.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QMessageBox>
#include <QTimer>

#include "export/ui/export_window_controller.h"
#include "tests/support/user_input.h"
#include "tools/cutter/easy_cutter_windowcontroller.h"

namespace kestrel::test::journey {

UnexpectedAlerts::UnexpectedAlerts() {
    QObject::connect(&timer_, &QTimer::timeout, [this] {
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal || modal->inherits("exportkit::ExportDialogBase")) return;
        // A box without informative text still adds an empty entry, so the list is no longer
        // empty.
        if (auto* box = qobject_cast<QMessageBox*>(modal)) texts << box->informativeText();
        else texts << modal->metaObject()->className();
        modal->close();
    });
    timer_.start(50);
}

bool exportEasyClips(tools::cutter::EasyCutterWindowcontroller& window, const QString& out, bool merge, bool reencode) {
    using tools::cutter::EasyCutterWindowcontroller;
    bool ended = false;
    const QMetaObject::Connection endWatch =
        QObject::connect(&window, &EasyCutterWindowcontroller::exportEnded, [&] { ended = true; });
    bool answered = false;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        auto* dialog = qobject_cast<exportkit::ExportWindowController*>(QApplication::activeModalWidget());
        if (!dialog || answered) return;
        answered = true;
        // Stopped before the waits below, so that no later tick enters this handler while it is
        // still at work.
        poll.stop();
        dialog->setFolderChooser([&](const QString&) { return out; });
        click(dialog->selectOutputDirBtn);
        EXPECT_TRUE(waitUntil([&] { return dialog->outputPath() == out; }, 5000));
        // A click flips the choice, so it is made only on a difference: with merge true and the
        // box already selected, nothing is clicked.
        if (merge != dialog->mergeAllIntoOne->selected()) click(dialog->mergeAllIntoOne);
        if (reencode != dialog->reEncoding()) click(dialog->reEncodingBtn);
        EXPECT_EQ(dialog->reEncoding(), reencode);
        click(dialog->startBtn);
        EXPECT_TRUE(waitUntil([&] { return ended; }));
        dialog->closeWindowAction();
    });
    poll.start(20);
    click(window.exportButton());
    // The watcher writes to a local variable and the window outlives this call, so it has to go
    // before the return.
    QObject::disconnect(endWatch);
    return answered && ended;
}

}  // namespace kestrel::test::journey
