/*
 * Builds and runs the modal window of an export, without doing the export itself. The views are
 * made once, by loadWindow, before the first show, and their texts and widths are set again at
 * each language change. Start and Stop both go to the subclass's startExport; the full output path
 * reaches the owner through one callback, which also serves as the stop request. The owner's
 * answers come back through setExporting, showSucceeded, showFailed and resetFinishState, and
 * these decide which buttons and which result line are seen. Handlers that may open a nested event
 * loop hold a QPointer, because the dialog can be destroyed before they go on.
 */
#include "export/ui/export_dialog_base.h"

#include "widgets/dialogs/alert_window_controller.h"
#include "widgets/dialogs/dark_look.h"

#include "export/ui/dialog_style.h"
#include "export/ui/reveal_in_file_manager.h"
#include "platform/bookmarks.h"
#include "platform/dispatch.h"
#include "platform/notification_center.h"
#include "platform/user_defaults.h"
#include "services/folders.h"
#include "services/language.h"
#include "services/output_name.h"
#include "widgets/named_image_view.h"
#include "widgets/ns_progress_view.h"
#include "widgets/zor_button.h"

#include <QCloseEvent>
#include <memory>
#include <algorithm>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>

namespace exportkit {
namespace {

// Written by selectOutputDirAction once the user has picked a folder, and read back by loadWindow
// in a later dialog.
const QString kOutputDirKey = QStringLiteral("kOutputDir");

// Blocks in the panel's own event loop. Cancelling and accepting with nothing selected both give
// an empty string, which selectOutputDirAction takes as "change nothing".
QString askFolder(QWidget* parent, const QString& startFolder) {
    QFileDialog panel(parent, services::localized(QStringLiteral("Main_Sel_Dir_Hit")), startFolder);
    panel.setFileMode(QFileDialog::Directory);
    panel.setOption(QFileDialog::ShowDirsOnly, true);
    panel.setLabelText(QFileDialog::Accept, services::localized(QStringLiteral("OpenPanelOpenTitle")));
    panel.setLabelText(QFileDialog::Reject, services::localized(QStringLiteral("OpenPanelCancelTitle")));
    if (panel.exec() != QDialog::Accepted || panel.selectedFiles().isEmpty()) return QString();
    return panel.selectedFiles().first();
}

// "/a/b//" becomes "/a/b", so that joining with "/" and a file name gives one separator; a lone
// "/" is kept, since cutting it would leave an empty path.
QString withoutTrailingSeparator(QString path) {
    while (path.size() > 1 && path.endsWith(QLatin1Char('/'))) path.chop(1);
    return path;
}

}  // namespace

ExportDialogBase::ExportDialogBase(QWidget* parent) : QDialog(parent) {
    // CustomizeWindowHint turns off the default title bar hints, so the ones wanted here, title
    // and close box, have to be named.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setModal(true);
    resize(554, 223);
    // Defaults for the three replaceable hooks; the setters in the header swap them. The first two
    // capture this and so are usable as long as the dialog lives.
    folderChooser_ = [this](const QString& start) { return askFolder(this, start); };
    stopConfirmer_ = [this](const QString& key) { return askStop(key); };
    revealer_ = revealInFileManager;
}

// The observer added in loadWindow captures this; left registered, it would be called on a
// destroyed dialog at the next language change.
ExportDialogBase::~ExportDialogBase() { platform::NotificationCenter::defaultCenter().removeObserversOf(this); }

QString ExportDialogBase::defaultOutputFolder() {
    return services::FileManager::moviesFolderPath() + QLatin1Char('/') + services::localized(QStringLiteral("Title"));
}

// Changes the folder for this dialog alone; storing it as the preference is up to
// selectOutputDirAction. The text field is null until loadWindow has run, hence the test.
void ExportDialogBase::setOutputPath(const QString& path) {
    outputPath_ = withoutTrailingSeparator(path);
    if (outputPathTextFiled) outputPathTextFiled->setText(outputPath_);
}

// Reached from runModal, setVisible and ExportSession, so calls after the first return at once.
// The building is not in the constructor because buildOwnViews is virtual and would not reach the
// subclass from there.
void ExportDialogBase::loadWindow() {
    if (loaded_) return;
    loaded_ = true;
    style::styleWindow(this);
    const QString stored = platform::UserDefaults::standard().stringForKey(kOutputDirKey);
    // Set before the views are built, since buildSharedViews copies it into the text field. An
    // empty stored value counts as no choice made.
    outputPath_ = withoutTrailingSeparator(stored.isEmpty() ? defaultOutputFolder() : stored);
    platform::EMBookmark::defaultShareBookmark().BookmarkStartAccessingSecurityScopedResourceWithFilePath(outputPath_);
    // The last argument is the key by which the destructor removes this observer.
    platform::NotificationCenter::defaultCenter().addObserver(
        platform::kChangeLanguageNotification, [this](const platform::Notification&) { changeLanguage(); }, this);
    buildSharedViews();
    // Comes after the shared views, which a subclass may move, and before the result line is
    // placed: with the row left at y 121 and 24 high, bottom() is 144 and the line goes to y 145.
    buildOwnViews();
    // The result line sits under the progress row, wherever the dialog put that row.
    succeededLabel->move(succeededLabel->x(), progressGroup->geometry().bottom() + 1);
    progressTitlelabel->hide();
    progressView->hide();
    // Fills in the titles and fits the widths to them, so it needs every view in place and loaded_
    // already true.
    changeLanguage();
}

// Positions are for the 554 by 223 window. Each view has a Qt parent that deletes it. Most texts
// are left empty here for changeLanguage to set.
void ExportDialogBase::buildSharedViews() {
    windowTitlelabel = new QLabel(this);
    windowTitlelabel->setGeometry(0, 8, 554, 22);
    windowTitlelabel->setAlignment(Qt::AlignCenter);
    style::styleCaption(windowTitlelabel, style::kTitleColor, 14);

    outputTitleLabel = new QLabel(this);
    outputTitleLabel->setGeometry(20, 44, 110, 24);
    style::styleCaption(outputTitleLabel, style::kCaptionColor);
    outputPathBox = new QWidget(this);
    outputPathBox->setGeometry(130, 44, 320, 24);
    style::styleBorderedBox(outputPathBox, 0);
    outputPathTextFiled = new QLineEdit(outputPathBox);
    // Inset by 4 points on each side of the 320 wide box; layoutCaptionColumn keeps this by taking
    // 8 off the box's width.
    outputPathTextFiled->setGeometry(4, 1, 312, 22);
    outputPathTextFiled->setReadOnly(true);
    outputPathTextFiled->setFrame(false);
    outputPathTextFiled->setStyleSheet(QStringLiteral("background: transparent; color: rgba(204, 204, 204, 153);"));
    outputPathTextFiled->setText(outputPath_);

    selectOutputDirBtn = style::makePictureButton(this, QStringLiteral("ZantImage/Reverse/btnBrowsePath"), QStringLiteral("@2x.png"));
    selectOutputDirBtn->setGeometry(458, 44, 34, 24);
    if (selectOutputDirBtn->normalBackgroundImage().isNull()) selectOutputDirBtn->setContentTitle(QStringLiteral("\u2026"));
    selectOutputDirBtn->setMouseDownAction([this](kestrel::widgets::ZorButton*) {
        // The folder chooser runs an event loop of its own, so it is started outside the button's
        // mouse-down handler. Should the dialog be gone by then, self is null and nothing happens.
        platform::dispatchMainAsync([self = QPointer<ExportDialogBase>(this)] {
            if (self) self->selectOutputDirAction();
        });
    });
    outputOpenBtn = style::makePictureButton(this, QStringLiteral("ZantImage/Reverse/btnOpenPath"), QStringLiteral("@2x.png"));
    outputOpenBtn->setGeometry(498, 44, 34, 24);
    if (outputOpenBtn->normalBackgroundImage().isNull()) outputOpenBtn->setContentTitle(QStringLiteral("\u2197"));
    outputOpenBtn->setMouseDownAction([this](kestrel::widgets::ZorButton*) {
        platform::dispatchMainAsync([self = QPointer<ExportDialogBase>(this)] {
            if (self) self->outputOpenAction();
        });
    });

    // Title and bar are placed relative to this group, so a subclass moves the whole row by moving
    // the group.
    progressGroup = new QWidget(this);
    progressGroup->setGeometry(0, 121, 554, 24);
    progressTitlelabel = new QLabel(progressGroup);
    progressTitlelabel->setGeometry(20, 0, 110, 24);
    style::styleCaption(progressTitlelabel, style::kCaptionColor);
    progressView = new kestrel::widgets::NSProgressView(QRectF(130, 4, 402, 16), progressGroup);
    progressView->setGeometry(130, 4, 402, 16);
    progressView->setIsShowProgressLabel(true);
    progressView->progressBackView()->setImageNamed(QStringLiteral("ZantImage/Reverse/pbBottom.bmp"));
    progressView->progressTintView()->setImageNamed(QStringLiteral("ZantImage/Reverse/pbTop.bmp"));
    progressView->setProgress(0);

    succeededLabel = new QLabel(this);
    succeededLabel->setGeometry(130, 150, 402, kFinishedLineHeight);
    // Plain text keeps a file name containing markup characters from being read as rich text.
    succeededLabel->setTextFormat(Qt::PlainText);
    style::styleCaption(succeededLabel, style::kCaptionColor);
    succeededLabel->hide();

    startBtn = style::makePictureButton(this, QStringLiteral("ZantImage/Reverse/btnCommon"), QStringLiteral(".png"));
    startBtn->setGeometry(227, 180, 100, 28);
    // One button both starts and stops: its title changes with the state, its action does not.
    startBtn->setMouseDownAction([this](kestrel::widgets::ZorButton*) { startExport(); });
    openBtn = style::makePictureButton(this, QStringLiteral("ZantImage/Reverse/btnCommon"), QStringLiteral(".png"));
    openBtn->setGeometry(165, 180, 100, 28);
    openBtn->setMouseDownAction([this](kestrel::widgets::ZorButton*) {
        // Deferred like the folder buttons, since openfileAction ends by closing the dialog that
        // holds this button.
        platform::dispatchMainAsync([self = QPointer<ExportDialogBase>(this)] {
            if (self) self->openfileAction();
        });
    });
    openBtn->hide();
    closeBtn = style::makePictureButton(this, QStringLiteral("ZantImage/Reverse/btnCommon"), QStringLiteral(".png"));
    closeBtn->setGeometry(289, 180, 100, 28);
    closeBtn->setMouseDownAction([this](kestrel::widgets::ZorButton*) { closeWindowAction(); });
    closeBtn->hide();
}

// Texts are set first because the layout calls below measure them. Safe to repeat at any time
// after loading, also during a job or after a failure.
void ExportDialogBase::changeLanguage() {
    if (!loaded_) return;
    // An export that has not reported progress yet is running all the same: its button stops it.
    const bool running = exporting_;
    for (kestrel::widgets::ZorButton* button : {startBtn, openBtn, closeBtn}) {
        button->setContentColor(kestrel::widgets::kTextColor);
        button->setOnColor(kestrel::widgets::kHoverTextColor);
    }
    startBtn->setContentTitle(services::localized(running ? QStringLiteral("Stop") : QStringLiteral("Start")));
    openBtn->setContentTitle(services::localized(QStringLiteral("Reverse Open")));
    closeBtn->setContentTitle(services::localized(QStringLiteral("Reverse Close")));
    outputTitleLabel->setText(services::localized(QStringLiteral("gif_miker_src")));
    progressTitlelabel->setText(services::localized(QStringLiteral("Progress:")));
    windowTitlelabel->setText(services::localized(QStringLiteral("Export")));
    setWindowTitle(windowTitlelabel->text());
    layoutCaptionColumn();
    layoutActionButtons();
    // Has to follow layoutCaptionColumn, which puts the result line back into the field column and
    // cuts it to one line.
    if (failed_) placeFailureLine();
    style::applyTextDirection(this, {outputPathTextFiled});
}

void ExportDialogBase::layoutActionButtons() {
    // 100 points wide unless a title needs more; Start stays centred, Open and Close stay a
    // centred pair 24 points apart.
    constexpr int kMinWidth = 100, kPadding = 24, kPairGap = 24;
    // In the 554 wide window the centre is 277: at the minimum width Start begins at 227, Open at
    // 277 - 12 - 100 = 165 and Close at 289.
    const int centre = width() / 2;
    int startWidth = kMinWidth;
    // Both titles are measured, whichever is shown, so the button keeps its width when a job
    // starts or ends.
    for (const char* key : {"Start", "Stop"})
        startWidth = std::max(startWidth, style::textWidth(startBtn, services::localized(QLatin1String(key))) + kPadding);
    // Both buttons of the pair take the width of the wider one. After a failure Start stands in
    // the pair, so its two titles count as well.
    const int pairWidth = std::max({kMinWidth, style::textWidth(openBtn, openBtn->contentTitle()) + kPadding,
                                    style::textWidth(closeBtn, closeBtn->contentTitle()) + kPadding, failed_ ? startWidth : 0});
    openBtn->setGeometry(centre - kPairGap / 2 - pairWidth, openBtn->y(), pairWidth, openBtn->height());
    closeBtn->setGeometry(centre + kPairGap / 2, closeBtn->y(), pairWidth, closeBtn->height());
    // After a failure Start takes Open's place, left of Close.
    if (failed_)
        startBtn->setGeometry(openBtn->geometry());
    else
        startBtn->setGeometry(centre - startWidth / 2, startBtn->y(), startWidth, startBtn->height());
}

// When the text is cut, the tooltip keeps it whole, and layoutCaptionColumn relies on that to cut
// it anew for another width.
void ExportDialogBase::showSucceeded(const QString& text) {
    style::setElidedText(succeededLabel, text);
    succeededLabel->show();
}

// A widest caption of 98 points gives 98 + 2 slack, so the fields start at 20 + 100 + 10 = 130,
// the path box is 320 wide and the bar 402. The limit of 300 leaves them at least 150 and 232.
void ExportDialogBase::layoutCaptionColumn() {
    int widest = 0;
    for (QLabel* caption : {outputTitleLabel, progressTitlelabel})
        widest = std::max(widest, style::textWidth(caption, caption->text()) + kCaptionSlack);
    captionRight_ = std::min(20 + widest + kCaptionGap, 300);
    for (QLabel* caption : {outputTitleLabel, progressTitlelabel})
        caption->resize(captionRight_ - 20 - kCaptionGap, caption->height());
    outputPathBox->setGeometry(captionRight_, outputPathBox->y(), 450 - captionRight_, outputPathBox->height());
    outputPathTextFiled->resize(outputPathBox->width() - 8, outputPathTextFiled->height());
    progressView->setGeometry(captionRight_, progressView->y(), kContentRight - captionRight_, progressView->height());
    succeededLabel->setGeometry(captionRight_, succeededLabel->y(), kContentRight - captionRight_, succeededLabel->height());
    // Starts again from the whole text in the tooltip; cutting the label's text would shorten an
    // already shortened line.
    if (!succeededLabel->text().isEmpty())
        style::setElidedText(succeededLabel, succeededLabel->toolTip().isEmpty() ? succeededLabel->text() : succeededLabel->toolTip());
}

// A cancelled choice leaves folder and preference alone. The path is stored from outputPath_,
// after setOutputPath has trimmed it.
void ExportDialogBase::selectOutputDirAction() {
    const QString path = openFolder();
    if (path.isEmpty()) return;
    setOutputPath(path);
    platform::UserDefaults::standard().setString(kOutputDirKey, outputPath_);
    platform::EMBookmark::defaultShareBookmark().saveOpenFileToBookmarkWithFilePath(outputPath_);
}

// The chooser opens at the default folder, not at the one now selected; with no chooser set the
// result is the same as a cancel.
QString ExportDialogBase::openFolder() { return folderChooser_ ? folderChooser_(defaultOutputFolder()) : QString(); }

void ExportDialogBase::outputOpenAction() {
    // The folder may not exist before a first export, so it is created to have something to
    // reveal.
    services::FileManager::sharedManager().createDirectoryAtPath(outputPath_);
    if (revealer_) revealer_(outputPath_);
}

// After a successful job outputFileName_ holds the name actually written, put there by
// ExportSession::finishSucceeded.
void ExportDialogBase::openfileAction() {
    if (revealer_) revealer_(outputPath_ + QLatin1Char('/') + outputFileName_);
    closeWindowAction();
}

// Calls done directly and so bypasses reject and its stop question. The result is Rejected after a
// finished export too: runModal's return value does not tell success.
void ExportDialogBase::closeWindowAction() {
    hide();
    done(QDialog::Rejected);
}

// Also the first step of begin and showFailed, which then change the buttons as they need.
void ExportDialogBase::resetFinishState() {
    startBtn->setContentTitle(services::localized(QStringLiteral("Start")));
    startBtn->show();
    closeBtn->hide();
    openBtn->hide();
    succeededLabel->hide();
    // buttonsTop_ and heightBeforeFailure_ hold usable values only once showFailed has saved them.
    if (failed_) {
        // Back under the progress row, as wide as the bar, for a finished job's line; the
        // buttons and the dialog's height as before the failure.
        const QRect bar(progressView->mapTo(this, QPoint(0, 0)), progressView->size());
        // The bar's position is relative to progressGroup, hence the mapping to dialog
        // coordinates.
        succeededLabel->setGeometry(bar.x(), progressGroup->geometry().bottom() + 1, bar.width(), kFinishedLineHeight);
        succeededLabel->setWordWrap(false);
        succeededLabel->setToolTip(QString());
        for (kestrel::widgets::ZorButton* button : {startBtn, openBtn, closeBtn}) button->move(button->x(), buttonsTop_);
        resize(width(), heightBeforeFailure_);
    }
    // Cleared before the layout, which would otherwise leave Start in Open's place.
    failed_ = false;
    layoutActionButtons();
}

void ExportDialogBase::showFailed(const QString& line) {
    // Undoes an earlier failure's growth before the button position and height are saved below;
    // otherwise a second failure would save the enlarged values and the dialog would grow each
    // time.
    resetFinishState();
    failed_ = true;
    failedLine_ = line;
    buttonsTop_ = startBtn->y();
    heightBeforeFailure_ = height();
    layoutActionButtons();
    closeBtn->show();
    placeFailureLine();
    succeededLabel->show();
}

// With the row at 121 and the buttons at 180, a text 20 high needs no growth and the label gets
// 180 - 8 - 121 = 51 points. A text 80 high gives 121 + 80 + 8 - 180 = 29: the buttons move to 209
// and a 223 high dialog becomes 252.
void ExportDialogBase::placeFailureLine() {
    // The progress row is hidden after a failure: the line takes its room and its own, from the
    // left margin to the rows' right edge, in more lines where needed (the dialog growing below
    // them), so that a long file name leaves the reason readable.
    constexpr int kMargin = 20, kGap = 8, kMostLines = 4;
    const int top = progressGroup->y();
    const int width = kContentRight - kMargin;
    const QStringList lines = style::wrappedLines(succeededLabel->font(), failedLine_, width).mid(0, kMostLines);
    const QRect drawn = QFontMetrics(succeededLabel->font()).boundingRect(QRect(0, 0, width, 1000), Qt::TextWordWrap, lines.join(QLatin1Char('\n')));
    const int height = std::max(kFinishedLineHeight, drawn.height());
    const int grow = std::max(0, top + height + kGap - buttonsTop_);
    // Counted from the saved position and not the present one, so placing the line again after a
    // language change does not add up.
    for (kestrel::widgets::ZorButton* button : {startBtn, openBtn, closeBtn}) button->move(button->x(), buttonsTop_ + grow);
    resize(this->width(), heightBeforeFailure_ + grow);
    succeededLabel->setGeometry(kMargin, top, width, startBtn->y() - kGap - top);
    // Comes last because the wrapping depends on the label's size; text beyond the room given ends
    // in an ellipsis.
    style::setWrappedText(succeededLabel, failedLine_);
}

int ExportDialogBase::runModal(QWidget* owner) {
    // Loaded before centring, since a subclass's views may change the dialog's size. The
    // setVisible call inside exec then finds it loaded.
    loadWindow();
    if (owner) {
        const QRect area = owner->window()->geometry();
        move(area.x() + (area.width() - width()) / 2, area.y() + (area.height() - height()) / 2);
    }
    return exec();
}

void ExportDialogBase::setExporting(bool exporting) {
    // Cleared before the alert is closed, so that requestStop, resuming after the question, sees
    // that the job is over.
    exporting_ = exporting;
    // The job ended while the stop question was open: there is nothing left to stop.
    if (!exporting_ && stopAlert_) stopAlert_->dissmiss();
}

namespace {

// Centred over the dialog, but with its answers above the dialog's own buttons: the job may end
// and close the question just before a click meant for OK, which must then find no Open or Close
// beneath it.
QPoint stopQuestionPlace(const QWidget* dialog, std::initializer_list<const QWidget*> dialogButtons, const QWidget* question) {
    QPoint place = dialog->mapToGlobal(QPoint((dialog->width() - question->width()) / 2, (dialog->height() - question->height()) / 2));
    QRect below;
    for (const QWidget* button : dialogButtons) below |= QRect(dialog->mapToGlobal(button->geometry().topLeft()), button->size());
    QRect answers;
    for (const auto* answer : question->findChildren<kestrel::widgets::ZorButton*>()) answers |= answer->geometry();
    answers.translate(place);
    constexpr int kClearance = 48;  // more than a title bar that may put the content lower
    // Shifts the question up when its answers come within 48 points of the dialog's buttons. With
    // answers ending at 520 and buttons starting at 500 it moves by 520 + 48 - 500 + 1 = 69, so
    // the answers end at 451.
    if (answers.isValid() && answers.bottom() + kClearance >= below.top() && answers.top() <= below.bottom() + kClearance)
        place.ry() -= answers.bottom() + kClearance - below.top() + 1;
    return place;
}

}  // namespace

// Runs a nested event loop in which the job can end or the dialog be destroyed. The answer is true
// only if the left button's callback ran; any other way of closing leaves it false.
bool ExportDialogBase::askStop(const QString& messageKey) {
    auto* alert = new kestrel::widgets::AlertWindowController(this);
    alert->move(stopQuestionPlace(this, {startBtn, openBtn, closeBtn}, alert));
    alert->setTitle(services::localized(QStringLiteral("Ixy-de-Rz5.title")) + QLatin1Char(' ') +
                    services::Language::getCurrentVersion() + QLatin1Char(' '));
    alert->setMessage(messageKey);
    alert->setLeftBtnTitle(QStringLiteral("alertOKBtn"));
    alert->setRightBtnTitle(QStringLiteral("alertCancelBtn"));
    auto confirmed = std::make_shared<bool>(false);
    alert->setLeftBtnClickCallbackBlock([confirmed](bool) { *confirmed = true; });
    alert->changeLanguage();
    // Lets setExporting close the question when the job ends first.
    stopAlert_ = alert;
    // The owner may close this dialog while the question is open.
    const QPointer<ExportDialogBase> self(this);
    alert->runModal();
    // The alert is a child of this dialog and is destroyed with it, so neither it nor a member may
    // be touched here.
    if (!self) return false;
    stopAlert_ = nullptr;
    alert->deleteLater();
    return *confirmed;
}

// False when there is no owner block, the user declines, the dialog is gone or the job has ended
// meanwhile. With no confirmer set, the request goes out unasked.
bool ExportDialogBase::requestStop(const QString& messageKey) {
    if (!startExportCallbackBlock_) return false;
    const QPointer<ExportDialogBase> self(this);
    if (stopConfirmer_ && !stopConfirmer_(messageKey)) return false;
    // Tested before exporting_ is read, which would be a member of a destroyed object.
    if (!self) return false;
    // The job may have ended while the question was open.
    if (!exporting_ || !startExportCallbackBlock_) return false;
    callStartBlock();
    return true;
}

void ExportDialogBase::callStartBlock() {
    // Replacing the member during the call would destroy the function being run; the copy keeps it
    // alive. An empty block throws when called, so callers check first, as requestStop does.
    const StartBlock block = startExportCallbackBlock_;  // the owner may replace it
    block(outputPath_ + QLatin1Char('/') + outputFileName_);
}

// Keeps only the name, since callStartBlock adds the folder. The name is checked against the
// folder set at this moment, so a later change of folder calls for a new proposal.
void ExportDialogBase::proposeOutputFileName(const QString& base, const QString& extension) {
    const QString path = services::uniqueOutputPath(outputPath_, base, extension);
    outputFileName_ = QFileInfo(path).fileName();
}

void ExportDialogBase::closeEvent(QCloseEvent* event) {
    if (exporting_) {
        // Closing while the job runs asks, as Stop does, and keeps the dialog open: the owner
        // reports the stopped job to it.
        startExport();
        // Ignored whatever the user answered; the base handler would go on to close the dialog.
        event->ignore();
        return;
    }
    QDialog::closeEvent(event);
}

// QDialog calls this for Escape and also from its own closeEvent, which is reached here only with
// no job running.
void ExportDialogBase::reject() {
    // Escape while the job runs is Stop, with its question: a stopped job's file is removed.
    if (exporting_) {
        startExport();
        return;
    }
    QDialog::reject();
}

// show, exec and hide all pass through here; hiding a dialog that was never loaded builds nothing.
void ExportDialogBase::setVisible(bool visible) {
    if (visible) loadWindow();
    QDialog::setVisible(visible);
}

}  // namespace exportkit
