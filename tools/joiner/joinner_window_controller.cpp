// The joiner's shell: start-up, the clip list's buttons, the empty-list view, the output folder
// and closing.
#include "tools/joiner/joinner_window_controller.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QTimer>

#include "editor/preview/shutter_sound.h"
#include "engine/player/DIVuverIzizud.h"
#include "platform/notification_center.h"
#include "services/folders.h"
#include "services/help_class.h"
#include "services/language.h"
#include "session/export/join/join_export_job.h"
#include "session/media/media_probe.h"
#include "tools/joiner/joiner_profile_targets.h"
#include "tools/joiner/joiner_time_fields.h"
#include "tools/shared/clip_list_view.h"
#include "tools/shared/media_input.h"
#include "tools/shared/output_folder_popup.h"
#include "widgets/ns_progress_view.h"
#include "widgets/zor_button.h"

namespace kestrel::tools::joiner {
// Keeps a clip list, its table view and the window's buttons in step. The list actions change
// fileList_, hand it to the table again, set the row where needed, reload, and finish with
// updateMoveButtons, which reads the row they left selected. fileListViewHidden switches the
// controls between the empty and the filled state, while enableEdit locks and unlocks them. A
// non-null job_ means a join is running, and removing, clearing and moving clips then do nothing.
JoinnerWindowController::JoinnerWindowController(QWidget* parent)
    : kestrel::widgets::ToolWindow(parent), shutterSound_(kestrel::editor::makeDeviceShutterSound()) {
    buildWindow();
}

JoinnerWindowController::~JoinnerWindowController() {
    // The observer's lambda captures this, so it has to be gone before the members it reaches.
    platform::NotificationCenter::defaultCenter().removeObserversOf(this);
    // A time field that loses the focus while the window goes would commit into a window that
    // is no more: the fields stop talking to it first.
    for (const auto* fields : {&startFields_, &stopFields_})
        for (kestrel::widgets::RDTextField* field : *fields) {
            field->setMouseDelegate(nullptr);
            disconnect(field, nullptr, this, nullptr);
        }
    // The child widgets are deleted by the QWidget base after this destructor has run, so they
    // must not keep a delegate pointing here.
    cutProgressView_->setDelegate(nullptr);
    volumeSlider_->setDelegate(nullptr);
    // Null when closeEvent has already released the player.
    if (rdPlayer_) rdPlayer_->stop();
    // A join still running is stopped by its job; its unfinished file goes with it.
    delete job_;
}

void JoinnerWindowController::setShutterSound(std::unique_ptr<kestrel::editor::ShutterSound> sound) {
    shutterSound_ = std::move(sound);
}

void JoinnerWindowController::windowDidLoad() {
    platform::NotificationCenter::defaultCenter().addObserver(
        platform::kChangeLanguageNotification, [this](const platform::Notification&) { changeLanguage(); }, this);
    // The notification only reports later changes, so the first texts are set by hand.
    changeLanguage();
    fileListViewHidden(true);
}

void JoinnerWindowController::closeEvent(QCloseEvent* event) {
    // Only asks the job to stop; job_ keeps its value and the object is deleted in the destructor.
    if (job_) job_->stop();
    removeTimer();
    if (rdPlayer_) {
        rdPlayer_->stop();
        // Taken out of the window's widget tree before the player goes, so Qt's parent-child
        // deletion no longer covers the view.
        if (QWidget* view = rdPlayer_->view()) view->setParent(nullptr);
        rdPlayer_.reset();
    }
    kestrel::widgets::ToolWindow::closeEvent(event);
}

// ---- Adding and the list buttons ----

void JoinnerWindowController::addFileAction() {
    const QStringList paths = kestrel::tools::shared::chooseMediaFiles(true);
    if (paths.isEmpty()) return;
    addFiles(paths);
}

QStringList JoinnerWindowController::addFiles(const QStringList& paths) {
    const kestrel::tools::shared::ProbedFiles probed = kestrel::tools::shared::probeMediaFiles(paths, true);
    const QList<kestrel::model::SimpleDataPtr>& added = probed.accepted;
    QStringList refused;
    for (const kestrel::tools::shared::RefusedFile& file : probed.refused) refused.append(file.name);
    // New clips take the chosen output values as their targets.
    applyChoiceToClips(formatBar_->choice(), formatBar_->chosenIsAudio(), added);
    // Read before the append, as afterwards it could not tell the first clips from later ones.
    const bool wasEmpty = fileList_.isEmpty();
    fileList_.append(added);
    // Comes before the early return, so a batch refused as a whole is still reported.
    if (!probed.refused.isEmpty()) showSimpleAlert(kestrel::tools::shared::refusedFilesMessage(probed.refused), kPlainAlert);
    // True only when the list was empty and nothing was accepted; the empty view then stays. With
    // clips already listed, a fully refused batch carries on below.
    if (fileList_.isEmpty()) return refused;
    // The first clips load the preview; more clips leave it on the clip it shows.
    fileListTableView_->showAddedRows(fileList_, wasEmpty);
    fileListViewHidden(false);
    selectTimeBtn_->setEnabled(true);
    unSelectTimeBtn_->setEnabled(true);
    updateMoveButtons();
    return refused;
}

void JoinnerWindowController::removeAction() {
    const qint64 row = fileListTableView_->selectedRow();
    // The row is -1 or past the end when no clip is selected, and removeAt needs a valid index.
    if (job_ || row < 0 || row >= fileList_.size()) return;
    // The clip about to go is the reference for the output format, so the format choices open
    // again. This has to be asked while the clip is still at that row.
    if (fileList_[row]->defaultFormat) setChoicesEnabled(true);
    fileList_.removeAt(row);
    fileListTableView_->setItems(fileList_);
    // The selection stays at the same place, now the next clip, or falls back to the new last one:
    // with three clips, removing row 2 gives min(2, 1) = 1. Removing the only clip gives min(0,
    // -1) = -1, no selection.
    fileListTableView_->setSelectedRow(std::min<qint64>(row, fileList_.size() - 1));
    // upAction and downAction leave reporting suppressed; here the selected clip really changes,
    // so it is switched back on before the reload.
    fileListTableView_->setSelectionReportSuppressed(false);
    fileListTableView_->reloadData();
    fileListViewHidden(fileList_.isEmpty());
    if (fileList_.isEmpty()) {
        setProgressShown(0);
        initPlayer();
    }
    updateMoveButtons();
}

void JoinnerWindowController::clearAction() {
    if (job_) return;
    // No need to look for a reference clip: whichever one it was leaves with the list.
    setChoicesEnabled(true);
    fileList_.clear();
    fileListTableView_->setItems(fileList_);
    fileListTableView_->reloadData();
    fileListViewHidden(true);
    cutProgressView_->setLowerValue(0.0f, 1.0f);
    cutProgressView_->setProgress(0);
    setProgressShown(0);
    initPlayer();
    updateMoveButtons();
}

void JoinnerWindowController::upAction() {
    const qint64 row = fileListTableView_->selectedRow();
    // Row 0 has nothing above it, so the first row allowed is 1.
    if (job_ || row < 1 || row >= fileList_.size()) return;
    fileList_.swapItemsAt(row, row - 1);
    fileListTableView_->setItems(fileList_);
    // The selection follows the moved clip: with A, B, C and row 2 selected, the order becomes A,
    // C, B and row 1 is selected.
    fileListTableView_->setSelectedRow(row - 1);
    fileListTableView_->setSelectionReportSuppressed(true);  // the preview keeps its clip
    fileListTableView_->reloadData();
    updateMoveButtons();
}

void JoinnerWindowController::downAction() {
    const qint64 row = fileListTableView_->selectedRow();
    // The last row cannot go down: with three clips, row 2 is refused because 2 >= 3 - 1.
    if (job_ || row < 0 || row >= fileList_.size() - 1) return;
    fileList_.swapItemsAt(row, row + 1);
    fileListTableView_->setItems(fileList_);
    fileListTableView_->setSelectedRow(row + 1);
    // The same clip stays selected at its new row, so the preview need not load it again.
    fileListTableView_->setSelectionReportSuppressed(true);
    fileListTableView_->reloadData();
    updateMoveButtons();
}

// Uses the same bounds as upAction and downAction, so a single clip leaves both buttons disabled.
// Call it after any change to the list, the selection or job_.
void JoinnerWindowController::updateMoveButtons() {
    const qint64 row = fileListTableView_->selectedRow();
    const bool editable = job_ == nullptr;
    upBtn_->setEnabled(editable && row >= 1 && row < fileList_.size());
    downBtn_->setEnabled(editable && row >= 0 && row < fileList_.size() - 1);
}

void JoinnerWindowController::fileListViewHidden(bool hidden) {
    noFileView_->setVisible(hidden);
    fileListTableView_->setVisible(!hidden);
    for (kestrel::widgets::ZorButton* b : {removeBtn_, clearBtn_, upBtn_, downBtn_}) b->setVisible(!hidden);
    volumeSlider_->setDisable(hidden);
    cutProgressView_->setEnabled(!hidden);
    for (auto* f : startFields_) f->setEnabled(!hidden);
    for (auto* f : stopFields_) f->setEnabled(!hidden);
    for (kestrel::widgets::ZorButton* b : {startCutTimeBtn_, stopCutTimeBtn_, resetCutterBtn_, applytoallBtn_, playBtn_,
                                           playSelectBtn_, volumeBtn_, cutCoverBtn_, cutcoverStyleBtn_})
        b->setEnabled(!hidden);
    // Disabled in both states, as showing the list does not start playback.
    stopBtn_->setEnabled(false);
    for (kestrel::widgets::ZorButton* b : steppers_) b->setEnabled(false);  // until a field is clicked
    selectTimeBtn_->setEnabled(!hidden);
    unSelectTimeBtn_->setEnabled(!hidden);
    // While a join runs this button is the Stop button, so it stays usable even with an empty
    // list.
    startJoinnerBtn_->setEnabled(!hidden || job_);
    if (hidden) {
        cutProgressView_->setProgress(0);
        cutProgressView_->setLowerValue(0.0f, 1.0f);
        const QString zero = services::HelpClass::returnTimeToStr(0);
        cutDurationValueLabel_->setText(zero);
        leftTimeLabel_->setText(zero);
        rightTimeLabel_->setText(zero);
        for (auto* f : startFields_) f->setText(fieldText(0));
        for (auto* f : stopFields_) f->setText(fieldText(0));
        volumeValueLabel_->clear();
    }
}

void JoinnerWindowController::enableEdit(bool enable) {
    // Unlocking does not open the format choices if any clip is the reference, since that clip
    // then decides the output format.
    setChoicesEnabled(enable && !std::any_of(fileList_.begin(), fileList_.end(), [](auto& c) { return c->defaultFormat; }));
    fileListTableView_->setRowsEnabled(enable);
    // The Start button is left out on purpose of this lock: it has to remain clickable to stop the
    // join.
    for (kestrel::widgets::ZorButton* b : {addfileBtn_, removeBtn_, clearBtn_, playBtn_, playSelectBtn_, startCutTimeBtn_,
                                           stopCutTimeBtn_, resetCutterBtn_, applytoallBtn_, selectTimeBtn_, unSelectTimeBtn_})
        b->setEnabled(enable);
    for (auto* f : startFields_) f->setEnabled(enable);
    for (auto* f : stopFields_) f->setEnabled(enable);
    stopBtn_->setEnabled(false);
    // Enabling leaves the steppers as they are, because they need a clicked time field to act on.
    if (!enable)
        for (kestrel::widgets::ZorButton* b : steppers_) b->setEnabled(false);
    cutProgressView_->setEnabled(enable);
    volumeSlider_->setDisable(!enable);
    outputFolderBtn_->setEnabled(enable);
    // This looks at job_, not at enable, so job_ must be cleared before enableEdit(true) or the
    // move buttons stay disabled.
    updateMoveButtons();
}

}  // namespace kestrel::tools::joiner
