/*
 * Loads one media file, previews it, and turns the chosen split mode into markers on playerSlider.
 * A new file passes through probe and setUp, which stores fileData_, rebuilds the lists, creates
 * the player and ends in selectMode; that switches the controls and calls splitAction to compute
 * the markers. Later edits to a length or a part count lead back to splitAction. A null fileData_
 * means nothing is loaded and keeps the editing controls off. The mode is never stored: mode()
 * reads it from the selected button, so the buttons must be set before anything that depends on
 * it.
 */
#include "tools/splitter/split_window_controller.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QFileInfo>
#include <QLabel>
#include <QMessageBox>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

#include "engine/player/DIVuverIzizud.h"
#include "export/ui/export_session.h"
#include "services/help_class.h"
#include "services/language.h"
#include "tools/shared/kit_controls.h"
#include "tools/shared/media_input.h"
#include "tools/splitter/alert_input_window_controller.h"
#include "tools/splitter/split_points.h"
#include "tools/splitter/split_progress_view.h"
#include "widgets/dialogs/open_panel.h"
#include "widgets/image_view.h"
#include "widgets/zor_button.h"

namespace kestrel::tools::splitter {
namespace {

using services::localized;
using widgets::ZorButton;
namespace kit = kestrel::tools::shared;

// The hook lives in a function-local static, so it is built on first use and shared by all
// windows. While it is empty, popupChosen opens its own dialog.
SplitWindowController::NumberPrompt& numberPrompt() {
    static SplitWindowController::NumberPrompt prompt;
    return prompt;
}
SplitWindowController::MessagePresenter& messagePresenter() {
    static SplitWindowController::MessagePresenter presenter;
    return presenter;
}

// Alpha 178 of 255 lets roughly 30 percent of the background through.
const QColor kDimmedText(170, 177, 185, 178);

}  // namespace

// Replaces the hook for every window, open or not; passing an empty function brings the built-in
// dialog back.
void SplitWindowController::setNumberPrompt(NumberPrompt prompt) { numberPrompt() = std::move(prompt); }
void SplitWindowController::setMessagePresenter(MessagePresenter presenter) { messagePresenter() = std::move(presenter); }

SplitWindowController::SplitWindowController(QWidget* parent) : kestrel::widgets::ToolWindow(parent) {
    resize(1040, 680);
    setMinimumSize(900, 600);
    // Layouts stay left to right in every language; only text controls follow the language.
    setLayoutDirection(Qt::LeftToRight);
    // Must run first: enableEdit dereferences the control pointers, which are null until the views
    // are built.
    buildViews();
    enableEdit(false);
    changeLanguage();
}

// The child widgets outlive this destructor body, since the QWidget base deletes them afterwards.
// Connections and delegates are therefore cut here, so that no child calls into a window whose own
// part is already gone.
SplitWindowController::~SplitWindowController() {
    kit::disconnectChildren(this);
    if (playerTimer_) playerTimer_->stop();
    averageTextField->setMouseDelegate(nullptr);
    volumeSlider->setDelegate(nullptr);
    // A running split is stopped; the job removes the piece it was writing once its run returns.
    if (job_) job_->stop();
}

// Starts from disabled controls; they come on only if filePath_ is set and its file is accepted,
// because setUp ends in selectMode.
void SplitWindowController::windowDidLoad() {
    enableEdit(false);
    changeLanguage();
    setUpDataWithFilePath();
    kit::applyToolTextDirection(this);
}

// The player's own duration takes precedence once a preview exists; the probed one serves without
// a player, and 0 means no file. maxEqualParts reads the probed value in either case.
double SplitWindowController::durationSeconds() const {
    if (player_) return player_->duration().seconds();
    return fileData_ ? fileData_->sourceData.duration : 0.0;
}

bool SplitWindowController::playing() const { return player_ && player_->playerStatus() == 1; }

double SplitWindowController::positionSeconds() const { return player_ ? player_->currentTime().seconds() : 0.0; }

// The extra millisecond absorbs rounding just below a whole second: 9.9995 s gives 10 parts, while
// 7.6 s gives 7. The floor of 2 applies even to a file shorter than two seconds, and it keeps the
// range in setAverage valid, as std::clamp needs a low bound no greater than the high one.
int SplitWindowController::maxEqualParts() const {
    const double seconds = fileData_ ? double(fileData_->sourceData.duration) : 0.0;
    return int(std::max(2.0, std::floor(seconds + 1e-3)));
}

// Rebuilds both lists while keeping the current choice, so it serves a new file as well as a
// change of language. An empty list is the sign to pick a default instead.
void SplitWindowController::fillPopups() {
    const double duration = fileData_ ? fileData_->sourceData.duration : 0.0;
    const double size = fileData_ ? fileData_->sourceData.fileSize : 0.0;
    auto fill = [](QComboBox* popup, const QList<int>& values, const QString& unit, double chosen) {
        // Clearing and refilling would otherwise emit index changes for every intermediate state.
        QSignalBlocker block(popup);
        popup->clear();
        // The number is stored as a double because findData compares it with the double in chosen.
        for (int value : values) popup->addItem(QStringLiteral("%1 %2").arg(value).arg(unit), double(value));
        // A custom length stays in the list, in the new language.
        if (chosen > 0 && popup->findData(chosen) < 0) popup->addItem(QStringLiteral("%1 %2").arg(chosen).arg(unit), chosen);
        // This entry carries no number and has to stay last: popupChosen recognises it by its
        // position alone.
        popup->addItem(localized(QStringLiteral("SplitCustomValue")));
        const int wanted = popup->findData(chosen);
        // A value that is not in the list gives -1, which becomes the first entry.
        popup->setCurrentIndex(std::max(0, wanted));
        return popup->currentIndex();
    };
    // The default is a quarter of the total, rounded up: 30 s gives 7.5 and so 8. Otherwise the
    // number is read back from the shown text, which lets the choice survive when the unit word
    // changes.
    const double time = split_timepopBtn->count() == 0 ? std::ceil(float(duration) * 0.25f) : firstNumber(split_timepopBtn->currentText());
    const double bytes = split_sizepopBtn->count() == 0 ? std::ceil(float(size) * 0.25f) : firstNumber(split_sizepopBtn->currentText());
    timeChoice_ = fill(split_timepopBtn, timeListValues(duration), localized(QStringLiteral("SecsValue")), time);
    sizeChoice_ = fill(split_sizepopBtn, sizeListValues(size), localized(QStringLiteral("MBValue")), bytes);
    showPopupTitles();
}

// The visible text sits in separate labels, so this must follow each index change, including those
// made while the popup's signals are blocked.
void SplitWindowController::showPopupTitles() {
    split_timepopTextField->setText(split_timepopBtn->currentText());
    split_sizepopTextField->setText(split_sizepopBtn->currentText());
}

// Touches no member, so a refused file leaves the loaded one in place. One path goes in, hence the
// first accepted record is the one asked for.
kestrel::model::SimpleDataPtr SplitWindowController::probe(const QString& path) {
    const kit::ProbedFiles probed = kit::probeMediaFiles({path}, false);
    if (!probed.accepted.isEmpty()) return probed.accepted.first();
    showMessage(kit::refusedFilesMessage(probed.refused));
    return nullptr;
}

// An empty path returns false without a message, which is the normal case for a window opened with
// no file.
bool SplitWindowController::setUpDataWithFilePath() {
    if (filePath_.isEmpty()) return false;
    kestrel::model::SimpleDataPtr record = probe(filePath_);
    if (!record) return false;
    setUp(record);
    return true;
}

// Expects filePath_ to name the record's file already, since the extension and the player are
// taken from it. The player is created before selectMode because the markers and the total time
// use durationSeconds.
void SplitWindowController::setUp(const kestrel::model::SimpleDataPtr& record) {
    fileData_ = record;
    const auto& source = fileData_->sourceData;
    fileData_->targetData.extension = QFileInfo(filePath_).suffix();
    // Emptying both lists makes fillPopups choose fresh quarter defaults instead of carrying over
    // the previous file's lengths.
    split_timepopBtn->clear();
    split_sizepopBtn->clear();
    fillPopups();
    resolutionValueLabel->setText(QStringLiteral("%1x%2").arg(source.width).arg(source.height));
    resoucefilesizeValueLabel->setText(QStringLiteral("%1 %2").arg(double(source.fileSize), 0, 'f', 2).arg(localized(QStringLiteral("MBValue"))));
    resouceTotaltimeValueLabel->setText(services::HelpClass::returnTimeToStr(source.duration));
    // Volume runs from 0 to 2 and the slider from 0 to 1, so normal volume 1.0 sits at the middle,
    // 0.5.
    volumeSlider->setProgress(float(fileData_->volume * 0.5));
    initPlayer();
    // Set before selectMode, whose splitAction reads this field to place the single marker between
    // two halves.
    averageTextField->setText(QStringLiteral("2"));
    averageLimitLabel->hide();
    selectMode(SplitMode::Average);
}

// Manual is also the answer when no button is selected, as before the first selectMode.
SplitMode SplitWindowController::mode() const {
    if (split_timeBtn->selected()) return SplitMode::Time;
    if (split_sizeBtn->selected()) return SplitMode::Size;
    if (split_averageBtn->selected()) return SplitMode::Average;
    return SplitMode::Manual;
}

// Asking to enable without a file still disables. Within an enabled window, the value controls of
// a mode work only while that mode is selected.
void SplitWindowController::enableEdit(bool enabled) {
    const bool on = enabled && fileData_;
    for (QWidget* w : std::initializer_list<QWidget*>{split_timeBtn, split_sizeBtn, split_averageBtn, split_manuallyBtn,
                                                      playBtn, volumeBtn, splitItemBtn})
        w->setEnabled(on);
    playerSlider->setDisable(!on);
    volumeSlider->setDisable(!on);
    const SplitMode current = mode();
    // The value frame of the mode shown reads in full colour with its arrow; the others dimmed.
    const auto frame = [&](QWidget* bg, QLabel* text, QComboBox* popup, bool active) {
        popup->setEnabled(on && active);
        QPalette palette = text->palette();
        palette.setColor(QPalette::WindowText, on && active ? kit::kToolText : kDimmedText);
        text->setPalette(palette);
        if (auto* arrow = bg->findChild<widgets::ImageView*>())
            arrow->setImage(services::Language::pixmapWithfileName(on && active ? QStringLiteral("ZantImage/Split/btnSpinDown_Normal@2x.png")
                                                                               : QStringLiteral("ZantImage/Split/btnSpinDown_Disable@2x.png")));
    };
    frame(split_timepopBgView, split_timepopTextField, split_timepopBtn, current == SplitMode::Time);
    frame(split_sizepopBgView, split_sizepopTextField, split_sizepopBtn, current == SplitMode::Size);
    const bool average = on && current == SplitMode::Average;
    averageTextField->setEnabled(average);
    averagestepperUpBtn->setEnabled(average);
    averagestepperDownBtn->setEnabled(average);
    // These buttons depend on the markers and on a running export, not on the argument, so they
    // are worked out separately.
    refreshPointButtons();
    refreshTransport();
}

// Sets all four buttons together, so exactly one stays selected.
void SplitWindowController::selectMode(SplitMode mode) {
    split_timeBtn->setSelected(mode == SplitMode::Time);
    split_sizeBtn->setSelected(mode == SplitMode::Size);
    split_averageBtn->setSelected(mode == SplitMode::Average);
    split_manuallyBtn->setSelected(mode == SplitMode::Manual);
    // Manual mode starts from an empty bar, because splitAction adds no points for it.
    playerSlider->removeAllSplitItem();
    const bool manual = mode == SplitMode::Manual;
    for (QWidget* w : std::initializer_list<QWidget*>{splitItemBtn, leftMoveBtn, rightMoveBtn, deletedItemBtn}) w->setVisible(manual);
    splitTimeLabel->setVisible(manual);
    if (manual) splitTimeLabel->setText(localized(QStringLiteral("SplitManualHint")));
    if (mode != SplitMode::Average) averageLimitLabel->hide();
    // Has to follow the button changes above, since it asks mode() which value frame to light up.
    enableEdit(true);
    totalTimeLabel->setText(QStringLiteral("/ ") + services::HelpClass::returnTimeToStr(durationSeconds()));
    splitAction();
}

// Replaces the markers with those computed for the current mode. Manual mode returns before the
// bar is cleared, so hand-placed markers survive a call.
void SplitWindowController::splitAction() {
    if (!fileData_) return;
    QList<double> points;
    switch (mode()) {
    // Length and total share a unit, seconds here and megabytes in the size case, so one helper
    // serves both.
    case SplitMode::Time: points = pointsForLength(firstNumber(split_timepopBtn->currentText()), durationSeconds()); break;
    case SplitMode::Size:
        points = pointsForLength(firstNumber(split_sizepopBtn->currentText()), fileData_->sourceData.fileSize);
        break;
    case SplitMode::Average: points = pointsForEqualParts(averageTextField->text().toDouble()); break;
    case SplitMode::Manual: refreshPointButtons(); return;
    }
    // Every computed point is kept, however close the markers come on the bar.
    playerSlider->removeAllSplitItem();
    for (double p : points) playerSlider->addSplitItemTime(float(p));
    refreshPointButtons();
}

// Type 1 means the time list and any other value the size list. The reference lets the shared code
// below update the matching remembered index.
void SplitWindowController::popupChosen(QComboBox* popup, int type) {
    int& remembered = type == 1 ? timeChoice_ : sizeChoice_;
    // The last entry asks for a custom value; any other is taken as it stands.
    if (popup->currentIndex() == popup->count() - 1) {
        const double max = type == 1 ? durationSeconds() : fileData_->sourceData.fileSize;
        const QString unit = localized(type == 1 ? QStringLiteral("SecsValue") : QStringLiteral("MBValue"));
        QString typed;
        if (numberPrompt()) {
            // An installed hook answers in place of the modal dialog, and its text goes through
            // the same parsing.
            typed = numberPrompt()(type, max);
        } else {
            AlertInputWindowController prompt(this);
            // The length and size as the window's own fields show them (7.6 s is not "8 s").
            const QString told = type == 1 ? resouceTotaltimeValueLabel->text() : resoucefilesizeValueLabel->text();
            prompt.setTexts(windowTitleLabel->text(),
                            QStringLiteral("%1 %2").arg(localized(type == 1 ? QStringLiteral("AlertTimeInfomation")
                                                                           : QStringLiteral("AlertSizeInfomation")),
                                                        told),
                            localized(type == 1 ? QStringLiteral("CustomTimeLabelTitle") : QStringLiteral("CustomSizeLabelTitle")),
                            unit);
            prompt.setMaxNumber(max);
            prompt.exec();
            typed = prompt.answer();
        }
        const double value = leadingNumber(typed);
        // The index changes below must not be reported as new choices, which could enter this
        // method again.
        QSignalBlocker block(popup);
        if (value > 0) {
            // A value already listed is selected, not added a second time.
            int index = popup->findData(value);
            if (index < 0) {
                // Inserted just before the custom entry. With 5 entries the new one goes to index
                // 4 and the custom one moves to 5; the count is now 6, so 6 - 2 finds the new
                // entry.
                popup->insertItem(popup->count() - 1, QStringLiteral("%1 %2").arg(value).arg(unit), value);
                index = popup->count() - 2;
            }
            popup->setCurrentIndex(index);
        } else {
            // Nothing given: the length chosen before stays, and so do the points.
            popup->setCurrentIndex(std::clamp(remembered, 0, popup->count() - 2));
            // The index was moved back silently, so the label still has to be brought in line.
            showPopupTitles();
            return;
        }
    }
    remembered = popup->currentIndex();
    showPopupTitles();
    splitAction();
}

// Brings a requested count into the allowed range, writes it to the field and recomputes the
// markers. For a 7.6 s file, 20 becomes 7 with the note shown, while 1 becomes 2 without a note.
void SplitWindowController::setAverage(long long asked) {
    const long long limit = maxEqualParts();
    const long long count = std::clamp<long long>(asked, 2, limit);
    averageTextField->setText(QString::number(count));
    // Asking for more parts than seconds is answered with what the file holds, and said.
    if (asked > limit) {
        averageLimitLabel->setText(localized(QStringLiteral("SplitPartsLimitNote")).arg(limit));
        averageLimitLabel->show();
    } else {
        averageLimitLabel->hide();
    }
    splitAction();
}

// Takes over typed text. In the empty case the count comes from the bar, where n markers separate
// n + 1 parts.
void SplitWindowController::commitAverage() {
    const QString text = averageTextField->text();
    if (text.isEmpty()) {
        // An emptied field keeps the count the bar shows.
        averageTextField->setText(QString::number(playerSlider->count() + 1));
        return;
    }
    // Text that does not convert, such as a number too long for 64 bits, is treated as the largest
    // request, so it ends at the limit with the note shown.
    bool ok = false;
    const long long asked = text.toLongLong(&ok);
    setAverage(ok ? asked : std::numeric_limits<long long>::max());
}

// Stepping up at the limit asks for one more and so brings up the note; stepping down stops at 2.
// Unreadable text counts as 0, and both directions then give 2.
void SplitWindowController::stepAverage(int delta) {
    const long long value = averageTextField->text().toLongLong();
    setAverage(delta > 0 ? value + 1 : std::max<long long>(value - 1, 2));
}

// A press in the field turns the steppers on directly; the next enableEdit works their state out
// again from the mode.
void SplitWindowController::actionMouseDownForTextFieldBlock(kestrel::widgets::RDTextField* field) {
    if (field != averageTextField) return;
    averagestepperUpBtn->setEnabled(true);
    averagestepperDownBtn->setEnabled(true);
}

// Call after any change to the markers, the selection or the export state. With three markers, the
// first selected allows only the right button, the middle one both and the last only the left; a
// negative selection allows neither.
void SplitWindowController::refreshPointButtons() {
    const int count = playerSlider->count();
    const int selected = playerSlider->selectedSplitIndex();
    const bool editing = fileData_ && !exporting();
    leftMoveBtn->setEnabled(editing && count >= 2 && selected >= 1);
    rightMoveBtn->setEnabled(editing && count >= 2 && selected >= 0 && selected < count - 1);
    // Needs a marker but not a selected one.
    deletedItemBtn->setEnabled(editing && count > 0);
    // Without a marker there is nothing to cut, so export stays off.
    startExportBtn->setEnabled(fileData_ && !exporting() && count > 0);
}

// The panel allows several files, of which the first is loaded.
void SplitWindowController::addFileAction() {
    widgets::OpenPanelRequest request = widgets::standardOpenPanelRequest();
    request.message.clear();
    request.allowsMultipleSelection = true;
    request.allowedFileTypes = kit::mediaFileExtensions();
    const QStringList chosen = widgets::runOpenPanel(request);
    if (chosen.isEmpty()) return;
    // A file that cannot be split is refused before anything of the loaded one changes.
    kestrel::model::SimpleDataPtr record = probe(chosen.first());
    if (!record) return;
    // Assigned only after the probe succeeds, and before setUp, which reads it.
    filePath_ = chosen.first();
    setUp(record);
}

// Tears down the old preview, then builds one for filePath_. If no player can be made, player_
// stays null and the other methods work without a preview.
void SplitWindowController::initPlayer() {
    if (playerTimer_) playerTimer_->stop();
    resumeAfterSeek_ = false;
    player_.reset();
    // Cleared right after deletion, because the early returns below would otherwise leave a
    // dangling pointer for the next call to delete again.
    delete audioLogo_;
    audioLogo_ = nullptr;
    if (!fileData_) return;
    player_ = player::DIVuverIzizud::initWithString(filePath_.toStdString(), QRectF(QPointF(0, 0), QSizeF(contentLeftView->size())));
    if (!player_) return;
    QWidget* view = player_->view();
    view->setParent(contentLeftView);
    contentLeftView->layout()->addWidget(view);
    view->show();
    // Muting belongs to the window, so it carries over to a newly loaded file.
    player_->SetVolume(muted_ ? 0.0 : fileData_->volume);
    player_->seekTime(platform::MediaTime::fromSeconds(1.0 / 30.0));
    // At the end the preview rewinds and waits. The knob is set separately because seekToFraction
    // moves only the player and the time label.
    player_->setPlayerDidEndBlock([this] {
        playerTimer_->stop();
        seekToFraction(0);
        playerSlider->setProgress(0);
        refreshTransport();
    });
    // Zero width and height together mark a file without a picture.
    if (fileData_->sourceData.width == 0 && fileData_->sourceData.height == 0) {
        // A sound-only file shows its picture over the dark preview.
        audioLogo_ = new widgets::ImageView(contentLeftView);
        audioLogo_->setImageScaling(widgets::ImageScaling::AxesIndependently);
        audioLogo_->setImage(services::Language::pixmapWithfileName(QStringLiteral("ZantImage/Join/FileList/imgAudio.bmp")));
        contentLeftView->layout()->addWidget(audioLogo_);
        view->hide();
    }
    showPlayerPosition();  // a new file's preview: not where the previous file's stood
    refreshTransport();
}

// Derives the button states from the player itself, so it must be called after each start, pause
// or stop.
void SplitWindowController::refreshTransport() {
    const bool isPlaying = playing();
    playBtn->setSelected(isPlaying);
    kit::setStatePictures(playBtn, isPlaying ? QStringLiteral("ZantImage/Join/btnPause") : QStringLiteral("ZantImage/Join/btnPlay"),
                          QStringLiteral("@2x.png"));
    playBtn->setToolTip(localized(isPlaying ? QStringLiteral("SplitPauseTitle") : QStringLiteral("SplitPlayTitle")));
    pauseBtn->setEnabled(isPlaying);
}

// The polling timer runs only during playback. Starting an export also comes through here to pause
// a playing preview.
void SplitWindowController::playToggle() {
    if (!player_) return;
    if (playing()) {
        playerTimer_->stop();
        player_->pause();
    } else {
        player_->play();
        playerTimer_->start();
    }
    refreshTransport();
}

void SplitWindowController::stopAction() {
    if (!player_) return;
    // Forgets a pending resume, so that an explicit stop is not undone by it.
    resumeAfterSeek_ = false;
    playerTimer_->stop();
    player_->stop();
    seekToFraction(0);
    playerSlider->setProgress(0);
    refreshTransport();
}

// Unmuting does not return to an earlier level: it sets volume 1.0 and the slider to its matching
// midpoint.
void SplitWindowController::muteToggle() {
    muted_ = !muted_;
    volumeBtn->setSelected(muted_);
    if (muted_) {
        volumeSlider->setProgress(0);
    } else if (fileData_) {
        fileData_->volume = 1.0;
        volumeSlider->setProgress(0.5f);
    }
    if (player_ && fileData_) player_->SetVolume(muted_ ? 0.0 : fileData_->volume);
}

// The inverse of the mapping in setUp: slider 0.25 gives volume 0.5 and a full slider gives 2.0.
// The level is kept in the file's record as well as sent to the player.
void SplitWindowController::setVolumeFromSlider(float progress) {
    if (!fileData_) return;
    fileData_->volume = double(progress) * 2.0;
    if (player_) player_->SetVolume(fileData_->volume);
}

// Press, drag and release are handled alike, so the volume follows the slider during the whole
// gesture.
void SplitWindowController::actionMouseDownForProgressSliderBlock(kestrel::widgets::RDProgressSlider*, float progress) {
    setVolumeFromSlider(progress);
}
void SplitWindowController::actionProgressForProgressSliderBlock(kestrel::widgets::RDProgressSlider*, float progress) {
    setVolumeFromSlider(progress);
}
void SplitWindowController::actionMouseUpForProgressSliderBlock(kestrel::widgets::RDProgressSlider*, float progress) {
    setVolumeFromSlider(progress);
}

// A fraction of 0.25 in a 40 s file seeks to 10 s. The label is updated even without a player.
void SplitWindowController::seekToFraction(float fraction) {
    const double seconds = double(fraction) * durationSeconds();
    if (player_) player_->seekTime(platform::MediaTime::fromSeconds(seconds));
    playerCurrentTimeLabel->setText(services::HelpClass::returnTimeToStr(seconds));
}

void SplitWindowController::showPlayerPosition() {
    if (!player_) return;
    const double duration = durationSeconds();
    const double now = player_->currentTime().seconds();
    // A zero duration would divide by zero, so the knob then stays where it is.
    if (duration > 0) playerSlider->setProgress(float(now / duration));
    playerCurrentTimeLabel->setText(services::HelpClass::returnTimeToStr(now));
}

// The position is drawn before the status check, so the place where playback halted is still shown
// on the last tick.
void SplitWindowController::pollPlayer() {
    if (!player_) return;
    showPlayerPosition();
    // Catches playback that ended without going through playToggle or stopAction.
    if (!playing()) {
        playerTimer_->stop();
        refreshTransport();
    }
}

// An installed presenter replaces the modal box entirely; otherwise the call blocks until the box
// is closed.
void SplitWindowController::showMessage(const QString& text) {
    if (messagePresenter()) {
        messagePresenter()(text);
        return;
    }
    QMessageBox box(QMessageBox::Warning, windowTitleLabel->text(), text, QMessageBox::Ok, this);
    box.button(QMessageBox::Ok)->setText(localized(QStringLiteral("OKBtnTitle")));
    box.exec();
}

// Pauses the preview and asks a running job to stop, but releases neither the player nor the
// loaded file; that is left to destruction.
void SplitWindowController::closeEvent(QCloseEvent* event) {
    if (playerTimer_) playerTimer_->stop();
    if (player_) player_->pause();
    if (job_) job_->stop();
    ToolWindow::closeEvent(event);
}

}  // namespace kestrel::tools::splitter
