/*
 * Builds the batch cutter window and ties its file list, its preview panel and a BatchCutRun
 * together. fileList_ holds shared records: selecting a row loads its record into the panel, edits
 * in the panel are written back to it, and the run cuts from the same records. While a run is on,
 * the editing controls are locked and the Start button serves as Cancel; runFinished() unlocks
 * them and reports the outcome. List changes go to fileList_ first and are then shown through
 * setItems() and reloadData(), with selection reports held back where the preview must stay as it
 * is.
 */
#include "tools/cutter/batch_cutter_window_controller.h"

#include <QCloseEvent>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QStackedWidget>
#include <QTimer>
#include <QVBoxLayout>

#include "editor/preview/shutter_sound.h"
#include "export/ui/reveal_in_file_manager.h"
#include "platform/notification_center.h"
#include "services/language.h"
#include "tools/cutter/batch_cut_run.h"
#include "tools/cutter/cut_range_panel.h"
#include "tools/cutter/cut_time.h"
#include "tools/cutter/cutter_look.h"
#include "tools/shared/clip_list_view.h"
#include "tools/shared/media_input.h"
#include "tools/shared/simple_alert.h"
#include "tools/shared/output_folder_popup.h"
#include "tools/shared/support_mail.h"
#include "widgets/dialogs/app_icon.h"
#include "widgets/dialogs/zor_open_alert.h"
#include "widgets/ns_progress_view.h"
#include "widgets/dialogs/dark_look.h"
#include "widgets/zor_button.h"

namespace kestrel::tools::cutter {

namespace {
// Also the limit for the narrow layout: a screen with less width than this gets the two-row
// arrangement in buildWindow().
constexpr int kBatchWindowWidth = 1180;
}  // namespace

using kestrel::model::SimpleDataPtr;
using kestrel::widgets::ZorButton;
using services::localized;

BatchCutterWindowController::BatchCutterWindowController(QWidget* parent)
    : kestrel::widgets::ToolWindow(parent), shutterSound_(kestrel::editor::makeDeviceShutterSound()) {
    resize(kBatchWindowWidth, 760);
    // Windows are never mirrored; text controls follow the language (changeLanguage).
    setLayoutDirection(Qt::LeftToRight);
    // Made before buildWindow(), which calls running() while it sets the first button states and
    // titles, and running() reads run_.
    run_ = new BatchCutRun(this);
    buildWindow();
    // Moves the selection to the file being cut. The reload runs with selection reports held back,
    // so the preview does not load each file as its turn comes; then the row's progress bar is
    // shown, starting from 0.
    connect(run_, &BatchCutRun::fileStarted, this, [this](int row) {
        fileListTableView_->setSelectedRow(row);
        fileListTableView_->setSelectionReportSuppressed(true);
        fileListTableView_->reloadData();
        fileListTableView_->setSelectionReportSuppressed(false);
        fileListTableView_->showProgress(row);
        fileListTableView_->setExportProgress(0);
    });
    // The row is not needed here, because showProgress() has already chosen the row when the file
    // started.
    connect(run_, &BatchCutRun::fileProgress, this, [this](int, double p) { fileListTableView_->setExportProgress(float(p)); });
    connect(run_, &BatchCutRun::fileEnded, this, [this](int row) { fileListTableView_->hiddenProgress(row); });
    connect(run_, &BatchCutRun::overallProgress, this, [this](double p) { joinnerProgressView_->setProgress(float(p)); });
    connect(run_, &BatchCutRun::finished, this, &BatchCutterWindowController::runFinished);
    // The callback captures this and is registered under this as its owner, which lets the
    // destructor take it out again.
    platform::NotificationCenter::defaultCenter().addObserver(platform::kChangeLanguageNotification,
                                                              [this](const platform::Notification&) { changeLanguage(); }, this);
}

BatchCutterWindowController::~BatchCutterWindowController() {
    // Without this a later language change would call into a destroyed window.
    platform::NotificationCenter::defaultCenter().removeObserversOf(this);
}

QString BatchCutterWindowController::outputPath() const { return outputFolderBtn_->outputPath(); }

// Takes over ownership of the sound. A null one is allowed and makes snapshots silent, since
// takeSnapshot() tests the pointer.
void BatchCutterWindowController::setShutterSound(std::unique_ptr<kestrel::editor::ShutterSound> sound) {
    shutterSound_ = std::move(sound);
}
bool BatchCutterWindowController::running() const { return run_->running(); }

void BatchCutterWindowController::buildWindow() {
    // On a screen narrower than the window (1024 wide) the list is narrower and the range's
    // buttons take two rows: the window fits without scrolling sideways.
    const bool narrow = narrowerScreenThan(this, kBatchWindowWidth);
    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(16, 10, 16, 10);
    root->setSpacing(8);

    windowTitleLabel_ = new QLabel(this);
    windowTitleLabel_->setAlignment(Qt::AlignCenter);
    windowTitleLabel_->setStyleSheet(QStringLiteral("color: rgb(170,177,185); font-size: 16px;"));
    root->addWidget(windowTitleLabel_);

    auto* body = new QHBoxLayout;
    body->setSpacing(12);
    root->addLayout(body, 1);

    // Left: add button, then the list or the empty-list view, then the list buttons.
    auto* left = new QVBoxLayout;
    addfileBtn_ = textButton(this);
    addfileBtn_->setMouseDownAction([this](ZorButton*) { addFileAction(); });
    auto* addRow = new QHBoxLayout;
    addRow->addWidget(addfileBtn_);
    addRow->addStretch(1);
    left->addLayout(addRow);
    listStack_ = new QStackedWidget(this);
    emptyView_ = new QWidget(listStack_);
    emptyView_->setObjectName(QStringLiteral("emptyView"));
    emptyView_->setAttribute(Qt::WA_StyledBackground);
    emptyView_->setStyleSheet(QStringLiteral("#emptyView { border: 2px solid rgb(60,64,72); border-radius: 5px; }"));
    auto* emptyColumn = new QVBoxLayout(emptyView_);
    emptyColumn->setContentsMargins(24, 24, 24, 24);
    gettingstatedlabel_ = dimLabel(emptyView_, 18);
    gettingstatedlabel_->setWordWrap(true);
    emptyColumn->addStretch(1);
    emptyColumn->addWidget(gettingstatedlabel_);
    // The loop variable is a reference to the pointer, so each new label is stored in steps_,
    // where changeLanguage() finds it.
    for (QLabel*& step : steps_) {
        step = dimLabel(emptyView_, 14);
        step->setWordWrap(true);
        emptyColumn->addWidget(step);
    }
    emptyColumn->addSpacing(16);
    emailLink_ = new kestrel::tools::shared::SupportMailLink(emptyView_);
    emptyColumn->addWidget(emailLink_);
    emptyColumn->addStretch(2);
    fileListTableView_ = new kestrel::tools::shared::ClipListView(listStack_);
    fileListTableView_->setRowHeight(100);
    // Loading waits for the next turn of the event loop, so the list has finished handling the
    // selection before the player changes. initPlayer() then reads the selection afresh and does
    // not rely on the record passed here. As this is the timer's context, the call is dropped if
    // the window is destroyed first.
    fileListTableView_->setSelectItemCallback([this](const SimpleDataPtr&) {
        QTimer::singleShot(0, this, [this] { initPlayer(); });
    });
    listStack_->addWidget(emptyView_);
    listStack_->addWidget(fileListTableView_);
    // Narrow enough that, beside the range panel in the longest language (German), the window
    // and its frame fit a 1280-pixel screen, or one 1024 wide (still room for a clip's row).
    listStack_->setMinimumWidth(narrow ? 470 : 520);
    left->addWidget(listStack_, 1);
    // The four buttons share one widget, so fileListViewHidden() can hide or show them in one
    // call.
    listButtons_ = new QWidget(this);
    auto* buttons = new QHBoxLayout(listButtons_);
    buttons->setContentsMargins(0, 0, 0, 0);
    removeBtn_ = textButton(listButtons_);
    clearBtn_ = textButton(listButtons_);
    upBtn_ = textButton(listButtons_);
    downBtn_ = textButton(listButtons_);
    for (ZorButton* b : {removeBtn_, clearBtn_, upBtn_, downBtn_}) buttons->addWidget(b);
    buttons->addStretch(1);
    removeBtn_->setMouseDownAction([this](ZorButton*) { removeSelected(); });
    clearBtn_->setMouseDownAction([this](ZorButton*) { clearList(); });
    upBtn_->setMouseDownAction([this](ZorButton*) { moveSelected(-1); });
    downBtn_->setMouseDownAction([this](ZorButton*) { moveSelected(+1); });
    left->addWidget(listButtons_);
    body->addLayout(left, 5);

    // Right: preview and cut range, then the mode radios and the reset and apply-to-all buttons.
    panel_ = new CutRangePanel(CutRules::Batch, this);
    // Both ends go straight into the selected record, so there is no separate step to save an
    // edit. The list is refreshed without a selection report, because reloading the file would
    // disturb the preview that is being edited.
    connect(panel_, &CutRangePanel::rangeEdited, this, [this](int64_t start, int64_t stop) {
        if (SimpleDataPtr record = selectedRecord()) {
            record->cutTimeRange_start = start;
            record->cutTimeRange_stop = stop;
            refreshList(false);
        }
    });
    connect(panel_, &CutRangePanel::volumeEdited, this, [this](double volume) {
        if (SimpleDataPtr record = selectedRecord()) record->volume = volume;
    });
    connect(panel_, &CutRangePanel::snapshotRequested, this, &BatchCutterWindowController::takeSnapshot);
    panel_->setIdleView(buildLogoView());
    // The cast is unchecked: the panel's extra row must have a QHBoxLayout, and so must the row
    // from addExtraRow() below.
    auto* extra = static_cast<QHBoxLayout*>(panel_->extraRow()->layout());
    selectTimeBtn_ = checkButton(panel_->extraRow());
    unSelectTimeBtn_ = checkButton(panel_->extraRow());
    // False keeps the selected range, true removes it and keeps the rest; the value goes unchanged
    // into isTrimFanxuan.
    selectTimeBtn_->setMouseDownAction([this](ZorButton*) { setMode(false); });
    unSelectTimeBtn_->setMouseDownAction([this](ZorButton*) { setMode(true); });
    resetCutterBtn_ = textButton(panel_->extraRow());
    applytoallBtn_ = textButton(panel_->extraRow());
    resetCutterBtn_->setMouseDownAction([this](ZorButton*) { resetCutterItemAction(); });
    applytoallBtn_->setMouseDownAction([this](ZorButton*) { applytoallItemAction(); });
    extra->addWidget(selectTimeBtn_);
    extra->addWidget(unSelectTimeBtn_);
    extra->addStretch(1);
    // Narrow: the mode choices on one row, the range's length, reset and apply to all below.
    QHBoxLayout* buttonsRow = extra;
    // On a wide screen buttonsRow stays the first row, so the two addWidget() calls after this
    // block serve both layouts.
    if (narrow) {
        buttonsRow = static_cast<QHBoxLayout*>(panel_->addExtraRow()->layout());
        panel_->moveDurationTo(buttonsRow, 0);
        buttonsRow->addStretch(1);
    }
    buttonsRow->addWidget(resetCutterBtn_);
    buttonsRow->addWidget(applytoallBtn_);
    body->addWidget(panel_, 6);

    // Bottom: output folder, progress, Start.
    auto* bottom = new QHBoxLayout;
    bottom->setSpacing(8);
    outputLabel_ = dimLabel(this, 13);
    outputFolderBtn_ = new kestrel::tools::shared::OutputFolderPopup(this);
    outputFolderBtn_->setMinimumWidth(200);
    openOutputFolderBtn_ = pictureButton(QStringLiteral("ZantImage/Reverse/btnOpenPath"), QStringLiteral("@2x.png"), this);
    openOutputFolderBtn_->setMouseDownAction([this](ZorButton*) {
        if (!outputPath().isEmpty()) exportkit::revealInFileManager(outputPath());
    });
    joinnerLabel_ = dimLabel(this, 13);
    joinnerProgressView_ = new kestrel::widgets::NSProgressView(QRectF(0, 0, 200, 10), this);
    joinnerProgressView_->setFixedHeight(10);
    joinnerProgressView_->setMinimumWidth(160);
    startJoinnerBtn_ = textButton(this);
    startJoinnerBtn_->setBackGroundColor(QColor(38, 110, 214));
    startJoinnerBtn_->setBordColor(QColor(38, 110, 214));
    startJoinnerBtn_->setContentColor(Qt::white);
    startJoinnerBtn_->setFixedHeight(34);
    startJoinnerBtn_->setCornerRadius(17);
    startJoinnerBtn_->setMouseDownAction([this](ZorButton*) { startBachCutterAction(); });
    bottom->addWidget(outputLabel_);
    bottom->addWidget(outputFolderBtn_);
    bottom->addWidget(openOutputFolderBtn_);
    bottom->addSpacing(16);
    bottom->addWidget(joinnerLabel_);
    bottom->addWidget(joinnerProgressView_, 1);
    bottom->addSpacing(16);
    bottom->addWidget(startJoinnerBtn_);
    root->addLayout(bottom);

    // The window opens in its empty state. These two calls come last because they touch widgets
    // made all through this method, from the list stack to the Start button.
    fileListViewHidden(true);
    changeLanguage();
}

// The preview area while the list is empty: the program's icon and name and the tool's name.
QWidget* BatchCutterWindowController::buildLogoView() {
    nofileplayerBgView_ = new QWidget;
    nofileplayerBgView_->setObjectName(QStringLiteral("logoView"));
    auto* column = new QVBoxLayout(nofileplayerBgView_);
    column->addStretch(1);
    auto* icon = new QLabel(nofileplayerBgView_);
    icon->setPixmap(kestrel::widgets::applicationIcon().scaled(96, 96, Qt::KeepAspectRatio, Qt::SmoothTransformation));
    icon->setAlignment(Qt::AlignCenter);
    column->addWidget(icon);
    logoTitle_ = new QLabel(nofileplayerBgView_);
    logoSubtitle_ = new QLabel(nofileplayerBgView_);
    for (QLabel* label : {logoTitle_, logoSubtitle_}) {
        label->setAlignment(Qt::AlignCenter);
        label->setWordWrap(true);
        label->setStyleSheet(QStringLiteral("color: white;"));
        column->addWidget(label);
    }
    QFont title = logoTitle_->font();
    title.setPixelSize(36);
    logoTitle_->setFont(title);
    QFont subtitle = logoSubtitle_->font();
    subtitle.setPixelSize(24);
    logoSubtitle_->setFont(subtitle);
    column->addStretch(1);
    return nofileplayerBgView_;
}

void BatchCutterWindowController::windowDidLoad() { changeLanguage(); }

void BatchCutterWindowController::changeLanguage() {
    // The three-string form of arg() fills its places in one pass, so a percent sign followed by a
    // digit in a translated title is not taken for another place.
    windowTitleLabel_->setText(QStringLiteral("%1 %2 %3").arg(localized(QStringLiteral("Title")),
                                                              localized(QStringLiteral("Video/Audio Batch Cutter")),
                                                              services::Language::getCurrentVersion()));
    logoTitle_->setText(localized(QStringLiteral("Title")));
    logoSubtitle_->setText(localized(QStringLiteral("Video/Audio Batch Cutter")));
    emailLink_->retranslate();
    setButtonText(addfileBtn_, localized(QStringLiteral("AddFileBtnTitle")));
    gettingstatedlabel_->setText(localized(QStringLiteral("batch_desc")));
    steps_[0]->setText(QStringLiteral("1. ") + localized(QStringLiteral("batch_desc1")));
    steps_[1]->setText(QStringLiteral("2. ") + localized(QStringLiteral("batch_desc2")));
    steps_[2]->setText(QStringLiteral("3. ") + localized(QStringLiteral("batch_desc3")));
    setButtonText(removeBtn_, localized(QStringLiteral("RemoveBtnTitle")));
    setButtonText(clearBtn_, localized(QStringLiteral("ClearBtnTitle")));
    setButtonText(upBtn_, localized(QStringLiteral("UpBtnTitle")));
    setButtonText(downBtn_, localized(QStringLiteral("DownBtnTitle")));
    setButtonText(selectTimeBtn_, QStringLiteral("  ") + localized(QStringLiteral("SelectTimeBtnTitle")));
    setButtonText(unSelectTimeBtn_, QStringLiteral("  ") + localized(QStringLiteral("UnSelectTimeBtnTitle")));
    setButtonText(resetCutterBtn_, localized(QStringLiteral("ResetBtnTitle")));
    setButtonText(applytoallBtn_, localized(QStringLiteral("ApplytoallBtnTitle")));
    outputLabel_->setText(localized(QStringLiteral("outputFolderLabelstringValue")));
    joinnerLabel_->setText(localized(QStringLiteral("progressLabelStringValue")));
    // Goes by the run's state, so a language change during a run leaves the button reading Cancel.
    showStartTitle(running());
    outputFolderBtn_->retranslate();
    panel_->retranslate();
    fileListTableView_->retranslate();
    // Applied after the texts are set. The panel's times are put back to left-to-right afterwards,
    // since the direction of the language has just been applied to the whole window.
    kestrel::widgets::applyTextDirection(this);
    panel_->keepTimesLeftToRight();
}

SimpleDataPtr BatchCutterWindowController::selectedRecord() const {
    // The row can be -1 or lie past the end, for instance when the list has just been emptied.
    // Such a row gives a null record, which callers must test for.
    const qint64 row = fileListTableView_->selectedRow();
    return row >= 0 && row < fileList_.size() ? fileList_.at(row) : nullptr;
}

void BatchCutterWindowController::fileListViewHidden(bool hidden) {
    listStack_->setCurrentWidget(hidden ? emptyView_ : static_cast<QWidget*>(fileListTableView_));
    listButtons_->setVisible(!hidden);
    // The mode, reset and apply-to-all buttons need a file to work on and no run under way.
    for (ZorButton* b : {selectTimeBtn_, unSelectTimeBtn_, resetCutterBtn_, applytoallBtn_}) b->setEnabled(!hidden && !running());
    // Stays enabled during a run even with the list hidden, because the same button cancels.
    startJoinnerBtn_->setEnabled(!hidden || running());
    if (hidden) panel_->unload();
}

// Locks or unlocks what could change the records or the output folder during a run. The Start
// button is left out on purpose, as it is the way to cancel.
void BatchCutterWindowController::enableEdit(bool enabled) {
    fileListTableView_->setRowsEnabled(enabled);
    for (ZorButton* b : {removeBtn_, clearBtn_, selectTimeBtn_, unSelectTimeBtn_, resetCutterBtn_, applytoallBtn_, addfileBtn_})
        b->setEnabled(enabled);
    outputFolderBtn_->setEnabled(enabled);
    panel_->setEditingEnabled(enabled);
    // Up and Down are not simply enabled, as they depend on the selected row. updateMoveButtons()
    // also tests running(), so unlocking works just after the run has cleared its flag.
    if (enabled) updateMoveButtons();
    else upBtn_->setEnabled(false), downBtn_->setEnabled(false);
}

void BatchCutterWindowController::refreshList(bool reportSelection) {
    // Redraws the rows after their records changed and keeps the selection. The row is read before
    // the items are replaced and then clamped: in a list of three, 5 becomes 2 and -1 becomes 0.
    // For an empty list it is 0, which selectedRecord() answers with null.
    const qint64 row = fileListTableView_->selectedRow();
    fileListTableView_->setItems(fileList_);
    fileListTableView_->setSelectedRow(std::clamp<qint64>(row, 0, std::max<qint64>(0, fileList_.size() - 1)));
    // A report makes the list's callback load the selected file again, so callers that must leave
    // the preview alone pass false.
    fileListTableView_->setSelectionReportSuppressed(!reportSelection);
    fileListTableView_->reloadData();
    updateMoveButtons();
}

void BatchCutterWindowController::updateMoveButtons() {
    const qint64 row = fileListTableView_->selectedRow();
    // In a list of three, row 0 can go down but not up, and row 2 up but not down.
    upBtn_->setEnabled(!running() && row > 0 && row < fileList_.size());
    // The size is signed, so for an empty list the limit is -1 and no row passes.
    downBtn_->setEnabled(!running() && row >= 0 && row < fileList_.size() - 1);
}

void BatchCutterWindowController::initPlayer() {
    // Without a selected record the panel is unloaded, so no earlier file stays in the preview.
    const SimpleDataPtr record = selectedRecord();
    if (!record) {
        panel_->unload();
        return;
    }
    // Either side being non-zero is enough to count as a picture; a file with both at 0 is loaded
    // as sound alone.
    const bool hasPicture = record->sourceData.width != 0 || record->sourceData.height != 0;
    panel_->loadFile(record->path, record->sourceData.duration, hasPicture, record->volume, record->cutTimeRange_start,
                     record->cutTimeRange_stop);
    // The range is kept within what the preview can show.
    record->cutTimeRange_start = panel_->startUs();
    record->cutTimeRange_stop = panel_->stopUs();
    // Shows the record's stored mode and does not set it, so loading a file leaves its choice
    // unchanged.
    showMode(record->isTrimFanxuan);
    updateMoveButtons();
}

// Makes the two check buttons act as a radio pair: the one flag selects one and deselects the
// other. It changes the display alone; setMode() also writes the record.
void BatchCutterWindowController::showMode(bool removeRange) {
    selectTimeBtn_->setSelected(!removeRange);
    unSelectTimeBtn_->setSelected(removeRange);
    panel_->setRemoveLook(removeRange);
}

void BatchCutterWindowController::setMode(bool removeRange) {
    SimpleDataPtr record = selectedRecord();
    if (!record) return;
    record->isTrimFanxuan = removeRange;
    showMode(removeRange);
}

void BatchCutterWindowController::addFileAction() {
    const QStringList paths = kestrel::tools::shared::chooseMediaFiles(true);
    if (!paths.isEmpty()) addFiles(paths);
}

void BatchCutterWindowController::addFiles(const QStringList& paths) {
    const kestrel::tools::shared::ProbedFiles probed = kestrel::tools::shared::probeMediaFiles(paths, true);
    // Taken before the append, as afterwards it could no longer tell the first files from later
    // ones.
    const bool wasEmpty = fileList_.isEmpty();
    fileList_.append(probed.accepted);
    // If every file was refused and the list was empty before, the getting-started view stays.
    if (!fileList_.isEmpty()) {
        // The first files show at once; later ones leave the preview where it is.
        fileListTableView_->showAddedRows(fileList_, wasEmpty);
        fileListViewHidden(false);
        updateMoveButtons();
        // The rows just added come into view.
        fileListTableView_->scrollToRow(int(fileList_.size()) - 1);
    }
    // One call can both accept and refuse files. The message comes last, when the accepted ones
    // are already in the list.
    if (!probed.refused.isEmpty()) showSimpleAlert(kestrel::tools::shared::refusedFilesMessage(probed.refused));
}

void BatchCutterWindowController::removeSelected() {
    const qint64 row = fileListTableView_->selectedRow();
    // The row is checked against the list here because removeAt() needs a valid index.
    if (running() || row < 0 || row >= fileList_.size()) return;
    fileList_.removeAt(row);
    fileListTableView_->setItems(fileList_);
    // The selection falls on the file that moved up into the gap, or on the new last one. Removing
    // row 2 of three selects 1, removing row 0 selects 0, and removing the last remaining file
    // gives -1.
    fileListTableView_->setSelectedRow(std::min<qint64>(row, fileList_.size() - 1));
    // Reports are let through, unlike in moveSelected(), because the preview must change to the
    // newly selected file.
    fileListTableView_->setSelectionReportSuppressed(false);
    fileListTableView_->reloadData();
    // With no file left this shows the empty view and unloads the panel.
    fileListViewHidden(fileList_.isEmpty());
    updateMoveButtons();
}

void BatchCutterWindowController::clearList() {
    if (running()) return;
    fileList_.clear();
    fileListTableView_->setItems(fileList_);
    fileListTableView_->reloadData();
    // The bar may still be full from the last run, whose files are no longer listed.
    joinnerProgressView_->setProgress(0);
    fileListViewHidden(true);
    updateMoveButtons();
}

void BatchCutterWindowController::moveSelected(int delta) {
    const qint64 row = fileListTableView_->selectedRow();
    const qint64 to = row + delta;
    // Both rows must lie inside the list, since swapItemsAt() does not accept others. From row 0,
    // -1 leads to -1 and nothing happens; in a list of four, moving row 2 up swaps rows 1 and 2
    // and selects 1.
    if (running() || row < 0 || row >= fileList_.size() || to < 0 || to >= fileList_.size()) return;
    fileList_.swapItemsAt(row, to);
    fileListTableView_->setItems(fileList_);
    fileListTableView_->setSelectedRow(to);
    // The preview stays on the moved file.
    fileListTableView_->setSelectionReportSuppressed(true);
    fileListTableView_->reloadData();
    updateMoveButtons();
}

void BatchCutterWindowController::resetCutterItemAction() {
    SimpleDataPtr record = selectedRecord();
    if (!record || running()) return;
    // Resetting also returns to keeping the range. The mode is written to the record here, while
    // the range is left to the panel.
    record->isTrimFanxuan = false;
    showMode(false);
    panel_->resetRange();
}

void BatchCutterWindowController::applytoallItemAction() {
    const SimpleDataPtr selected = selectedRecord();
    if (!selected || running()) return;
    // Microseconds become seconds for rangeAppliedTo(): 12,500,000 gives 12.5.
    const double s = double(selected->cutTimeRange_start) / 1e6;
    const double e = double(selected->cutTimeRange_stop) / 1e6;
    for (const SimpleDataPtr& record : fileList_) {
        if (record == selected) continue;
        // The range is worked out again for each file from that file's own duration, so files of
        // different lengths can end up with different ranges.
        const RangeUs range = rangeAppliedTo(s, e, double(record->sourceData.duration));
        record->cutTimeRange_start = range.start_us;
        record->cutTimeRange_stop = range.stop_us;
        // The mode goes along with the range; the volume does not, and each file keeps its own.
        record->isTrimFanxuan = selected->isTrimFanxuan;
    }
    // The selected file was skipped in the loop, so its preview is still right and need not be
    // loaded again.
    refreshList(false);
}

void BatchCutterWindowController::startBachCutterAction() {
    // Comes before the branch, so the preview falls quiet for a start and for a cancel alike.
    panel_->pause();
    if (running()) {
        // Cancel always cancels, whatever became of the output folder: the file being cut
        // goes, and the run ends once its job has returned.
        run_->stop();
        return;
    }
    if (fileList_.isEmpty()) return;
    const QFileInfo folder(outputPath());
    // Checked before anything is locked, so after the message the window can be used as before and
    // another folder chosen.
    if (!folder.isDir() || !folder.isWritable()) {
        showSimpleAlert(localized(QStringLiteral("isNotWritableFile")));
        return;
    }
    // The window is locked before start(), which sends its first progress signal before it
    // returns. Locking afterwards could undo the unlocking in runFinished() if the run were to end
    // that early.
    enableEdit(false);
    showStartTitle(true);
    joinnerProgressView_->setProgress(0);
    run_->start(fileList_, outputPath());
}

// Start and Cancel share one place: the button keeps its width whatever it says, so a click
// aimed at it after a run still finds it.
void BatchCutterWindowController::showStartTitle(bool running) {
    // Both titles are put on the button in turn to read the minimum width each one asks for, and
    // the larger is kept, with 120 as the least. Titles needing 96 and 134 give 134.
    int width = 120;
    for (const QString& key : {QStringLiteral("StartExportTitle"), QStringLiteral("CancelexportTitle")}) {
        setButtonText(startJoinnerBtn_, localized(key));
        width = std::max(width, startJoinnerBtn_->minimumWidth());
    }
    setButtonText(startJoinnerBtn_, localized(running ? QStringLiteral("CancelexportTitle") : QStringLiteral("StartExportTitle")));
    // Set after the final title, since setButtonText() has just given the button the width of that
    // one title.
    startJoinnerBtn_->setMinimumWidth(width);
}

void BatchCutterWindowController::runFinished(const BatchRunSummary& summary) {
    showStartTitle(false);
    // Editing is unlocked before an alert opens, so the window behind it is already in its normal
    // state.
    enableEdit(true);
    fileListTableView_->setSelectionReportSuppressed(false);
    // Tested before the failures: a run the user stopped shows no alert, even when files had
    // failed before the stop.
    if (summary.stopped) {
        joinnerProgressView_->setProgress(0);
    } else if (!summary.failures.isEmpty()) {
        // Never reported as finished: the files that failed are named with the reason.
        showSimpleAlert(localized(QStringLiteral("BatchCutFailedMessage")) + QLatin1Char('\n') + summary.failures.join(QLatin1Char('\n')));
    } else {
        joinnerProgressView_->setProgress(1);
        showFinishedAlert();
    }
    // Sent for all three outcomes, after the alert code above has returned.
    Q_EMIT runEnded();
}

void BatchCutterWindowController::showSimpleAlert(const QString& message) {
    // Kept before the alert opens, so the text can be read while the alert is still showing.
    lastAlertText_ = message;
    kestrel::tools::shared::showSimpleAlert(this, message);
}

void BatchCutterWindowController::showFinishedAlert() {
    lastAlertText_ = localized(QStringLiteral("Cutterfinishedstring"));
    kestrel::widgets::ZorOpenAlert alert(this);
    alert.setWindowTitleText(windowTitle());
    alert.setInfomation(QStringLiteral("Cutterfinishedstring"));
    alert.setSelectedOkBlock([this](qint64 choice) {
        // Choice 1 opens the output folder; other choices do nothing further here.
        if (choice == 1 && !outputPath().isEmpty()) exportkit::revealInFileManager(outputPath());
    });
    alert.runModal();
}

void BatchCutterWindowController::takeSnapshot() {
    // An empty path means that no picture was saved. It is stored all the same, so after a failure
    // lastSnapshotPath_ does not name an older picture.
    lastSnapshotPath_ = panel_->snapshot(outputPath());
    if (lastSnapshotPath_.isEmpty()) {
        showSimpleAlert(localized(QStringLiteral("SnapshotFailedMessage")) + QLatin1Char('\n') + outputPath());
        return;
    }
    if (shutterSound_) shutterSound_->play();
}

void BatchCutterWindowController::closeEvent(QCloseEvent* event) {
    // The stop is requested but not waited for. The run then ends as stopped, for which
    // runFinished() opens no alert, so none appears after the window has closed.
    if (running()) run_->stop();  // the unfinished file is removed by its job
    panel_->unload();
    kestrel::widgets::ToolWindow::closeEvent(event);
}

}  // namespace kestrel::tools::cutter
