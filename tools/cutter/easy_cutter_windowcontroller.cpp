/*
 * Runs the clip editing window: it loads one media file, keeps the list of marked clips and starts
 * and ends their export. clips_ and selected_ are the only truth about the list; the edits change
 * them and then call reloadClips, which redraws the rows from them. The cut bar and the selected
 * clip are tied both ways: selecting a clip moves the bar, and editing the bar rewrites the clip.
 * An export goes from startExportAction through the modal dialog to exportCallback, which locks
 * the editing controls, and comes back through exportEndedWith, which unlocks them.
 */
#include "tools/cutter/easy_cutter_windowcontroller.h"

#include <QCloseEvent>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QVBoxLayout>

#include "editor/preview/shutter_sound.h"
#include "export/ui/export_session.h"
#include "export/ui/export_window_controller.h"
#include "platform/dispatch.h"
#include "platform/notification_center.h"
#include "platform/user_defaults.h"
#include "services/language.h"
#include "session/media/cut_pictures.h"
#include "tools/cutter/cut_range_panel.h"
#include "tools/cutter/cutter_look.h"
#include "tools/cutter/easy_clip_list.h"
#include "tools/cutter/easy_cut_export.h"
#include "tools/shared/media_input.h"
#include "tools/shared/simple_alert.h"
#include "widgets/dialogs/alert_window_controller.h"
#include "widgets/dialogs/dark_look.h"
#include "widgets/zor_button.h"

namespace kestrel::tools::cutter {

using kestrel::model::CutterTimeItem;
using kestrel::widgets::ZorButton;
using services::localized;

namespace {

// Both the opening width and the limit below which buildWindow picks its narrow layout.
constexpr int kEasyWindowWidth = 1180;

// A key cap of the hint panel.
QLabel* keyCap(const QString& text, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setAlignment(Qt::AlignCenter);
    // Keeps a cap with a single arrow from shrinking to the width of its glyph.
    label->setMinimumWidth(28);
    label->setStyleSheet(QStringLiteral("background: rgb(47,54,62); border-radius: 2px; color: rgba(204,204,204,200);"
                                        "padding: 2px 6px; font-size: 12px;"));
    return label;
}

}  // namespace

EasyCutterWindowcontroller::EasyCutterWindowcontroller(QWidget* parent)
    : kestrel::widgets::ToolWindow(parent), shutterSound_(kestrel::editor::makeDeviceShutterSound()) {
    resize(kEasyWindowWidth, 720);
    // Windows are never mirrored; text controls follow the language (changeLanguage).
    setLayoutDirection(Qt::LeftToRight);
    // Must exist before buildWindow: that ends in changeLanguage, which asks exporting() and so
    // reads export_.
    export_ = new EasyCutExport(this);
    // The session exists only once an export dialog was prepared, hence the check.
    connect(export_, &EasyCutExport::progress, this, [this](double p) {
        if (session_) session_->setProgress(p);
    });
    connect(export_, &EasyCutExport::finished, this, &EasyCutterWindowcontroller::exportEndedWith);
    buildWindow();
    // Registered under this, so the destructor can take it out again by the same key.
    platform::NotificationCenter::defaultCenter().addObserver(platform::kChangeLanguageNotification,
                                                              [this](const platform::Notification&) { changeLanguage(); }, this);
}

EasyCutterWindowcontroller::~EasyCutterWindowcontroller() {
    // The observer's callback holds a bare pointer to this window; left registered, a later
    // language change would call into a destroyed object.
    platform::NotificationCenter::defaultCenter().removeObserversOf(this);
}

bool EasyCutterWindowcontroller::exporting() const { return export_->running(); }

// Takes ownership and drops the earlier sound. A null sound is allowed and means silence, since
// each use checks for it.
void EasyCutterWindowcontroller::setShutterSound(std::unique_ptr<kestrel::editor::ShutterSound> sound) {
    shutterSound_ = std::move(sound);
}

QString EasyCutterWindowcontroller::snapshotFolder() {
    // Where the export dialog writes: the folder the user chose there, else its default.
    const QString chosen = platform::UserDefaults::standard().stringForKey(QStringLiteral("kOutputDir"));
    return chosen.isEmpty() ? exportkit::ExportDialogBase::defaultOutputFolder() : chosen;
}

// Called once, from the constructor. Controls are created without their texts, and changeLanguage
// at the end fills them in, so a new label or button needs its text there.
void EasyCutterWindowcontroller::buildWindow() {
    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(16, 10, 16, 12);
    windowTitlLabel_ = new QLabel(this);
    windowTitlLabel_->setAlignment(Qt::AlignCenter);
    windowTitlLabel_->setStyleSheet(QStringLiteral("color: rgb(170,177,185); font-size: 16px;"));
    root->addWidget(windowTitlLabel_);

    auto* body = new QHBoxLayout;
    body->setSpacing(14);
    root->addLayout(body, 1);

    // Left: the source path, the preview and cut range, the range buttons and the key hints.
    auto* left = new QVBoxLayout;
    scrLabel_ = dimLabel(this, 13);
    scrLabel_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    left->addWidget(scrLabel_);
    panel_ = new CutRangePanel(CutRules::Easy, this);
    left->addWidget(panel_, 1);
    // The cast is unchecked: the panel's extra row has to keep a QHBoxLayout, or this line must
    // change with it.
    auto* extra = static_cast<QHBoxLayout*>(panel_->extraRow()->layout());
    resetCutLeftBtn_ = pictureButton(QStringLiteral("ZantImage/Cut/btnReset"), QStringLiteral("@2x.png"), panel_->extraRow());
    resetCutRightBtn_ = pictureButton(QStringLiteral("ZantImage/Cut/btnReset"), QStringLiteral("@2x.png"), panel_->extraRow());
    cutStartBtn_ = textButton(panel_->extraRow());
    cutStartBtn_->setFixedHeight(32);
    // Moves the start to 0 and keeps the end. With a clip selected the new range is also announced
    // as an edit, so the clip follows: 5 to 12 s becomes 0 to 12 s. With none selected only the
    // bar changes.
    resetCutLeftBtn_->setMouseDownAction([this](ZorButton*) {
        panel_->setRange(0, panel_->stopUs());
        if (selected_ >= 0) Q_EMIT panel_->rangeEdited(panel_->startUs(), panel_->stopUs());
    });
    // The counterpart for the end: it goes to the file's full duration while the start stays. The
    // preview returns to the beginning of the file, not to the start of the range.
    resetCutRightBtn_->setMouseDownAction([this](ZorButton*) {
        panel_->setRange(panel_->startUs(), panel_->durationUs());
        panel_->seekUs(0);
        if (selected_ >= 0) Q_EMIT panel_->rangeEdited(panel_->startUs(), panel_->stopUs());
    });
    cutStartBtn_->setMouseDownAction([this](ZorButton*) { addClipAction(); });
    extra->addWidget(resetCutLeftBtn_);
    extra->addWidget(resetCutRightBtn_);
    extra->addStretch(1);
    extra->addWidget(cutStartBtn_);
    // On a screen narrower than the window (1024 wide), the range's length moves beside the
    // reset buttons and the clips' pictures get smaller: the window fits without scrolling
    // sideways.
    const bool narrow = narrowerScreenThan(this, kEasyWindowWidth);
    if (narrow) {
        // The row holds the two reset buttons at 0 and 1, so the gap goes in at 2 and the length
        // label at 3, before the stretch that pushes the cut button to the right.
        extra->insertSpacing(2, 12);
        panel_->moveDurationTo(extra, 3);
    }
    connect(panel_, &CutRangePanel::rangeEdited, this, [this](int64_t start, int64_t stop) {
        // Without a selected clip the bar is free to move and no clip changes.
        if (selected_ < 0 || selected_ >= clips_.size()) return;
        // The panel counts in microseconds and clips in seconds: 2500000 becomes 2.5. Only the
        // times are rewritten; the clip keeps the picture taken when it was added.
        clips_[selected_].start = float(double(start) / 1e6);
        clips_[selected_].end = float(double(stop) / 1e6);
        reloadClips();
    });
    connect(panel_, &CutRangePanel::snapshotRequested, this, &EasyCutterWindowcontroller::takeSnapshot);
    connect(panel_, &CutRangePanel::alertRequested, this, &EasyCutterWindowcontroller::showSimpleAlert);

    keybordTishiView_ = new QWidget(this);
    keybordTishiView_->setObjectName(QStringLiteral("keyHints"));
    keybordTishiView_->setAttribute(Qt::WA_StyledBackground);
    keybordTishiView_->setStyleSheet(QStringLiteral("#keyHints { background: rgb(30,34,42); border-radius: 4px; }"));
    auto* hints = new QGridLayout(keybordTishiView_);
    hints->setContentsMargins(10, 6, 10, 6);
    controlkeybordLabel_ = dimLabel(keybordTishiView_, 12);
    playpauseLabel_ = dimLabel(keybordTishiView_, 12);
    controlmarksLabel_ = dimLabel(keybordTishiView_, 12);
    hints->addWidget(controlkeybordLabel_, 0, 0, 1, 6);
    hints->addWidget(keyCap(QStringLiteral("Space"), keybordTishiView_), 1, 0);
    hints->addWidget(playpauseLabel_, 1, 1);
    hints->addWidget(keyCap(QStringLiteral("←"), keybordTishiView_), 1, 2);
    hints->addWidget(keyCap(QStringLiteral("→"), keybordTishiView_), 1, 3);
    hints->addWidget(controlmarksLabel_, 1, 4);
    hints->addWidget(keyCap(QStringLiteral("I / O"), keybordTishiView_), 1, 5);
    setMarksLabel_ = dimLabel(keybordTishiView_, 12);
    hints->addWidget(setMarksLabel_, 1, 6);
    // An empty last column takes all spare width, so the caps and their labels stay together on
    // the left.
    hints->setColumnStretch(7, 1);
    left->addWidget(keybordTishiView_);
    body->addLayout(left, 3);

    // Right: the clip list, merge, add file and Export.
    auto* right = new QVBoxLayout;
    cutClipsLabel_ = dimLabel(this, 13);
    right->addWidget(cutClipsLabel_);
    clipList_ = new EasyClipList(this);
    clipList_->setMinimumWidth(380);
    if (narrow) clipList_->setCoverWidth(136);
    connect(clipList_, &EasyClipList::rowPressed, this, &EasyCutterWindowcontroller::clipPressed);
    // Up and down share moveClip and differ only in the step, -1 or +1.
    connect(clipList_, &EasyClipList::moveUp, this, [this](int i) { moveClip(i, -1); });
    connect(clipList_, &EasyClipList::moveDown, this, [this](int i) { moveClip(i, +1); });
    connect(clipList_, &EasyClipList::remove, this, &EasyCutterWindowcontroller::deleteClip);
    connect(clipList_, &EasyClipList::paste, this, &EasyCutterWindowcontroller::pasteClip);
    // An index of -1 clears the selection, so a press on the free area of the list lets go of the
    // clip.
    connect(clipList_, &EasyClipList::pressedBeside, this, [this] { selectClip(-1); });
    right->addWidget(clipList_, 1);
    mergeBtn_ = checkButton(this);
    // Only flips the mark. Its state is read when the export dialog is prepared, and the dialog's
    // own choice is written back when the export starts.
    mergeBtn_->setMouseDownAction([](ZorButton* b) { b->setSelected(!b->selected()); });
    right->addWidget(mergeBtn_);
    auto* buttons = new QHBoxLayout;
    updateFileAddBtn_ = textButton(this);
    updateFileAddBtn_->setFixedHeight(32);
    updateFileAddBtn_->setMouseDownAction([this](ZorButton*) { addFileAction(); });
    startExportBtn_ = textButton(this);
    startExportBtn_->setFixedHeight(32);
    startExportBtn_->setBackGroundColor(QColor(38, 110, 214));
    startExportBtn_->setBordColor(QColor(38, 110, 214));
    startExportBtn_->setContentColor(Qt::white);
    // There is nothing to export yet; reloadClips enables the button as soon as the list holds a
    // clip.
    startExportBtn_->setEnabled(false);
    startExportBtn_->setMouseDownAction([this](ZorButton*) { startExportAction(); });
    buttons->addWidget(updateFileAddBtn_);
    buttons->addStretch(1);
    buttons->addWidget(startExportBtn_);
    right->addLayout(buttons);
    body->addLayout(right, 2);
    // Has to come last, because it writes to controls from both columns.
    changeLanguage();
}

// Sets every text of the window anew, at first build and after each language change, which may
// also come during an export.
void EasyCutterWindowcontroller::changeLanguage() {
    windowTitlLabel_->setText(QStringLiteral("%1 %2 %3").arg(localized(QStringLiteral("Title")),
                                                             localized(QStringLiteral("Video/Audio Easy Cutter")),
                                                             services::Language::getCurrentVersion()));
    controlkeybordLabel_->setText(localized(QStringLiteral("controlkeyboardLabelstringValue")));
    playpauseLabel_->setText(localized(QStringLiteral("playpauseLabelstringValue")));
    controlmarksLabel_->setText(localized(QStringLiteral("controlmarksLabelstringValue")));
    setMarksLabel_->setText(localized(QStringLiteral("setmarksLabelstringValue")));
    cutClipsLabel_->setText(localized(QStringLiteral("Cut Clips:")));
    // The caption depends on the export's state, so a language change in the middle of a run does
    // not turn the cancel caption back into the export one.
    setButtonText(startExportBtn_, localized(exporting() ? QStringLiteral("CancelexportTitle") : QStringLiteral("Export")));
    setButtonText(cutStartBtn_, localized(QStringLiteral("tool_trimItemTitle")));
    setButtonText(mergeBtn_, QStringLiteral("  ") + localized(QStringLiteral("MerageBtnstringValue")));
    setButtonText(updateFileAddBtn_, localized(QStringLiteral("AddFileBtnTitle")));
    resetCutLeftBtn_->setToolTip(localized(QStringLiteral("ResetStartTip")));
    resetCutRightBtn_->setToolTip(localized(QStringLiteral("ResetEndTip")));
    panel_->retranslate();
    // The order matters from here: the rows are rebuilt first so that the text direction reaches
    // the new ones too, and the time fields are put back to left to right after it was applied to
    // the whole window.
    reloadClips();
    kestrel::widgets::applyTextDirection(this);
    panel_->keepTimesLeftToRight();
}

void EasyCutterWindowcontroller::windowDidLoad() {
    if (!filePath_.isEmpty()) {
        setupDataForFilePath();
        return;
    }
    // Opened without a file (from the earlier main view): it asks for its own once shown.
    enableEditItemShow(false);
    // The request runs later from the main queue, when the window may already be gone; the guarded
    // pointer is null then and nothing is opened.
    QPointer<EasyCutterWindowcontroller> self(this);
    platform::dispatchMainAsync([self] {
        if (self) self->addFileAction();
    });
}

// The clip list and the add file button are not hidden, so another file can still be chosen after
// one that could not be used.
void EasyCutterWindowcontroller::enableEditItemShow(bool show) {
    for (QWidget* w : std::initializer_list<QWidget*>{panel_, keybordTishiView_, cutStartBtn_, resetCutLeftBtn_, resetCutRightBtn_})
        w->setVisible(show);
}

// Locks editing during an export, so clips, merge choice and file stay as they were when it began.
// The export button is left out; exportEndedWith sets it according to the clip list.
void EasyCutterWindowcontroller::enableEdit(bool enabled) {
    panel_->setEditingEnabled(enabled);
    for (ZorButton* b : {mergeBtn_, cutStartBtn_, resetCutLeftBtn_, resetCutRightBtn_, updateFileAddBtn_}) b->setEnabled(enabled);
    clipList_->setRowsEnabled(enabled);
}

void EasyCutterWindowcontroller::setupDataForFilePath() {
    const kestrel::tools::shared::ProbedFiles probed = kestrel::tools::shared::probeMediaFiles({filePath_}, false);
    // The probe got a single path, so the first refused entry, if there is one, belongs to this
    // file.
    if (probed.accepted.isEmpty()) {
        // Nothing to edit: the reason the file cannot be used is shown in place.
        const QString reason = probed.refused.isEmpty() ? QString() : probed.refused.first().reason;
        scrLabel_->setText(QFileInfo(filePath_).fileName() + QStringLiteral(": ") + reason);
        enableEditItemShow(false);
        return;
    }
    loadRecord(probed.accepted.first());
}

// Replaces the shown file and drops its clips without asking; addFile does the asking before it
// gets here.
void EasyCutterWindowcontroller::loadRecord(const kestrel::model::SimpleDataPtr& record) {
    fileData_ = record;
    filePath_ = record->path;
    clips_.clear();
    // The selection is cleared before the panel loads the new file, so a range change during
    // loading finds no clip to write to.
    selected_ = -1;
    reloadClips();
    // One size other than zero is enough to count as a picture; a file with neither is handled as
    // sound only.
    const bool hasPicture = fileData_->sourceData.width != 0 || fileData_->sourceData.height != 0;
    panel_->loadFile(fileData_->path, fileData_->sourceData.duration, hasPicture, 1.0, 0, 0);
    scrLabel_->setText(fileData_->path);
    scrLabel_->setToolTip(fileData_->path);
    enableEditItemShow(true);
}

void EasyCutterWindowcontroller::addFileAction() {
    const QStringList paths = kestrel::tools::shared::chooseMediaFiles(false);
    if (!paths.isEmpty()) addFile(paths.first());
}

// The file is probed before anything is dropped or asked, so a refused file never costs the user
// the clips or a needless question.
void EasyCutterWindowcontroller::addFile(const QString& path) {
    if (exporting()) return;
    const kestrel::tools::shared::ProbedFiles probed = kestrel::tools::shared::probeMediaFiles({path}, false);
    if (probed.accepted.isEmpty()) {
        // With no file shown there is nothing to protect: the refused path becomes the window's
        // file and its reason appears in the source label instead of an alert.
        if (!fileData_) {
            filePath_ = path;
            setupDataForFilePath();
            return;
        }
        // The shown file and its clips stay; the refused one is named with the reason.
        showSimpleAlert(kestrel::tools::shared::refusedFilesMessage(probed.refused));
        return;
    }
    if (!clips_.isEmpty()) {
        // Another file drops the clips of this one: only when the user says so.
        kestrel::widgets::AlertWindowController ask(this);
        ask.setTitle(QStringLiteral("EasyCut_Title"));
        ask.setMessage(QStringLiteral("ReplaceClipsMessage"));
        ask.setLeftBtnTitle(QStringLiteral("alertOKBtn"));
        ask.setRightBtnTitle(QStringLiteral("alertCancelBtn"));
        // Starts as a no, so leaving the dialog by any way other than the left button keeps the
        // clips. The callback may hold a reference to this local because runModal returns before
        // it goes out of scope.
        bool confirmed = false;
        ask.setLeftBtnClickCallbackBlock([&confirmed](bool) { confirmed = true; });
        ask.changeLanguage();
        ask.runModal();
        if (!confirmed) return;
    }
    loadRecord(probed.accepted.first());
}

void EasyCutterWindowcontroller::takeSnapshot() {
    const QString folder = snapshotFolder();
    // An empty path means the picture could not be written. It is stored as well, so after a
    // failure lastSnapshotPath does not name an older picture.
    lastSnapshotPath_ = panel_->snapshot(folder);
    if (lastSnapshotPath_.isEmpty()) {
        showSimpleAlert(localized(QStringLiteral("SnapshotFailedMessage")) + QLatin1Char('\n') + folder);
        return;
    }
    if (shutterSound_) shutterSound_->play();
}

void EasyCutterWindowcontroller::addClipAction() {
    if (!fileData_ || !panel_->hasFile()) return;
    // A time still being typed is committed first; a refused one adds no clip.
    if (!panel_->commitEditingField()) return;
    // Read only after the typed time was committed, or the clip would get the range from before
    // the typing.
    const int64_t start = panel_->startUs(), stop = panel_->stopUs();
    // A range of length zero is refused too: start 3 s with stop 3 s adds nothing.
    if (stop <= start) {
        showSimpleAlert(localized(QStringLiteral("CutRangeEmptyMessage")));
        return;
    }
    CutterTimeItem clip;
    clip.start = float(double(start) / 1e6);
    clip.end = float(double(stop) / 1e6);
    const bool hasPicture = fileData_->sourceData.width != 0 || fileData_->sourceData.height != 0;
    // The picture is the frame at the clip's start. A file without pictures gets a fixed image
    // instead, and no click is played for it.
    clip.thumb = hasPicture ? kestrel::session::videoFrameAt(fileData_->path, start)
                            : services::Language::imageWithfileName(QStringLiteral("ZantImage/Cut/FileList/imgAudio.bmp"));
    // A clip's picture is a snapshot too: it clicks like one.
    if (hasPicture && !clip.thumb.isNull() && shutterSound_) shutterSound_->play();
    panel_->seekUs(start);
    // The new clip goes to the end and is not selected. If another clip was selected it stays so,
    // and further edits on the bar still go to that one.
    clips_.append(clip);
    reloadClips();
    startExportBtn_->setEnabled(true);
}

// Call this after every change to clips_ or selected_. The selected flags are derived here from
// selected_, so at most one row is marked, and none when it is -1.
void EasyCutterWindowcontroller::reloadClips() {
    for (int i = 0; i < clips_.size(); ++i) clips_[i].selected = i == selected_;
    clipList_->reload(clips_);
    // During an export the button's state is left alone; exportEndedWith sets it when the run is
    // over.
    if (!exporting()) startExportBtn_->setEnabled(!clips_.isEmpty());
}

void EasyCutterWindowcontroller::selectClip(int index) {
    // Anything outside the list becomes -1, so the rest of the code can take a value of 0 or more
    // as a valid row.
    selected_ = index >= 0 && index < clips_.size() ? index : -1;
    if (selected_ >= 0) {
        const CutterTimeItem& clip = clips_.at(selected_);
        // Seconds go back to microseconds: a clip from 2.5 to 4 s puts the bar at 2500000 to
        // 4000000. Clearing the selection skips this and leaves the bar where it is.
        panel_->setRange(int64_t(double(clip.start) * 1e6), int64_t(double(clip.end) * 1e6));
        panel_->seekUs(panel_->startUs());
    }
    reloadClips();
}

// A second press on the selected row releases it.
void EasyCutterWindowcontroller::clipPressed(int index) { selectClip(index == selected_ ? -1 : index); }

// Rows below the deleted one move up by one, so with row 3 selected, deleting row 1 leaves the
// selection at 2.
void EasyCutterWindowcontroller::deleteClip(int index) {
    if (index < 0 || index >= clips_.size()) return;
    clips_.removeAt(index);
    // The selection follows its clip, and goes with it.
    if (selected_ == index) selected_ = -1;
    else if (selected_ > index) --selected_;
    reloadClips();
}

void EasyCutterWindowcontroller::moveClip(int index, int delta) {
    // The first row moved up gives -1 and the last moved down gives the size of the list; both are
    // ignored by the check below.
    const int to = index + delta;
    if (index < 0 || index >= clips_.size() || to < 0 || to >= clips_.size()) return;
    // The two neighbours change places, so either may be the selected one. With row 2 selected,
    // moving row 1 down swaps them and the selection becomes 1.
    clips_.swapItemsAt(index, to);
    if (selected_ == index) selected_ = to;
    else if (selected_ == to) selected_ = index;
    reloadClips();
}

void EasyCutterWindowcontroller::pasteClip(int index) {
    if (index < 0 || index >= clips_.size()) return;
    CutterTimeItem copy = clips_.at(index);
    copy.selected = false;
    // The duplicate lands directly below its original. A selected original stays selected, while a
    // selection further down shifts: with row 2 selected, pasting row 0 makes it 3.
    clips_.insert(index + 1, copy);
    if (selected_ > index) ++selected_;
    reloadClips();
}

exportkit::ExportWindowController* EasyCutterWindowcontroller::prepareExportDialog() {
    // The old session was built on the old dialog, so it goes first. The dialog itself is deleted
    // later from the event loop, as this may be reached while one of its own calls is still
    // running.
    session_.reset();
    if (dialog_) dialog_->deleteLater();
    dialog_ = new exportkit::ExportWindowController(this);
    dialog_->setInputFileName(fileData_ ? QFileInfo(fileData_->path).fileName() : QString());
    dialog_->setHiddenMergeAllIntoOne(false);
    // The dialog opens with the window's merge choice; exportCallback reads the final one back.
    dialog_->setIsMergeAllIntoOne(mergeBtn_->selected());
    dialog_->setStartExportCallbackBlock([this](const QString& path) { exportCallback(path); });
    session_ = std::make_unique<exportkit::ExportSession>(dialog_);
    return dialog_;
}

void EasyCutterWindowcontroller::startExportAction() {
    // The export button is disabled for an empty list, but this method is public and can be called
    // without it.
    if (clips_.isEmpty() || !fileData_) return;
    panel_->pause();
    prepareExportDialog()->runModal(this);
}

void EasyCutterWindowcontroller::exportCallback(const QString& proposedPath) {
    if (!dialog_ || !session_ || !fileData_) return;
    // The dialog uses one callback for both purposes: the first call starts the export, and a call
    // while it runs asks for a stop. The rest of the clean-up then waits for exportEndedWith.
    if (exporting()) {
        export_->stop();
        return;
    }
    // The dialog's checkbox, when there is one, holds what the user sees; otherwise the value set
    // beforehand counts.
    const bool merge = dialog_->mergeAllIntoOne ? dialog_->mergeAllIntoOne->selected() : dialog_->isMergeAllIntoOne();
    mergeBtn_->setSelected(merge);
    panel_->pause();
    // The session and the locked controls must be ready before the export starts. A first clip
    // that fails at once could report its end during the start call, and locking after that would
    // leave the window disabled.
    session_->begin();
    enableEdit(false);
    setButtonText(startExportBtn_, localized(QStringLiteral("CancelexportTitle")));
    // The panel's volume is passed on only for a merged file; startSeparate takes no volume.
    const bool reencode = dialog_->reEncoding();
    if (merge)
        export_->startMerged(*fileData_, clips_, panel_->effectiveVolume(), proposedPath, reencode);
    else
        export_->startSeparate(*fileData_, clips_, proposedPath, reencode);
}

// The single way back for all three endings, so whatever exportCallback locked or renamed has to
// be undone here.
void EasyCutterWindowcontroller::exportEndedWith(const EasyExportOutcome& outcome) {
    enableEdit(true);
    setButtonText(startExportBtn_, localized(QStringLiteral("Export")));
    startExportBtn_->setEnabled(!clips_.isEmpty());
    if (session_) {
        switch (outcome.kind) {
        // The target is the new folder for separate files and the written file for a merged
        // export.
        case EasyExportOutcome::Done: session_->finishSucceeded(outcome.target, localized(QStringLiteral("Succeeded converting!"))); break;
        case EasyExportOutcome::Stopped:
            // A stop by the user is not an error, so its message takes the dialog's success
            // display rather than the failure one.
            session_->finishStopped();
            dialog_->showSucceeded(localized(QStringLiteral("Cancel to abort the file converting!")));
            break;
        case EasyExportOutcome::Failed:
            // The session shows the failure here, not showSimpleAlert, so the text is recorded by
            // hand for lastAlertText.
            lastAlertText_ = outcome.failure;
            session_->finishFailed(outcome.failure);
            break;
        }
    }
    // Emitted last, so listeners find the controls enabled again and the session already told of
    // the result.
    Q_EMIT exportEnded();
}

void EasyCutterWindowcontroller::showSimpleAlert(const QString& message) {
    // Stored before the alert opens, so the text can be read while the alert is still on the
    // screen.
    lastAlertText_ = message;
    kestrel::tools::shared::showSimpleAlert(this, message);
}

void EasyCutterWindowcontroller::closeEvent(QCloseEvent* event) {
    if (exporting()) export_->stop();  // the unfinished file is removed by its job
    // Runs with or without an export, so the closed window does not keep the file loaded in its
    // preview.
    panel_->unload();
    kestrel::widgets::ToolWindow::closeEvent(event);
}

}  // namespace kestrel::tools::cutter
