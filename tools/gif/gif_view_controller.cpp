/*
 * Runs the life of the GIF maker view: setup, first show, loading a video, changing mode, refusing
 * files and closing. The constructor builds the controls before it fills their texts, and loading
 * waits for the first show, so the start mode and path can be set in between. loadVideo replaces
 * the duration, range and sizes and then refreshes the fields and player. selectMode sets mode_,
 * which the other methods read, and decides which controls and which player are used. Typed values
 * are committed when a field loses the focus, so editing has to end before the mode changes or the
 * window closes.
 */
#include "tools/gif/gif_view_controller.h"

#include <QFileInfo>
#include <QGridLayout>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>

#include "export/ui/export_session.h"
#include "platform/notification_center.h"
#include "session/jobs/job.h"
#include "session/media/gif_media_info.h"
#include "session/preview/gif_preview.h"
#include "services/language.h"
#include "tools/gif/gif_photo_grid.h"
#include "tools/gif/gif_view_support.h"
#include "tools/shared/kit_controls.h"
#include "tools/shared/media_input.h"
#include "tools/shared/time_field_group.h"
#include "widgets/dialogs/file_kinds.h"
#include "widgets/dialogs/open_panel.h"
#include "widgets/zor_button.h"

namespace gif {

namespace rules = kestrel::tools::gif;
namespace session = kestrel::session;
namespace kit = kestrel::tools::shared;
using namespace detail;

GIFViewController::GIFViewController(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("gifView"));
    setAttribute(Qt::WA_StyledBackground, true);
    // Text runs right to left in Arabic, but the window's layout is never mirrored.
    setLayoutDirection(Qt::LeftToRight);
    preview_ = std::make_unique<session::GifPreview>();
    connect(preview_.get(), &session::GifPreview::playFinished, this, [this] { playFinished(); });
    buildViews();
    changeLanguage();
    // The last argument ties the observer to this view, and the destructor removes it by the same
    // pointer.
    platform::NotificationCenter::defaultCenter().addObserver(
        platform::kChangeLanguageNotification, [this](const platform::Notification&) { changeLanguage(); }, this);
    previewTimer_ = new QTimer(this);
    previewTimer_->setInterval(kPollMs);
    connect(previewTimer_, &QTimer::timeout, this, &GIFViewController::pollPreview);
    // There is no video yet, so the times cannot be typed. loadVideo unlocks them when a file has
    // been read.
    for (kit::TimeFieldGroup* group : {startTextBgView, endTextBgView}) group->setEditable(false);
    // At first the steppers step the start's seconds.
    startTextBgView->pressField(2);
}

GIFViewController::~GIFViewController() {
    // A field that still has the focus commits while the base class destroys it: it must not
    // reach this half-destroyed view or the preview about to go.
    kit::disconnectChildren(this);
    platform::NotificationCenter::defaultCenter().removeObserversOf(this);
    // The sliders are child widgets and outlive this destructor's body, so their pointers back to
    // the view are cleared here.
    cutTimeSlider->setDelegate(nullptr);
    gifPlayerSlider->setDelegate(nullptr);
    volumeSlider->setDelegate(nullptr);
    for (kestrel::widgets::RDTextField* field : {outputSizeWidthField, outputSizeHeightField, outputFrameRateField,
                                                 photostoGif_SizeWidthField, photostoGif_SizeHeightField, photostoGif_FrameRateField})
        field->setMouseDelegate(nullptr);
    if (job_) job_->stop();
    // The engine's preview view lives in our layout; the preview must not outlive it unparented.
    preview_.reset();
}

double GIFViewController::fps(Mode mode) const {
    switch (mode) {
        case Mode::VideoToGif: return vtoGifFps_;
        case Mode::VideoToPictures: return vtoJpgFps_;
        case Mode::PhotosToGif: return ptoGifFps_;
    }
    // Reached only by a value outside the enum.
    return vtoGifFps_;
}

// Returns a reference, so what a caller writes stays with the current mode's size. Photo mode
// falls to gifSize_ here.
rules::OutputSize& GIFViewController::videoSize() { return mode_ == Mode::VideoToPictures ? pictureSize_ : gifSize_; }

void GIFViewController::showEvent(QShowEvent* event) {
    if (!loaded_) {
        // Set before loading, because a refusal message there runs its own event loop, and another
        // show event meanwhile must not load a second time.
        loaded_ = true;
        viewDidLoad();
    }
    QWidget::showEvent(event);
}

void GIFViewController::viewDidLoad() {
    for (kestrel::widgets::RDTextField* field : {outputSizeWidthField, outputSizeHeightField, outputFrameRateField,
                                                 photostoGif_SizeWidthField, photostoGif_SizeHeightField, photostoGif_FrameRateField})
        field->setEnabled(true);
    // The file the window was opened with is refused by name as one added later is, and the
    // window stays empty rather than showing blank fields for it.
    if (!videoPath_.isEmpty() && refusedVideo(videoPath_)) videoPath_.clear();
    loadVideo(videoPath_);
    // 1 opens on photos, -1 on video to pictures, and other values, such as 0, on video to GIF.
    selectMode(tabState_ == 1 ? Mode::PhotosToGif : tabState_ == -1 ? Mode::VideoToPictures : Mode::VideoToGif);
    kit::applyToolTextDirection(this);
}

void GIFViewController::setTabState(qint64 value) {
    tabState_ = value;
    showTitle();
}

void GIFViewController::endEditing() {
    // Clearing the focus makes a number field send editingFinished, which commits its text. A
    // focus outside this view is left alone.
    if (QWidget* focused = focusWidget(); focused && isAncestorOf(focused)) focused->clearFocus();
}

void GIFViewController::loadVideo(const QString& path) {
    videoPath_ = path;
    const session::GifMediaInfo info = session::probeGifMedia(path);
    // A clip of 12 seconds gives 12000000 here, and the range runs from 0 to that. An unreadable
    // or empty path gives 0, so the range is empty, the labels are blank and the time fields are
    // locked.
    durationUs_ = info.ok ? info.duration_us : 0;
    startUs_ = 0;
    endUs_ = durationUs_;
    gifSize_ = rules::initialGifSize(info.width, info.height);
    pictureSize_ = rules::initialPictureSize(info.width, info.height);
    videoSizeLabel->setText(info.ok ? QStringLiteral("%1 x %2").arg(info.width).arg(info.height) : QString());
    videoFpsLabel->setText(info.ok ? QString::asprintf("%.2f fps", info.fps) : QString());
    addFileBtn->setToolTip(path);
    cutTimeSlider->setLowerValue(0, 1);
    for (kit::TimeFieldGroup* group : {startTextBgView, endTextBgView}) group->setEditable(info.ok);
    resetTextFields();
    refreshOutputFields();
    if (mode_ != Mode::PhotosToGif) initPlayer();
}

void GIFViewController::selectMode(Mode mode) {
    // Must precede the change of mode_: a rate typed under video to GIF is committed with the mode
    // still current, and would otherwise go to the newly chosen one.
    endEditing();
    // Compared while mode_ still holds the old mode. Going between the two video modes gives
    // false, so the preview can carry on.
    const bool photoChange = (mode == Mode::PhotosToGif) != (mode_ == Mode::PhotosToGif);
    mode_ = mode;
    videotoGifBtn->setSelected(mode == Mode::VideoToGif);
    videotoJpgBtn->setSelected(mode == Mode::VideoToPictures);
    photostoGifBtn->setSelected(mode == Mode::PhotosToGif);
    {
        // The marker under the chosen tab.
        auto* grid = static_cast<QGridLayout*>(selectTabView->parentWidget()->layout());
        const int column = mode == Mode::VideoToGif ? 0 : mode == Mode::VideoToPictures ? 1 : 2;
        // The bar is taken out first, so the grid does not keep an item for its old cell.
        grid->removeWidget(selectTabView);
        grid->addWidget(selectTabView, 1, column);
    }
    const bool photos = mode == Mode::PhotosToGif;
    videoSetsView->setVisible(!photos);
    photosSetsView->setVisible(photos);
    cutTimeSlider->setVisible(!photos);
    middleTimeTextField->setVisible(!photos);
    gifPlayerSlider->setVisible(photos);
    playSelectBtn->setVisible(!photos);
    volumeBtn->setVisible(!photos);
    volumeSlider->setVisible(!photos);
    fileShowMessageView->setVisible(photos && files_.isEmpty());
    refreshOutputFields();
    // The second condition covers a view that has no preview yet, even if the mode has not
    // changed.
    if (photoChange || !previewView_) {
        stopAction();
        if (photos) initGifPlayer();
        else initPlayer();
    }
}

// Runs the action once, kDebounceMs after the last press, since each call restarts the timer. The
// timer is made and connected on first use only, so one timer member must always be used with the
// same action.
void GIFViewController::debounce(QTimer*& timer, void (GIFViewController::*action)()) {
    if (!timer) {
        timer = new QTimer(this);
        timer->setSingleShot(true);
        timer->setInterval(kDebounceMs);
        connect(timer, &QTimer::timeout, this, action);
    }
    timer->start();
}

void GIFViewController::addFileBtnAction() {
    if (previewPlaying()) playAction(false);
    kestrel::widgets::OpenPanelRequest request = kestrel::widgets::standardOpenPanelRequest();
    request.allowedFileTypes = kestrel::widgets::videoFileTypes();
    const QStringList chosen = kestrel::widgets::runOpenPanel(request);
    // An empty list means the panel was cancelled. Only the first chosen file is used.
    if (chosen.isEmpty() || !kestrel::widgets::hasAllowedExtension(chosen.first(), request.allowedFileTypes)) return;
    // A file the tool cannot read is refused before anything of the loaded video changes.
    const QString path = chosen.first();
    if (refusedVideo(path)) return;
    stopAction();
    loadVideo(path);
}

bool GIFViewController::refusedVideo(const QString& path) {
    const kit::ProbedFiles probed = kit::probeMediaFiles({path}, false);
    // The file has to pass both the shared check and the GIF probe. When it passes the first but
    // fails the second, refused is empty, so an entry is made below to give the message a name and
    // a reason.
    if (!probed.accepted.isEmpty() && session::probeGifMedia(path).ok) return false;
    QList<kit::RefusedFile> refused = probed.refused;
    if (refused.isEmpty()) refused.append({QFileInfo(path).fileName(), kit::refusalReason(path)});
    showMessage(kit::refusedFilesMessage(refused));
    return true;
}

namespace {
GIFViewController::MessagePresenter& messagePresenter() {
    // One presenter serves all views. While it is empty, showMessage falls back to a modal message
    // box.
    static GIFViewController::MessagePresenter presenter;
    return presenter;
}
}  // namespace

void GIFViewController::setMessagePresenter(MessagePresenter presenter) { messagePresenter() = std::move(presenter); }

void GIFViewController::showMessage(const QString& text) {
    if (messagePresenter()) {
        messagePresenter()(text);
        return;
    }
    QMessageBox box(QMessageBox::Warning, titleLabel->text(), text, QMessageBox::Ok, this);
    box.button(QMessageBox::Ok)->setText(tr_("OKBtnTitle"));
    box.exec();
}

void GIFViewController::windowWillClose() {
    // Pending text is committed while the preview still exists. Playback and polling then stop
    // before the closing notification goes out.
    endEditing();
    preview_->pause();
    previewTimer_->stop();
    platform::NotificationCenter::defaultCenter().post(platform::kWillCloseNotification);
}

}  // namespace gif
