/*
 * Builds the watermark panel and keeps its fields, list rows, overlay box and the player's preview
 * in step with one list of records, waterMarkList_. A field, stepper or drag changes the selected
 * record; refreshWaterTime then shows it in the fields and overlay, and storeBox copies the
 * overlay's box back. While editing, refreshPlayerWaterMark leaves the selected record out of the
 * preview, because the overlay draws it. setPlayer has to come first, since it makes the overlay
 * that adding a watermark needs. Boxes are kept in points and as fractions, and changesize
 * rebuilds the points from the fractions.
 */
#include "editor/watermark/watermark_panel.h"

#include <QColorDialog>
#include <QFileDialog>
#include <QFileInfo>
#include <QFontDialog>
#include <QGridLayout>
#include <QLineEdit>
#include <QMessageBox>
#include <QScrollArea>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

#include "editor/watermark/watermark_stacking.h"
#include "editor/watermark/watermark_time_fields.h"
#include "engine/player/DIVuverIzizud.h"
#include "services/language.h"
#include "session/edit/text_watermark_layout.h"
#include "session/media/first_frame.h"
#include "session/preview/draw_text_callback.h"
#include "session/preview/video_watermark_picture.h"
#include "session/preview/watermark_preview.h"

namespace kestrel::editor {

using kestrel::session::getWaterImageWithPath;
using kestrel::session::mediaDurationSeconds;
using kestrel::session::PreviewDrawTextCallback;
using kestrel::session::waterMarkFontOf;
using kestrel::session::textBoxSize;

using services::localized;

namespace {

// The times a watermark may hold: shown inside the video (0 <= start, start + duration <= the
// video's length) and, for a video watermark, a used range inside its own file with its start
// before its end. The edited end gives way to the other one, so typing is never blocked.
void keepWatermarkTimes(kestrel::model::WaterParam& m, double videoSeconds, bool fileStartEdited) {
    constexpr float kLeast = 0.01f;  // the fields' step
    if (videoSeconds > 0) {
        // The start is settled first because the room for the duration depends on it: in a 10
        // second video, a start of 8 cuts a duration of 5 to 2.
        m.startTime = std::clamp(m.startTime, 0.0f, float(videoSeconds));
        m.duration = std::clamp(m.duration, 0.0f, float(videoSeconds) - m.startTime);
    } else {
        // With the video's length unknown there is no upper limit to apply.
        m.startTime = std::max(m.startTime, 0.0f);
        m.duration = std::max(m.duration, 0.0f);
    }
    // Texts and still pictures carry no file length, so they have no file range to keep.
    if (m.fileDuration <= 0) return;
    const float D = m.fileDuration;
    // One step is left free at either end: for a 5 second file the start stays within 0 to 4.99
    // and the end within 0.01 to 5. The inner max and min keep the bounds in order for a file
    // shorter than one step.
    m.fileStartTime = std::clamp(m.fileStartTime, 0.0f, std::max(0.0f, D - kLeast));
    m.fileEndTime = std::clamp(m.fileEndTime, std::min(kLeast, D), D);
    if (m.fileStartTime < m.fileEndTime) return;
    // A start typed as 3 with the end at 2 moves the end to 3.01; an end typed as 2 with the start
    // at 3 moves the start to 1.99.
    if (fileStartEdited) m.fileEndTime = std::min(D, m.fileStartTime + kLeast);
    else m.fileStartTime = std::max(0.0f, m.fileEndTime - kLeast);
}

const QStringList kPictureExtensions = {"png", "jpg", "tiff", "jpeg", "gif"};
const QStringList kOpenTypes = {"mov", "qt",  "mp4", "m4v", "flv",  "ts",   "m2ts", "mts", "mkv",  "mka",  "mpg", "mpeg",
                                "mpa", "m2v", "mpv", "dat", "avi",  "divx", "3gp",  "3g2", "mxf",  "tp",   "trp", "nut",
                                "h261", "h264", "mod", "tod", "wmv", "png", "jpg",  "tiff", "JPEG", "gif"};

// The suffix alone decides, in either case of letters. addPictureWaterMark treats any other file
// as a video.
bool isPicturePath(const QString& path) { return kPictureExtensions.contains(QFileInfo(path).suffix().toLower()); }

// A picture's size in overlay points, shrunk (aspect kept) to fit half the overlay.
QSizeF fittedPictureSize(const QSizeF& picture, const QSizeF& view) {
    // An empty picture has no shape to keep and would divide by zero below.
    if (picture.isEmpty()) return QSizeF(10, 10);
    // A 1000 x 500 picture in an 800 x 600 view gets the smaller of 0.4 and 0.6 and becomes 400 x
    // 200. The 1.0 keeps a small picture from being enlarged.
    const double scale = std::min({1.0, view.width() / 2 / picture.width(), view.height() / 2 / picture.height()});
    return QSizeF(std::max(10.0, picture.width() * scale), std::max(10.0, picture.height() * scale));
}

}  // namespace

WatermarkPanel::WatermarkPanel(QWidget* parent) : QWidget(parent) {
    // The calls below write to the widgets made here, so this comes first.
    buildUi();
    changelanguage();
    refreshWaterTime();
    enableWaterChildView(false);
}

WatermarkPanel::~WatermarkPanel() {
    // A field that loses the focus while the panel goes hands nothing over to it.
    for (QLineEdit* field : findChildren<QLineEdit*>()) field->disconnect(this);
    // The overlay is a child of the player's view and does not go with the panel, so it is deleted
    // here. Its delegate is cleared first, so it cannot call a panel that is going away.
    if (watermarkView_) {
        watermarkView_->setDelegate(nullptr);
        delete watermarkView_.data();
    }
}

void WatermarkPanel::buildUi() {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(8, 8, 8, 8);
    column->setSpacing(6);

    auto* addRow = new QHBoxLayout;
    textmarkBtn_ = panel::makeTextButton(this, "ZantImage/Cut/btnCommonBlack", [this](auto*) { addTextWaterMark(); });
    imagemarkBtn_ = panel::makeTextButton(this, "ZantImage/Cut/btnCommonBlack", [this](auto*) { imagemarkAction(); });
    deletedmarkBtn_ = panel::makePictureButton(this, "ZantImage/SubFun/btnDeleteWaterMark_Normal.png",
                                               [this](auto*) { deleteWaterMark(); });
    addRow->addWidget(textmarkBtn_);
    addRow->addWidget(imagemarkBtn_);
    addRow->addStretch();
    addRow->addWidget(deletedmarkBtn_);
    column->addLayout(addRow);

    listLayout_ = panel::makeListArea(this, 130, column);

    auto* grid = new QGridLayout;
    grid->setVerticalSpacing(4);
    int row = 0;
    auto addTitled = [&](const QString& key) {
        QLabel* label = panel::makeLabel(this);
        // The label keeps its key, not a text, so changelanguage can fill it in again whenever the
        // language changes.
        label->setProperty("key", key);
        titledLabels_.append(label);
        return label;
    };
    auto addTimeGroup = [&](TimeGroupIndex index, QWidget* host, QGridLayout* into, int at, const QString& key) {
        // The panel is the fields' mouse delegate: a press in one arrives in
        // actionMouseDownForTextFieldBlock, which chooses the field the steppers act on. The box
        // belongs to the host, so hiding the host hides the group.
        timeGroups_[index] = panel::makeTimeGroup(host, this);
        into->addWidget(addTitled(key), at, 0);
        into->addWidget(timeGroups_[index].box, at, 1);
        // The index is captured by value because the lambda outlives this call. Place 0 is the up
        // button and place 1 the down button.
        timeSteppers_[index][0] = panel::makeStepperButton(host, true, [this, index](auto*) { stepTimeGroup(index, +1); });
        timeSteppers_[index][1] = panel::makeStepperButton(host, false, [this, index](auto*) { stepTimeGroup(index, -1); });
        into->addWidget(timeSteppers_[index][0], at, 2);
        into->addWidget(timeSteppers_[index][1], at, 3);
        // A typed time is checked when its field is left or Return is pressed, once.
        for (auto* field : timeGroups_[index].fields)
            QObject::connect(field, &QLineEdit::editingFinished, this, [this, index] { readTimeGroup(index); });
    };
    grid->addWidget(addTitled("timeRangeofDisplayLabelstringValue"), row++, 0, 1, 4);
    addTimeGroup(kStart, this, grid, row++, "watermarkStartTimeLabelstringValue");
    addTimeGroup(kDuration, this, grid, row++, "watermarkDurationLabelstringValue");
    column->addLayout(grid);

    // The file range has a widget of its own so that refreshWaterTime can hide it as a whole for
    // anything but a video watermark.
    watermarkContent3View_ = new QWidget(this);
    auto* fileGrid = new QGridLayout(watermarkContent3View_);
    fileGrid->setContentsMargins(0, 0, 0, 0);
    fileGrid->addWidget(addTitled("selectaportionofClipLabelstringValue"), 0, 0, 1, 4);
    addTimeGroup(kFileStart, watermarkContent3View_, fileGrid, 1, "wmFileStartTimeLabelstringValue");
    addTimeGroup(kFileEnd, watermarkContent3View_, fileGrid, 2, "wmFileEndTimeLabelstringValue");
    column->addWidget(watermarkContent3View_);

    // This group is hidden as a whole for a text, whose box follows from its font and wording.
    wmsizeBackgroundView_ = new QWidget(this);
    auto* sizeRows = new QVBoxLayout(wmsizeBackgroundView_);
    sizeRows->setContentsMargins(0, 0, 0, 0);
    auto* sizeRow = new QHBoxLayout;
    sizeRows->addLayout(sizeRow);
    sizeRow->addWidget(addTitled("wmfSizeoftheWatermarkLabelValue"));
    wmWidthField_ = panel::makeValueField(wmsizeBackgroundView_, this);
    wmHeightField_ = panel::makeValueField(wmsizeBackgroundView_, this);
    // The places in valueSteppers_ matter: 0 to 3 belong to the size fields and 4 and 5 to the
    // transparency, and actionMouseDownForTextFieldBlock enables them by these numbers.
    valueSteppers_[0] = panel::makeStepperButton(wmsizeBackgroundView_, true, [this](auto*) { stepWidth(+1); });
    valueSteppers_[1] = panel::makeStepperButton(wmsizeBackgroundView_, false, [this](auto*) { stepWidth(-1); });
    valueSteppers_[2] = panel::makeStepperButton(wmsizeBackgroundView_, true, [this](auto*) { stepHeight(+1); });
    valueSteppers_[3] = panel::makeStepperButton(wmsizeBackgroundView_, false, [this](auto*) { stepHeight(-1); });
    for (auto* w : std::initializer_list<QWidget*>{wmWidthField_, valueSteppers_[0], valueSteppers_[1], wmHeightField_,
                                                   valueSteppers_[2], valueSteppers_[3]})
        sizeRow->addWidget(w);
    // The handler asks for the opposite of the state shown, and setKeepAspectRatio sets the box's
    // state itself; with no watermark selected the check therefore stays as it was.
    wmkeepaspectRatioBtn_ = panel::makeCheckBox(wmsizeBackgroundView_, [this](kestrel::widgets::ZorButton* b) {
        setKeepAspectRatio(!b->selected());
    });
    sizeRow->addStretch();
    // A line of its own: beside the size fields its title had no room in most languages.
    sizeRows->addWidget(wmkeepaspectRatioBtn_, 0, Qt::AlignLeft);
    column->addWidget(wmsizeBackgroundView_);
    // A typed size is taken when the field is left or Return is pressed, once: taken at every
    // keystroke, the 10-point minimum would turn the first digit of "150" into 10.
    QObject::connect(wmWidthField_, &QLineEdit::editingFinished, this, [this] { stepWidth(0); });
    // A step of 0 takes the typed number through the same limits as the buttons.
    QObject::connect(wmHeightField_, &QLineEdit::editingFinished, this, [this] { stepHeight(0); });

    auto* alphaRow = new QHBoxLayout;
    alphaRow->addWidget(addTitled("wmTransparenceLabelstringValue"));
    wmAlphaProgressView_ = new kestrel::widgets::VolumeProgressSlider(QRectF(0, 0, 120, 20), this);
    wmAlphaProgressView_->setFixedSize(120, 20);
    wmAlphaProgressView_->setDelegate(this);
    alphaRow->addWidget(wmAlphaProgressView_);
    wmAlphaField_ = panel::makeValueField(this, this);
    wmAlphaField_->setFixedWidth(36);
    alphaRow->addWidget(wmAlphaField_);
    valueSteppers_[4] = panel::makeStepperButton(this, true, [this](auto*) { stepAlpha(+1); });
    valueSteppers_[5] = panel::makeStepperButton(this, false, [this](auto*) { stepAlpha(-1); });
    alphaRow->addWidget(valueSteppers_[4]);
    alphaRow->addWidget(valueSteppers_[5]);
    alphaRow->addWidget(addTitled("CustomStringValue"));
    column->addLayout(alphaRow);
    // Taken once, when the field is left or Return is pressed.
    QObject::connect(wmAlphaField_, &QLineEdit::editingFinished, this, [this] { stepAlpha(0); });

    wmfontStyleBackView_ = new QWidget(this);
    auto* fontRow = new QHBoxLayout(wmfontStyleBackView_);
    fontRow->setContentsMargins(0, 0, 0, 0);
    fontRow->addWidget(addTitled("wmFontStyleLabelstringValue"));
    waterFontBtn_ = panel::makeTextButton(wmfontStyleBackView_, "ZantImage/Cut/btnCommonBlack", [this](auto*) { showFontPanel(); });
    waterColorBtn_ = panel::makeTextButton(wmfontStyleBackView_, "ZantImage/Cut/btnCommonBlack", [this](auto*) { showColourPanel(); });
    fontRow->addWidget(waterFontBtn_);
    fontRow->addWidget(waterColorBtn_);
    column->addWidget(wmfontStyleBackView_);
    column->addStretch();
}

// The titles get their first text here too, so the constructor calls this once the widgets exist.
void WatermarkPanel::changelanguage() {
    textmarkBtn_->setContentTitle(localized("Text"));
    imagemarkBtn_->setContentTitle(localized("Picture&Video"));
    waterFontBtn_->setContentTitle(localized("waterFontBtntitle"));
    waterColorBtn_->setContentTitle(localized("wmFontColorBtnTitle"));
    panel::setCheckBoxTitle(wmkeepaspectRatioBtn_, localized("wmkeepaspectRatioBtnTitle"));
    for (QLabel* label : titledLabels_) label->setText(localized(label->property("key").toString()));
}

// ---- the open file and the overlay --------------------------------------------------------

void WatermarkPanel::setPlayer(kestrel::player::DIVuverIzizud* player, kestrel::model::SimpleDataPtr fileData) {
    player_ = player;
    fileData_ = std::move(fileData);
    // The records belong to the former file. They go before reloadData, so that the old rows are
    // dropped and none are built in their place.
    waterMarkList_.clear();
    selectedWaterMarkIndex_ = -1;
    reloadData();
    // The overlay is a child of the player's view, so a new player needs a new one.
    // refreshWaterTime comes after it because it ends by placing the overlay.
    initWatermarkView();
    refreshWaterTime();
    enableWaterChildView(false);
}

QSizeF WatermarkPanel::videoSize() const {
    QSizeF size;
    // The size in the file's data is used where it is known, and the player's frame size
    // otherwise.
    if (fileData_ && fileData_->sourceData.width > 0 && fileData_->sourceData.height > 0) {
        size = QSizeF(fileData_->sourceData.width, fileData_->sourceData.height);
        // The turn may be negative, so its sign is dropped: -90 counts as 90, and a 1920 x 1080
        // video is then treated as 1080 x 1920.
        const int angle = std::abs(userTurn_ ? userTurn_() : 0) % 360;
        if (angle == 90 || angle == 270) size.transpose();
    } else if (player_) {
        size = QSizeF(player_->frameWidth(), player_->frameHeight());
    }
    return size;
}

QRectF WatermarkPanel::videoRectInPlayer() const {
    if (!player_ || !player_->view()) return {};
    const QSizeF bounds = player_->view()->size();
    QSizeF fitted = videoSize();
    // With the size unknown, the whole player view is taken as the picture.
    if (fitted.isEmpty()) return QRectF(QPointF(0, 0), bounds);
    // A 1600 x 900 video in an 800 x 800 view becomes 800 x 450 at y 175. Being centred, it has
    // the same y counted from the top or from the bottom, so the result also fits setFrameRect's
    // bottom-left coordinates.
    fitted.scale(bounds, Qt::KeepAspectRatio);
    return QRectF((bounds.width() - fitted.width()) / 2, (bounds.height() - fitted.height()) / 2, fitted.width(),
                  fitted.height());
}

double WatermarkPanel::fileDurationSeconds() const {
    // The result is 0 when neither source has a length; readTimeGroup and keepWatermarkTimes then
    // leave out their upper limits.
    if (fileData_ && fileData_->sourceData.duration > 0) return fileData_->sourceData.duration;
    return player_ ? player_->duration().seconds() : 0;
}

void WatermarkPanel::initWatermarkView() {
    // The former overlay goes even when there is no new player to put one on.
    if (watermarkView_) {
        watermarkView_->setDelegate(nullptr);
        delete watermarkView_.data();
    }
    if (!player_ || !player_->view()) return;
    watermarkView_ = new RDWaterView(videoRectInPlayer(), player_->view());
    watermarkView_->setVideoSize(videoSize());
    watermarkView_->setDelegate(this);
    // It stays hidden until placeOverlayForSelection finds a selected watermark.
    watermarkView_->hide();
}

void WatermarkPanel::changesize() {
    if (!watermarkView_) return;
    // The overlay gets its new size before the loop, which reads it through viewSize.
    watermarkView_->setFrameRect(videoRectInPlayer());
    watermarkView_->setVideoSize(videoSize());
    // The box keeps its place in the picture: it is stored as fractions of the frame.
    for (kestrel::model::WaterParam& mark : waterMarkList_) {
        const QSizeF view = watermarkView_->viewSize();
        const QRectF& f = mark.waterPercentClipRect;
        mark.waterRect = QRectF(f.x() * view.width(), f.y() * view.height(), f.width() * view.width(),
                                f.height() * view.height());
        // The font size is in overlay points, so it grows with the view: from 400 to 800 wide, 20
        // becomes 40. The width is then stored as the base for the next change; without that the
        // same growth would be applied twice. With no former width the size stays.
        const double oldWidth = mark.waterViewFrameWidth;
        if (mark.waterType == 4 && oldWidth > 0) mark.waterFontSize = static_cast<float>(mark.waterFontSize * view.width() / oldWidth);
        mark.waterViewFrameWidth = static_cast<float>(view.width());
    }
    // The overlay still holds the old box, so the selected record's new one is put into it.
    placeOverlayForSelection();
}

void WatermarkPanel::placeOverlayForSelection() {
    if (!watermarkView_) return;
    const kestrel::model::WaterParam* mark = selectedMark();
    if (!mark) {
        // Picture and text are both cleared, because the overlay draws its border as long as it
        // has either.
        watermarkView_->setWaterMark(QImage());
        watermarkView_->setWaterMarkString(QString());
        watermarkView_->setMarkWaterType(0);
        watermarkView_->hide();
        return;
    }
    watermarkView_->setMarkWaterType(static_cast<int>(mark->waterType));
    watermarkView_->setWaterMarkAlph(static_cast<int>(mark->waterAlph));
    if (mark->waterType == 2 && mark->isVideo && !mark->waterImagePath.isEmpty()) {
        showVideoPictureInOverlay(*mark);
    } else {
        // A text gets an empty picture and, below, a picture gets an empty text, so that nothing
        // of the former selection stays in the overlay.
        watermarkView_->setWaterMark(mark->waterType == 2 && !mark->waterImagePath.isEmpty() ? QImage(mark->waterImagePath)
                                                                                             : QImage());
        watermarkView_->setWaterMarkShown(true);
    }
    watermarkView_->setWaterMarkString(mark->waterType == 4 ? mark->waterText : QString());
    watermarkView_->setWaterMarkFont(waterMarkFontOf(*mark));
    watermarkView_->setWaterMarkColor(mark->waterFontColor);
    // The order counts: the picture is set by now because keeping the aspect reshapes the box to
    // it, and the record's own box follows because that reshaping starts from whatever box the
    // overlay still had.
    watermarkView_->setScale_Type(mark->keepaspectRatio ? 3 : 1);
    watermarkView_->setClipRect(mark->waterRect);
    // The overlay lies in the player's view, so the panel's being hidden does not hide it and has
    // to be asked for.
    watermarkView_->setVisible(editingAllowed_ && isVisible());
    watermarkView_->raise();
}

void WatermarkPanel::showVideoPictureInOverlay(const kestrel::model::WaterParam& mark) {
    // The picture the player and the export lay over the picture on screen, by the one rule
    // (video_layer_time.h); not the file's first picture.
    const int64_t shown_us = player_ ? player_->shownTime().microseconds() : 0;
    // The result is empty when the watermark shows nothing at this time.
    const std::optional<int64_t> file_us = kestrel::session::videoWatermarkFileTimeUs(mark, shown_us);
    // The last picture read is kept and read again only for another file or another time in the
    // file, or when the last read gave nothing, as this can run for every picture the preview
    // shows.
    if (overlayPicture_.path != mark.waterImagePath || overlayPicture_.file_us != file_us || overlayPicture_.picture.isNull()) {
        // Where the watermark shows nothing the box keeps the shape of its first picture.
        overlayPicture_ = {mark.waterImagePath, file_us,
                           file_us ? kestrel::session::waterImageAt(mark.waterImagePath, *file_us)
                                   : getWaterImageWithPath(mark.waterImagePath)};
    }
    watermarkView_->setWaterMark(overlayPicture_.picture);
    // Outside its time the picture is not painted, but the box and handles stay, so it can still
    // be placed.
    watermarkView_->setWaterMarkShown(file_us.has_value());
}

void WatermarkPanel::previewPictureShown() {
    // Only a paused preview leaves the selected watermark to the overlay. Called while the
    // preview draws from a copy of the list: the list is only read here.
    const kestrel::model::WaterParam* mark = selectedMarkToRead();
    // Status 1 is the one pauseVideoPreview acts on. In that state the preview draws the selected
    // watermark itself, and the overlay is left as it is.
    if (!mark || !watermarkView_ || !editingAllowed_ || !isVisible() || !player_ || player_->playerStatus() == 1) return;
    // Texts and still pictures look the same at any time, so a new preview picture changes nothing
    // for them.
    if (mark->waterType != 2 || !mark->isVideo || mark->waterImagePath.isEmpty()) return;
    showVideoPictureInOverlay(*mark);
}

// Copies the overlay's box into the selected record in points and in fractions. It has to follow a
// change made to the box through the overlay, or the record keeps the old place and the next
// placeOverlayForSelection puts the box back there.
void WatermarkPanel::storeBox() {
    kestrel::model::WaterParam* mark = selectedMark();
    if (!mark || !watermarkView_) return;
    mark->waterRect = watermarkView_->getclipRectFrame();
    mark->waterPercentClipRect = watermarkView_->getPercentImageClipRect();
    // changesize scales a text's font from this width.
    mark->waterViewFrameWidth = static_cast<float>(watermarkView_->width());
    wmWidthField_->setText(QString::number(std::lround(mark->waterRect.width())));
    wmHeightField_->setText(QString::number(std::lround(mark->waterRect.height())));
}

// The box is read from the overlay rather than from the argument, which holds fractions at a
// release and points during a drag.
void WatermarkPanel::actionMouseMoveEndForWaterViewBlock(RDWaterView*, const QRectF&) { storeBox(); }

void WatermarkPanel::actionMouseMovedForWaterViewBlock(RDWaterView* view, const QRectF&) {
    if (view == watermarkView_) storeBox();
}

// Gives a text's box the size its wording and font need, with the lower left corner kept. The
// record need not be in the list yet: addTextWaterMark calls this with a new one.
void WatermarkPanel::fitTextBox(kestrel::model::WaterParam& mark) {
    if (!watermarkView_) return;
    const QSizeF view = watermarkView_->viewSize();
    const QSizeF size = textBoxSize(mark.waterText, waterMarkFontOf(mark), view);
    QRectF box(mark.waterRect.topLeft(), size);
    // A box at x 300 that grows to 150 in a view 400 wide moves back to 250. If it is wider than
    // the view, the negative x is put right by setClipRect.
    if (box.x() + box.width() > view.width()) box.moveLeft(view.width() - box.width());
    if (box.y() + box.height() > view.height()) box.moveTop(view.height() - box.height());
    watermarkView_->setClipRect(box);
    // Read back, because setClipRect may have limited the box.
    mark.waterRect = watermarkView_->getclipRectFrame();
    mark.waterPercentClipRect = watermarkView_->getPercentTextClipRect();
    mark.waterViewFrameWidth = static_cast<float>(view.width());
}

// ---- the list ------------------------------------------------------------------------------

void WatermarkPanel::reloadData() {
    // deleteLater lets a row that is still handling an event finish before it goes.
    for (auto* item : items_) item->deleteLater();
    items_.clear();
    for (int i = 0; i < waterMarkList_.size(); ++i) {
        auto* item = new WaterMarkCollectionViewItem(listLayout_->parentWidget());
        // The tag is the record's index and comes back in the row's delegate calls, so the rows
        // have to be rebuilt whenever records are added or removed.
        item->setViewTag(i);
        item->setMDelegate(this);
        item->setItem(waterMarkList_[i]);
        // Inserting at the index keeps the rows in list order and ahead of the layout's closing
        // stretch.
        listLayout_->insertWidget(i, item);
        items_.append(item);
    }
}

void WatermarkPanel::appendNewMark(kestrel::model::WaterParam mark) {
    // The selected flags and selectedWaterMarkIndex_ say the same thing in two places and have to
    // change together: the rows read the flag, the preview gets the index.
    for (kestrel::model::WaterParam& other : waterMarkList_) other.selected = false;
    mark.selected = true;
    mark.isCheck = true;
    mark.waterAlph = 0;
    waterMarkList_.append(mark);
    selectedWaterMarkIndex_ = static_cast<int>(waterMarkList_.size()) - 1;
    // The rows, the preview, the fields and the enabled states are brought up after the index is
    // set, since they depend on the selection.
    reloadData();
    refreshPlayerWaterMark(true);
    refreshWaterTime();
    enableWaterChildView(true);
}

void WatermarkPanel::addTextWaterMark() {
    if (!watermarkView_ || !player_) return;
    pauseVideoPreview();
    kestrel::model::WaterParam mark;
    mark.waterType = 4;
    mark.waterText = localized("watermarkstringValue");
    mark.waterFontColor = QColor::fromRgbF(1, 1, 1, 1);
    // The start is the current player time, so the new watermark shows on the picture the user is
    // looking at.
    const double now = player_->currentTime().seconds();
    mark.startTime = static_cast<float>(now);
    // Shown from now to the video's end, never past it.
    mark.duration = static_cast<float>(std::max(0.0, player_->duration().seconds() - now));
    const QSizeF view = watermarkView_->viewSize();
    const QSizeF size = textBoxSize(mark.waterText, waterMarkFontOf(mark), view);
    QList<QRectF> placed;
    for (const auto& other : waterMarkList_) placed.append(other.waterRect);
    // The boxes already placed are passed along so that the new one takes its place with regard to
    // them; fitTextBox then brings it back inside the view.
    mark.waterRect = intersectsRect(QRectF(QPointF(0, 0), size), placed, view.height());
    fitTextBox(mark);
    appendNewMark(mark);
}

void WatermarkPanel::pauseVideoPreview() {
    // A preview that is not playing is left alone, so callers need not check first.
    if (!player_ || player_->playerStatus() != 1) return;
    // The owner's callback goes first where there is one; the player is paused directly otherwise.
    if (pauseVideoPreview_) pauseVideoPreview_();
    else player_->pause();
}

void WatermarkPanel::imagemarkAction() {
    pauseVideoPreview();
    const QStringList chosen = panel::runOpenPanel(window(), QString(), kOpenTypes);
    if (chosen.isEmpty()) return;
    // The panel allows several files, but one watermark is added at a time: the last path counts.
    const QString path = chosen.last();
    if (!addPictureWaterMark(path)) showAlert(localized("wmUnreadableFileMessage").arg(QFileInfo(path).fileName()));
}

// Returns false, with the list unchanged, when there is no overlay or player or when the file
// gives no picture. The caller tells the user.
bool WatermarkPanel::addPictureWaterMark(const QString& path) {
    if (!watermarkView_ || !player_) return false;
    kestrel::model::WaterParam mark;
    mark.waterType = 2;
    mark.waterImagePath = path;
    mark.keepaspectRatio = true;
    QImage picture;
    if (isPicturePath(path)) {
        picture = QImage(path);
    } else {
        mark.isVideo = true;
        mark.fileDuration = static_cast<float>(mediaDurationSeconds(path));
        // The used range starts out as the whole file; its start stays at the record's initial
        // value.
        mark.fileEndTime = mark.fileDuration;
        picture = getWaterImageWithPath(path);
    }
    // A file that gives no picture would be an invisible watermark: refuse it.
    if (picture.isNull()) return false;
    // Up to here neither the list nor the overlay has been touched, so a refused file leaves them
    // as they were.
    pauseVideoPreview();
    const double now = player_->currentTime().seconds();
    mark.startTime = static_cast<float>(now);
    mark.duration = static_cast<float>(std::max(0.0, player_->duration().seconds() - now));
    const QSizeF view = watermarkView_->viewSize();
    QList<QRectF> placed;
    for (const auto& other : waterMarkList_) placed.append(other.waterRect);
    QRectF box = intersectsRect(QRectF(QPointF(0, 0), fittedPictureSize(picture.size(), view)), placed, view.height());
    // The place found beside the other boxes may lie outside the view, and the box is moved back
    // in. The inner maximum keeps the bounds in order for a box larger than the view.
    box.moveLeft(std::clamp(box.x(), 0.0, std::max(0.0, view.width() - box.width())));
    box.moveTop(std::clamp(box.y(), 0.0, std::max(0.0, view.height() - box.height())));
    // The overlay limits the box, and what it kept is stored, so that record and overlay agree
    // from the start.
    watermarkView_->setClipRect(box);
    mark.waterRect = watermarkView_->getclipRectFrame();
    mark.waterPercentClipRect = watermarkView_->getPercentImageClipRect();
    mark.waterViewFrameWidth = static_cast<float>(view.width());
    appendNewMark(mark);
    return true;
}

void WatermarkPanel::deleteWaterMark() {
    // Going from the end, a removal does not shift the entries still to be visited.
    for (int i = static_cast<int>(waterMarkList_.size()) - 1; i >= 0; --i)
        if (waterMarkList_[i].selected) waterMarkList_.removeAt(i);
    // Nothing stays selected: the panel edits no entry until one is picked again.
    selectedWaterMarkIndex_ = -1;
    reloadData();
    // With false no record is left out, so the preview draws the remaining ones itself.
    refreshPlayerWaterMark(false);
    refreshWaterTime();
    // The flag follows the list and not the selection, but enableWaterChildView still keeps the
    // size and font controls off while nothing is selected.
    enableWaterChildView(!waterMarkList_.isEmpty());
}

void WatermarkPanel::selectWaterMark(int index) {
    if (index < 0 || index >= waterMarkList_.size()) return;
    for (int i = 0; i < waterMarkList_.size(); ++i) {
        waterMarkList_[i].selected = i == index;
        waterMarkList_[i].waterImage = QImage();
    }
    selectedWaterMarkIndex_ = index;
    // The rows are updated in place and not rebuilt, since a click in one of them leads here. Row
    // i shows record i, which reloadData set up.
    for (int i = 0; i < items_.size(); ++i) items_[i]->setItem(waterMarkList_[i]);
    refreshPlayerWaterMark(true);
    refreshWaterTime();
    enableWaterChildView(true);
}

void WatermarkPanel::checkWaterMark(int index) {
    if (index < 0 || index >= waterMarkList_.size()) return;
    // The check is independent of the selection, so a row can be checked or unchecked without
    // being selected.
    waterMarkList_[index].isCheck = !waterMarkList_[index].isCheck;
    items_[index]->setItem(waterMarkList_[index]);
    refreshWaterTime();
    refreshPlayerWaterMark(true);
}

void WatermarkPanel::changeWaterMarkText(int index, const QString& text) {
    // Typing can still arrive from a row whose selection has moved on; it is dropped.
    if (index != selectedWaterMarkIndex_ || !hasSelection() || waterMarkList_[index].waterType != 4) return;
    kestrel::model::WaterParam& mark = waterMarkList_[index];
    mark.waterText = text;
    fitTextBox(mark);
    if (watermarkView_) watermarkView_->setWaterMarkString(text);
    // The row gets its own text back and does not write it again, so the cursor stays where the
    // user types. The preview needs no refresh, as the overlay shows the selected text.
    items_[index]->setItem(mark);
}

void WatermarkPanel::selectWaterMarkCollectionViewItem(WaterMarkCollectionViewItem* item) { selectWaterMark(item->viewTag()); }

void WatermarkPanel::checkWaterMarkCollectionViewItem(WaterMarkCollectionViewItem* item) { checkWaterMark(item->viewTag()); }

void WatermarkPanel::changeWaterMarkTextCollectionViewItem(WaterMarkCollectionViewItem* item, const QString& text) {
    changeWaterMarkText(item->viewTag(), text);
}

// ---- fields and steppers --------------------------------------------------------------------

void WatermarkPanel::actionMouseDownForTextFieldBlock(kestrel::widgets::RDTextField* field) {
    // One group's steppers are on at a time: those of the group holding the pressed field are
    // enabled and the others disabled. The field is remembered per group for stepTimeGroup.
    for (size_t g = 0; g < timeGroups_.size(); ++g) {
        const bool inGroup = timeGroups_[g].contains(field);
        if (inGroup) editedFields_[g] = field;
        for (auto* stepper : timeSteppers_[g]) stepper->setEnabled(inGroup && editingAllowed_);
    }
    const bool size = field == wmWidthField_ || field == wmHeightField_;
    // Both size fields turn on all four size buttons, while the transparency has its own pair.
    for (size_t i = 0; i < 4; ++i) valueSteppers_[i]->setEnabled(size && editingAllowed_);
    for (size_t i = 4; i < 6; ++i) valueSteppers_[i]->setEnabled(field == wmAlphaField_ && editingAllowed_);
}

void WatermarkPanel::readTimeGroup(TimeGroupIndex group) {
    kestrel::model::WaterParam* mark = selectedMark();
    if (!mark) return;
    const auto& f = timeGroups_[group].fields;
    const double t = secondsFromHundredthsTexts(f[0]->text(), f[1]->text(), f[2]->text(), f[3]->text());
    const double video = fileDurationSeconds();
    // The allowance covers what the fields cannot show: in a video of 9.996 seconds a typed 10.00
    // passes, and keepWatermarkTimes then cuts it to the real length.
    constexpr double kSlack = 0.005;  // the fields' hundredths
    // A time past the video's end, or past the watermark file's end, is refused with the alert and
    // the record keeps its time; a start moved later shortens the duration to the video's end.
    bool refused = false;
    switch (group) {
    case kStart:
        refused = video > 0 && t > video + kSlack;
        if (!refused) {
            mark->startTime = static_cast<float>(t);
            // In a 10 second video, a start moved to 8 shortens a duration of 5 to 2.
            if (video > 0) mark->duration = static_cast<float>(std::min<double>(mark->duration, std::max(0.0, video - t)));
        }
        break;
    case kDuration:
        // For a duration it is the end, start plus duration, that has to lie inside the video.
        refused = video > 0 && mark->startTime + t > video + kSlack;
        if (!refused) mark->duration = static_cast<float>(t);
        break;
    case kFileStart:
        refused = mark->fileDuration > 0 && t > mark->fileDuration + kSlack;
        if (!refused) mark->fileStartTime = static_cast<float>(t);
        break;
    case kFileEnd:
        refused = mark->fileDuration > 0 && t > mark->fileDuration + kSlack;
        if (!refused) mark->fileEndTime = static_cast<float>(t);
        break;
    }
    // keepWatermarkTimes is skipped after a refusal, as the record has not changed.
    if (refused) showAlert(localized("showmessageTime4"));
    else keepWatermarkTimes(*mark, video, group == kFileStart);
    // The fields show what the watermark holds now.
    const QList<double> kept{mark->startTime, mark->duration, mark->fileStartTime, mark->fileEndTime};
    // The order of the list has to match TimeGroupIndex, whose values number the groups. Writing
    // the fields again also undoes a refused entry.
    for (size_t g = 0; g < timeGroups_.size(); ++g) timeGroups_[g].setTexts(hundredthsTexts(kept[int(g)]));
    // The time decides where a watermark shows, so the preview is applied again even though the
    // selected one is left to the overlay.
    refreshPlayerWaterMark(true);
}

void WatermarkPanel::showAlert(const QString& message) { panel::showAlert(this, alertPresenter_, message); }

void WatermarkPanel::stepTimeGroup(TimeGroupIndex group, int delta) {
    kestrel::model::WaterParam* mark = selectedMark();
    kestrel::widgets::RDTextField* field = editedFields_[group];
    // Until a field of the group has been pressed there is nothing to step.
    if (!mark || !field) return;
    // Kept so that a refused step can put the old text back.
    const QString before = field->text();
    // The field is stepped first and the group's time is then read from its four texts, so a step
    // in the minutes field changes the time by minutes. The fraction field is named to
    // steppedFieldValue because it counts differently from the others.
    field->setText(QString::asprintf("%02i", steppedFieldValue(before.toInt(), delta, timeGroups_[group].isFractionField(field))));
    const auto& f = timeGroups_[group].fields;
    const double t = secondsFromHundredthsTexts(f[0]->text(), f[1]->text(), f[2]->text(), f[3]->text());
    bool refused = false;
    switch (group) {
    case kStart:
    // The upper limit stops steps upward only, so a time already too late can still be stepped
    // down.
    case kDuration: refused = (delta > 0 && t > fileDurationSeconds()) || t < 0; break;
    case kFileStart: refused = delta < 0 && t <= 0; break;
    case kFileEnd: break;
    }
    if (refused) {
        field->setText(before);
        return;
    }
    switch (group) {
    case kStart: mark->startTime = static_cast<float>(t); break;
    case kDuration: mark->duration = static_cast<float>(t); break;
    case kFileStart: mark->fileStartTime = static_cast<float>(t); break;
    case kFileEnd: mark->fileEndTime = static_cast<float>(t); break;
    }
    // A step can pass the checks above and still reach beyond the video's end together with the
    // other time; this cuts it back.
    keepWatermarkTimes(*mark, fileDurationSeconds(), group == kFileStart);
    // The fields are filled from the record again, so they show the time as kept.
    refreshWaterTime();
}

void WatermarkPanel::stepWidth(int delta) {
    kestrel::model::WaterParam* mark = selectedMark();
    // A text's box follows from its font and wording, so it is not sized by hand.
    if (!mark || !watermarkView_ || mark->waterType == 4) return;
    const int limit = std::max(1, static_cast<int>(videoSize().width()));
    // Text that is no number reads as 0 and becomes 1, which setClipRect then raises to its own
    // minimum.
    const int value = std::clamp(wmWidthField_->text().toInt() + delta, 1, limit);
    QRectF box = mark->waterRect;
    box.setWidth(value);
    // With the aspect kept, the height follows the width.
    const QSizeF shape = keptShape(*mark);
    // For a picture shaped 400 x 100, a width of 200 gives a height of 50.
    if (!shape.isEmpty()) box.setHeight(std::clamp(value * shape.height() / shape.width(), 1.0, videoSize().height()));
    watermarkView_->setClipRect(box);
    // The fields show the box as kept (its minimum and the picture's edges may have changed it).
    storeBox();
}

// An empty size means that the other side is left alone. The picture comes from the overlay, so
// this fits the selected watermark, the one the overlay holds; without a picture the box's present
// shape is kept.
QSizeF WatermarkPanel::keptShape(const kestrel::model::WaterParam& mark) const {
    if (!mark.keepaspectRatio || !watermarkView_) return {};
    const QSizeF picture = watermarkView_->waterMark().size();
    if (!picture.isEmpty()) return picture;
    return mark.waterRect.size();
}

void WatermarkPanel::stepHeight(int delta) {
    kestrel::model::WaterParam* mark = selectedMark();
    if (!mark || !watermarkView_ || mark->waterType == 4) return;
    const int limit = std::max(1, static_cast<int>(videoSize().height()));
    const int value = std::clamp(wmHeightField_->text().toInt() + delta, 1, limit);
    QRectF box = mark->waterRect;
    box.setHeight(value);
    const QSizeF shape = keptShape(*mark);
    // Here the height leads: 50 for a picture shaped 400 x 100 gives a width of 200.
    if (!shape.isEmpty()) box.setWidth(std::clamp(value * shape.width() / shape.height(), 1.0, videoSize().width()));
    watermarkView_->setClipRect(box);
    // setClipRect may have limited the box, so the record and both fields are filled from what it
    // kept.
    storeBox();
}

void WatermarkPanel::stepAlpha(int delta) {
    kestrel::model::WaterParam* mark = selectedMark();
    if (!mark) return;
    // A typed value may be 0, while the buttons stop at 1.
    const int value = std::clamp(wmAlphaField_->text().toInt() + delta, delta == 0 ? 0 : 1, 100);
    mark->waterAlph = value;
    // This also sets the slider and, through placeOverlayForSelection, the overlay's transparency.
    refreshWaterTime();
}

void WatermarkPanel::actionProgressForProgressSliderBlock(kestrel::widgets::VolumeProgressSlider* slider, float progress) {
    kestrel::model::WaterParam* mark = selectedMark();
    if (slider != wmAlphaProgressView_ || !mark) return;
    mark->waterAlph = progress * 100.0;
    // The record keeps the exact value while the field and the overlay get whole percents: a
    // progress of 0.456 shows as 45.
    wmAlphaField_->setText(QString::number(static_cast<int>(mark->waterAlph)));
    if (watermarkView_) watermarkView_->setWaterMarkAlph(static_cast<int>(mark->waterAlph));
}

void WatermarkPanel::setKeepAspectRatio(bool keep) {
    kestrel::model::WaterParam* mark = selectedMark();
    if (!mark) return;
    mark->keepaspectRatio = keep;
    wmkeepaspectRatioBtn_->setSelected(keep);
    if (watermarkView_) {
        watermarkView_->setScale_Type(keep ? 3 : 1);
        // Turning the aspect on reshapes the overlay's box at once, and the record has to take
        // over the new size. Turning it off leaves the box as it is.
        storeBox();
    }
}

// ---- font and colour ------------------------------------------------------------------------

void WatermarkPanel::showFontPanel() {
    kestrel::model::WaterParam* mark = selectedMark();
    if (!mark || mark->waterType != 4) return;
    QFont initial(mark->waterFontName);
    initial.setPointSizeF(mark->waterFontSize);
    bool ok = false;
    const QFont font = QFontDialog::getFont(&ok, initial, window(), localized("waterFontBtntitle"),
                                            QFontDialog::DontUseNativeDialog);
    // The record is not written through the pointer from before the dialog: changeWaterFont looks
    // the selection up again, because the dialog runs an event loop of its own.
    if (ok) changeWaterFont(font);
}

void WatermarkPanel::showColourPanel() {
    kestrel::model::WaterParam* mark = selectedMark();
    if (!mark || mark->waterType != 4) return;
    const QColor colour = QColorDialog::getColor(mark->waterFontColor, window(), localized("wmFontColorBtnTitle"),
                                                 QColorDialog::DontUseNativeDialog);
    // A cancelled colour dialog gives an invalid colour, and the record then keeps its own.
    if (colour.isValid()) changeColor(colour);
}

void WatermarkPanel::changeWaterFont(const QFont& font) {
    kestrel::model::WaterParam* mark = selectedMark();
    if (!mark || mark->waterType != 4) return;
    mark->waterFontName = font.family();
    // A font sized in pixels reports a negative point size; its pixel number is stored instead.
    mark->waterFontSize = static_cast<float>(font.pointSizeF() > 0 ? font.pointSizeF() : font.pixelSize());
    // Another font changes the room the text needs, so the box is measured again. A new colour
    // does not, and changeColor leaves the box alone.
    fitTextBox(*mark);
    if (watermarkView_) watermarkView_->setWaterMarkFont(waterMarkFontOf(*mark));
}

void WatermarkPanel::changeColor(const QColor& colour) {
    kestrel::model::WaterParam* mark = selectedMark();
    if (!mark || mark->waterType != 4) return;
    mark->waterFontColor = colour;
    if (watermarkView_) watermarkView_->setWaterMarkColor(colour);
}

// ---- refresh --------------------------------------------------------------------------------

void WatermarkPanel::setEditingAllowed(bool allowed) {
    // Set first, because the calls below read it.
    editingAllowed_ = allowed;
    // When editing stops, the preview takes over the selected watermark while the overlay is
    // hidden. The two have to change together, or it would be drawn twice or not at all.
    refreshPlayerWaterMark(allowed && isVisible());
    if (watermarkView_) watermarkView_->setVisible(allowed && isVisible() && hasSelection());
    enableWaterChildView(allowed && !waterMarkList_.isEmpty());
    for (auto* button : {textmarkBtn_, imagemarkBtn_, deletedmarkBtn_}) button->setEnabled(allowed && player_);
}

void WatermarkPanel::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    refreshPlayerWaterMark(editingAllowed_);
    // The overlay's visibility follows the panel's, so it is worked out again once the panel
    // shows.
    placeOverlayForSelection();
}

void WatermarkPanel::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    // The overlay belongs to the player's view and would stay on screen without this; the call
    // after it gives the selected watermark back to the preview.
    if (watermarkView_) watermarkView_->hide();
    refreshPlayerWaterMark(false);
}

void WatermarkPanel::refreshPlayerWaterMark(bool editing) {
    // Only a paused preview leaves the selected watermark to the overlay; a playing one draws all.
    const int skip = editing && editingAllowed_ && isVisible() ? selectedWaterMarkIndex_ : -1;
    if (!player_) return;
    // With an applier set, the owner carries out the update and the panel passes on just the part
    // to refresh and the index to leave out, where -1 leaves out none.
    if (previewApplier_) {
        previewApplier_(kestrel::session::kPreviewWatermarks, {skip});
        return;
    }
    // The panel's own state holds only the watermarks and the user's turn, and it is applied with
    // kPreviewWatermarks.
    kestrel::session::EditState state;
    state.watermarks = waterMarkList_;
    state.setUserAngleDegrees(userTurn_ ? userTurn_() : 0);
    kestrel::session::applyToPreview(player_, state, fileData_ ? *fileData_ : kestrel::model::SimpleData{},
                                     kestrel::session::kPreviewWatermarks, {skip});
}

void WatermarkPanel::refreshWaterTime() {
    const kestrel::model::WaterParam* mark = selectedMark();
    // The times stand in the order of TimeGroupIndex, as in readTimeGroup; with nothing selected
    // the fields show zeros.
    const QList<double> times = mark ? QList<double>{mark->startTime, mark->duration, mark->fileStartTime, mark->fileEndTime}
                                     : QList<double>{0, 0, 0, 0};
    for (size_t g = 0; g < timeGroups_.size(); ++g) timeGroups_[g].setTexts(hundredthsTexts(times[static_cast<int>(g)]));
    wmWidthField_->setText(mark ? QString::number(static_cast<int>(mark->waterRect.width())) : "0");
    wmHeightField_->setText(mark ? QString::number(static_cast<int>(mark->waterRect.height())) : "0");
    wmAlphaField_->setText(mark ? QString::number(static_cast<int>(mark->waterAlph)) : "0");
    wmAlphaProgressView_->setProgress(mark ? static_cast<float>(mark->waterAlph / 100.0) : 0.f);
    wmkeepaspectRatioBtn_->setSelected(mark && mark->keepaspectRatio);
    // With nothing selected the panel takes its text layout: the font row shows and the size row
    // is hidden.
    const bool isText = !mark || mark->waterType == 4;
    // The file range is offered only when the file's length is known, since keepWatermarkTimes
    // needs it to limit the range.
    const bool isVideo = mark && mark->waterType == 2 && !mark->waterImagePath.isEmpty() && mark->fileDuration > 0;
    wmfontStyleBackView_->setVisible(isText);
    wmsizeBackgroundView_->setVisible(!isText);
    watermarkContent3View_->setVisible(isVideo);
    // The overlay is filled last, so a caller that refreshes the fields gets the overlay brought
    // up as well.
    placeOverlayForSelection();
}

void WatermarkPanel::enableWaterChildView(bool flag) {
    // Watermarks are edited while the preview is paused, never while it plays.
    flag = flag && editingAllowed_;
    // The add and delete buttons depend on the player and not on the flag, so a first watermark
    // can be added to an empty list.
    const bool hasPlayer = player_ != nullptr && editingAllowed_;
    textmarkBtn_->setEnabled(hasPlayer);
    imagemarkBtn_->setEnabled(hasPlayer);
    deletedmarkBtn_->setEnabled(hasPlayer);
    wmkeepaspectRatioBtn_->setEnabled(flag);
    for (auto& group : timeGroups_) group.setEnabled(flag);
    wmAlphaField_->setEnabled(flag);
    // The slider's switch works the other way round, hence the negation.
    wmAlphaProgressView_->setDisable(!flag);
    const kestrel::model::WaterParam* mark = selectedMark();
    const bool text = mark && mark->waterType == 4;
    const bool picture = mark && mark->waterType == 2;
    // The type matters besides the flag: font and colour go with a text, width and height with a
    // picture or video, and with nothing selected neither pair is on.
    waterFontBtn_->setEnabled(text && flag);
    waterColorBtn_->setEnabled(text && flag);
    wmWidthField_->setEnabled(picture && flag);
    wmHeightField_->setEnabled(picture && flag);
}

}  // namespace kestrel::editor
