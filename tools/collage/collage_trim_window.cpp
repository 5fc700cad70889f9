/*
 * Sets the used time range, the crop and the loudness of one collage cell, and passes all four
 * values back when OK is pressed. A video gets a player inside the picture area; a still has none,
 * so player_ is null and the methods that use it check for that. The constructor settles volume,
 * length and range before buildTransport(), which reads them, and showTimes() and showTransport()
 * come last because they write to the finished widgets. The crop lives in the overlay alone and is
 * read from it only at OK, while range and volume are kept in members as the user changes them.
 */
#include "tools/collage/collage_trim_window.h"

#include "editor/trim_crop/rd_ui_cliper.h"
#include "services/help_class.h"
#include "services/language.h"
#include "tools/collage/trim_player.h"
#include "tools/shared/handle_gap.h"
#include "tools/shared/kit_controls.h"
#include "widgets/dialogs/dark_look.h"
#include "widgets/player_view.h"
#include "widgets/tool_window.h"
#include "widgets/zor_button.h"

#include <QBoxLayout>
#include <QCloseEvent>
#include <QLabel>
#include <QPushButton>
#include <QTransform>
#include <algorithm>

namespace kestrel::tools::collage {

namespace {

using services::localized;
using widgets::ZorButton;

// The bounds that a picture of any shape is fitted into; the width is also the trim bar's starting
// width.
constexpr int kAreaWidth = 560;
constexpr int kAreaHeight = 315;
// The used part is never shorter than a tenth of a second.
constexpr int64_t kShortestUs = 100'000;

// The picture as the cell shows it: turned clockwise, then mirrored.
QImage seenPicture(const session::CollageCell& cell) {
    // A file that can't be loaded gives a null image, which goes back untouched; seenSize() then
    // falls back to the size noted in the cell.
    QImage image(cell.path);
    if (image.isNull()) return image;
    if (cell.angle) image = image.transformed(QTransform().rotate(cell.angle));
    return image.mirrored(cell.mirrorHorizontal, cell.mirrorVertical);
}

// The cell's picture size as it is shown (sides swapped for a quarter turn).
QSizeF seenSize(const session::CollageCell& cell, const QImage& picture) {
    // The loaded picture has been turned already, so its size must not be swapped again.
    if (!picture.isNull()) return QSizeF(picture.size());
    // Missing dimensions count as 1, so an unknown size is laid out as a square and not as an
    // empty box. For a quarter turn, 1920 x 1080 becomes 1080 x 1920; a half turn leaves it alone.
    const QSizeF source(std::max(1, cell.width), std::max(1, cell.height));
    return cell.angle % 180 ? source.transposed() : source;
}

QString timeText(int64_t time_us) { return services::HelpClass::returnTimeToStr(double(time_us) / 1e6); }

}  // namespace

// The order of the steps matters: volume and player, then length and range, then the transport
// that shows them, then the crop overlay, which needs the picture area at its fixed size.
CollageTrimWindow::CollageTrimWindow(const session::CollageCell& cell, const session::CellEdges& crop, Result result,
                                     QWidget* parent)
    : QWidget(parent, Qt::Dialog), result_(std::move(result)) {
    setObjectName(QStringLiteral("collageTrimWindow"));
    setAttribute(Qt::WA_DeleteOnClose);
    // Modal to its collage, and a dialog to the window manager: the collage is named its transient
    // parent, so a click on the collage never buries this window behind it.
    setWindowModality(Qt::WindowModal);
    widgets::applyToolWindowLook(this);
    setWindowTitle(localized(QStringLiteral("Collage_Trim")));
    auto* v = new QVBoxLayout(this);
    v->setContentsMargins(16, 16, 16, 16);
    v->setSpacing(10);
    auto* heading = shared::toolLabel(this, 16, shared::kToolText, QStringLiteral("collageTrimHeading"));
    heading->setText(localized(cell.isVideo ? QStringLiteral("Cut Video") : QStringLiteral("Collage_Trim")));
    v->addWidget(heading);

    playerArea = new widgets::PlayerView(this);
    playerArea->setObjectName(QStringLiteral("collageTrimPlayerArea"));
    playerArea->setFixedSize(kAreaWidth, kAreaHeight);
    // Needed for the dark palette colour to be painted at all; it shows beside or above a picture
    // that doesn't fill the area.
    playerArea->setAutoFillBackground(true);
    QPalette dark = playerArea->palette();
    dark.setColor(QPalette::Window, QColor(23, 26, 32));
    playerArea->setPalette(dark);
    v->addWidget(playerArea, 0, Qt::AlignHCenter);

    // Here the slider's full width is a volume of 1.0, so volume and slider share one value with
    // no scaling, unlike in the music window.
    volume_ = std::clamp(cell.volume, 0.0f, 1.0f);
    if (cell.isVideo) {
        player_ = new TrimPlayer(cell.path, playerArea, this);
        // The preview gets the cell's turn and mirroring, so the crop box is drawn over the
        // picture as the collage shows it.
        player_->setOrientation(cell.angle, cell.mirrorHorizontal, cell.mirrorVertical);
        player_->setVolume(volume_);
        // The tick and end handlers use trimBar and the labels, which buildTransport() makes
        // further down; the player must not signal before that.
        connect(player_, &TrimPlayer::ticked, this, [this](int64_t position_us) {
            if (length_us_ > 0) trimBar->setProgress(float(double(position_us) / double(length_us_)));
            currentTimeLabel->setText(timeText(position_us));
        });
        connect(player_, &TrimPlayer::ended, this, [this] {
            trimBar->setProgress(0);
            showTimes();
            showTransport();
        });
    }
    // The player's own length comes first; a still, or a video without a usable length, takes the
    // duration noted in the cell, with negative values raised to 0.
    length_us_ = player_ && player_->lengthUs() > 0 ? player_->lengthUs() : std::max<int64_t>(0, cell.mediaDuration_us);
    start_us_ = std::clamp<int64_t>(cell.trimStart_us, 0, length_us_);
    // A trim duration of 0 means up to the end. Otherwise a start of 5 s and a duration of 10 s
    // end at 15 s, or at the file's end if that comes sooner.
    end_us_ = cell.trimDuration_us > 0 ? std::min(length_us_, cell.trimStart_us + cell.trimDuration_us) : length_us_;
    // Widens a range that came in too short: 3 s with a duration of 0.05 s becomes 3 to 3.1 s, as
    // far as the file reaches.
    if (end_us_ - start_us_ < kShortestUs) end_us_ = std::min(length_us_, start_us_ + kShortestUs);

    auto* transport = new QWidget(this);
    buildTransport(transport);
    v->addWidget(transport);

    auto* buttons = new QHBoxLayout();
    buttons->addStretch(1);
    cancelBtn = new QPushButton(localized(QStringLiteral("Cancel")), this);
    okBtn = new QPushButton(localized(QStringLiteral("OK")), this);
    buttons->addWidget(cancelBtn);
    buttons->addWidget(okBtn);
    v->addLayout(buttons);
    connect(cancelBtn, &QPushButton::clicked, this, &QWidget::close);
    connect(okBtn, &QPushButton::clicked, this, [this] {
        // The loudness set on the slider, whatever the mute did to the preview.
        if (result_) result_(start_us_, end_us_ - start_us_, currentCrop(), volume_);
        // Comes after the result has been delivered, since closing leads to the window's deletion.
        close();
    });
    placeCrop(cell, crop);
    showTimes();
    showTransport();
    shared::applyToolTextDirection(this);
}

// The bar and the slider are deleted later, by the QWidget base destructor, and must not keep a
// delegate that is already gone.
CollageTrimWindow::~CollageTrimWindow() {
    trimBar->setDelegate(nullptr);
    volumeSlider->setDelegate(nullptr);
}

// Reads length_us_, the range, volume_ and player_, so these must be final before the call. The
// mouse-down actions are set after the widgets they drive exist.
void CollageTrimWindow::buildTransport(QWidget* bar) {
    auto* column = new QVBoxLayout(bar);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(6);
    trimBar = new widgets::RDCutProgressView(QRectF(0, 0, kAreaWidth, 40), bar);
    trimBar->setObjectName(QStringLiteral("collageTrimBar"));
    trimBar->setIsNew(true);
    trimBar->setFixedHeight(40);
    trimBar->setTickMark(true);
    trimBar->setDelegate(this);
    // The handles are placed as shares of the file, 15 s of 60 s being 0.25; with a length of 0
    // there is no share to compute.
    if (length_us_ > 0)
        trimBar->setLowerValue(float(double(start_us_) / double(length_us_)), float(double(end_us_) / double(length_us_)));
    column->addWidget(trimBar);

    auto* row = new QHBoxLayout();
    row->setSpacing(8);
    playBtn = shared::pictureButton(bar, QStringLiteral("ZantImage/GifMaker/btnPlay"), QStringLiteral("@2x.png"),
                                    QStringLiteral("collageTrimPlay"));
    stopBtn = shared::pictureButton(bar, QStringLiteral("ZantImage/GifMaker/btnStop"), QStringLiteral("@2x.png"),
                                    QStringLiteral("collageTrimStop"));
    volumeBtn = shared::pictureButton(bar, QStringLiteral("ZantImage/Reverse/btnOpenVolume"), QStringLiteral("@2x.png"),
                                      QStringLiteral("collageTrimMute"));
    volumeSlider = new widgets::VolumeProgressSlider(QRectF(0, 0, 90, 20), bar);
    volumeSlider->setObjectName(QStringLiteral("collageTrimVolume"));
    volumeSlider->setFixedSize(90, 20);
    volumeSlider->setProgress(volume_);
    volumeSlider->setTickrefresh(true);
    volumeSlider->setDelegate(this);
    currentTimeLabel = shared::toolLabel(bar, 13, shared::kToolText, QStringLiteral("collageTrimCurrent"));
    endTimeLabel = shared::toolLabel(bar, 13, shared::kToolText, QStringLiteral("collageTrimEnd"));
    durationLabel = shared::toolLabel(bar, 13, shared::kToolText, QStringLiteral("collageTrimDuration"));
    for (QLabel* label : {currentTimeLabel, endTimeLabel, durationLabel}) shared::keepLeftToRight(label);
    auto* lengthCaption = shared::toolLabel(bar, 13, shared::kToolText);
    lengthCaption->setText(localized(QStringLiteral("cutDurationLabelstringValue")));
    row->addWidget(playBtn);
    row->addWidget(stopBtn);
    row->addSpacing(6);
    auto* slash = shared::toolLabel(bar, 13, shared::kToolText);
    slash->setText(QStringLiteral("/"));
    row->addWidget(currentTimeLabel);
    row->addWidget(slash);
    row->addWidget(endTimeLabel);
    row->addStretch(1);
    row->addWidget(lengthCaption);
    row->addWidget(durationLabel);
    row->addSpacing(12);
    row->addWidget(volumeBtn);
    row->addWidget(volumeSlider);
    column->addLayout(row);

    playBtn->setMouseDownAction([this](ZorButton*) { togglePlay(); });
    stopBtn->setMouseDownAction([this](ZorButton*) { stopPlay(); });
    volumeBtn->setMouseDownAction([this](ZorButton*) { toggleMute(); });
    volumeBtn->setToolTip(localized(QStringLiteral("Collage_Mute")));
    // For a still or a video that would not open, the bar and sound controls are disabled, so the
    // range stays as the constructor set it while the crop can still be changed. The stop button
    // follows the playing state in showTransport().
    const bool video = player_ && player_->isOpen();
    // The casts give the braced list one common element type; without them the loop would not
    // compile.
    for (QWidget* control : {static_cast<QWidget*>(trimBar), static_cast<QWidget*>(playBtn),
                             static_cast<QWidget*>(volumeBtn), static_cast<QWidget*>(volumeSlider)})
        control->setEnabled(video);
}

// Lays the picture and the crop overlay over the same centred box. A 1080 x 1920 picture in the
// 560 x 315 area becomes about 177 x 315 with some 191 pixels free on either side.
void CollageTrimWindow::placeCrop(const session::CollageCell& cell, const session::CellEdges& crop) {
    const QImage still = cell.isVideo ? QImage() : seenPicture(cell);
    const QSizeF frame = seenSize(cell, still);
    // The picture is fitted into the area as the player shows it; the crop box lies over it.
    const QSizeF fitted = frame.scaled(QSizeF(playerArea->size()), Qt::KeepAspectRatio);
    const QRectF box(QPointF((playerArea->width() - fitted.width()) / 2, (playerArea->height() - fitted.height()) / 2), fitted);
    if (!still.isNull()) {
        picture_ = new QLabel(playerArea);
        picture_->setGeometry(box.toRect());
        // The box already has the picture's proportions, so ignoring the aspect ratio only fills
        // the rounded size exactly.
        picture_->setPixmap(QPixmap::fromImage(still.scaled(box.size().toSize(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation)));
    }
    cliper_ = new editor::RDUICliper(box, playerArea);
    // The overlay is told the size of the fitted box, not of the source, so the crop rectangle
    // below is given in pixels of the picture area.
    cliper_->setVideoSize(box.size());
    cliper_->setFrameRect(box);
    // The overlay counts from its bottom-left corner.
    const double w = box.width(), h = box.height();
    // The crop counts from the top, so its lower edge gives y: at a height of 300, top 0.1 and
    // bottom 0.6 become y 120 and height 150.
    cliper_->setClipRect(QRectF(crop.left * w, (1 - crop.bottom) * h, (crop.right - crop.left) * w,
                                (crop.bottom - crop.top) * h));
    // Keeps the crop box above the still's label, which lies in the same area.
    cliper_->raise();
    cliper_->show();
}

// Undoes the flip made in placeCrop(): y 0.4 and height 0.5 give top 0.1 and bottom 0.6. The edges
// are shares of the picture as seen, after turning and mirroring, and the clamp holds them within
// 0 to 1 if the overlay reports slightly more.
session::CellEdges CollageTrimWindow::currentCrop() const {
    const QRectF p = cliper_->getPercentClipRect();
    auto c = [](double v) { return std::clamp(v, 0.0, 1.0); };
    return session::CellEdges{c(p.x()), c(1 - p.y() - p.height()), c(p.x() + p.width()), c(1 - p.y())};
}

// Stops the preview at once, since the window itself is deleted only afterwards.
void CollageTrimWindow::closeEvent(QCloseEvent* event) {
    if (player_) player_->pause();
    QWidget::closeEvent(event);
}

// Playing goes on from the current position. The handles mark the part to be used; the player is
// not told of them, so they don't limit the preview.
void CollageTrimWindow::togglePlay() {
    if (!player_) return;
    player_->playing() ? player_->pause() : player_->play();
    showTransport();
}

void CollageTrimWindow::stopPlay() {
    if (!player_) return;
    player_->stop();
    trimBar->setProgress(0);
    currentTimeLabel->setText(timeText(0));
    showTransport();
}

// Muting leaves volume_ alone, so 0.4 comes back as 0.4. If the slider had been dragged to zero
// there is no level to return to, and full volume is taken so that unmuting can be heard.
void CollageTrimWindow::toggleMute() {
    muted_ = !muted_;
    if (!muted_ && volume_ <= 0) volume_ = 1.0f;
    if (player_) player_->setVolume(muted_ ? 0.0 : volume_);
    volumeSlider->setProgress(muted_ ? 0.0f : volume_);
    showTransport();
}

// A still has no play position, so the start of its range stands in for it.
void CollageTrimWindow::showTimes() {
    durationLabel->setText(timeText(end_us_ - start_us_));
    currentTimeLabel->setText(timeText(player_ ? player_->positionUs() : start_us_));
    endTimeLabel->setText(timeText(length_us_));
}

// Has to follow each change of playing or muting, as picture, tool tip and the stop button are
// derived from these and not updated elsewhere.
void CollageTrimWindow::showTransport() {
    const bool playing = player_ && player_->playing();
    shared::setStatePictures(playBtn, playing ? QStringLiteral("ZantImage/GifMaker/btnPause") : QStringLiteral("ZantImage/GifMaker/btnPlay"),
                             QStringLiteral("@2x.png"));
    playBtn->setToolTip(localized(playing ? QStringLiteral("Collage_Pause") : QStringLiteral("Collage_Play")));
    stopBtn->setEnabled(playing);
    shared::setStatePictures(volumeBtn, muted_ ? QStringLiteral("ZantImage/Reverse/btnCloseVolume") : QStringLiteral("ZantImage/Reverse/btnOpenVolume"),
                             QStringLiteral("@2x.png"));
}

void CollageTrimWindow::actionMouseDownForCutProgressViewBlock(widgets::RDCutProgressView*, float) {
    if (player_) player_->holdForPress();
}

void CollageTrimWindow::actionSeekToTimeForCutProgressViewBlock(widgets::RDCutProgressView*, float progress) {
    if (!player_) return;
    const int64_t at_us = int64_t(double(progress) * double(length_us_));
    player_->seekUs(at_us);
    currentTimeLabel->setText(timeText(at_us));
}

// Takes the range over from the bar, 0.25 and 0.75 of 60 s being 15 s and 45 s, and writes the
// handles back only when keepHandlesApart() had to correct them.
void CollageTrimWindow::actionMouseMovedForCutProgressViewBlock(widgets::RDCutProgressView*, float startvalue,
                                                                float stopvalue, int64_t handleType) {
    const bool startDragged = handleType == widgets::RDCutProgressView::kLeftHandle;
    const shared::DraggedRange range =
        shared::keepHandlesApart(int64_t(double(startvalue) * double(length_us_)), int64_t(double(stopvalue) * double(length_us_)),
                                 length_us_, kShortestUs, startDragged);
    start_us_ = range.start_us;
    end_us_ = range.stop_us;
    if (range.corrected && length_us_ > 0)
        trimBar->setLowerValue(float(double(start_us_) / double(length_us_)), float(double(end_us_) / double(length_us_)));
    // Dragging an end shows the frame found there; a move of any other kind leaves the player
    // where it is. The seek comes before showTimes(), which reads the player's position.
    if (player_ && (startDragged || handleType == widgets::RDCutProgressView::kRightHandle))
        player_->seekUs(startDragged ? start_us_ : end_us_);
    showTimes();
}

// Ends the hold begun at mouse-down, then redraws the buttons from the player's state after the
// release.
void CollageTrimWindow::actionMouseUpForCutProgressViewBlock(widgets::RDCutProgressView*, float) {
    if (player_) player_->releasePress();
    showTransport();
}

// Unlike the mute button, the slider changes volume_ itself. Dragged to zero, OK hands back 0;
// muted by the button at 0.4, it hands back 0.4.
void CollageTrimWindow::actionProgressForProgressSliderBlock(widgets::VolumeProgressSlider*, float progress) {
    volume_ = std::clamp(progress, 0.0f, 1.0f);
    muted_ = volume_ <= 0;
    if (player_) player_->setVolume(volume_);
    showTransport();
}

}  // namespace kestrel::tools::collage
