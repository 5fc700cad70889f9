/*
 * Shows one clip as a list row and lets the user edit parts of its record. setFileData keeps the
 * record pointer and fills the labels, picture and controls from it; the reference box and the
 * transition menu then write straight back into that record before their blocks tell the owner.
 * Selection works the other way: a press is only reported, and the owner answers by calling
 * setSelected or setSelectedLook. Child widgets are placed by hand in layoutParts, which has to
 * run after the texts and visibility it measures are set.
 */
#include "tools/shared/clip_list_cell.h"

#include <QFontMetrics>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QTimer>
#include <QWidgetAction>

#include "services/help_class.h"
#include "services/language.h"
#include "tools/shared/inset_button.h"
#include "widgets/ns_progress_view.h"
#include "widgets/zor_button.h"
#include "widgets/zor_image_view.h"

namespace kestrel::tools::shared {

using services::localized;

namespace {

constexpr int kLabelHeight = 17;
constexpr int kThumbX = 20, kThumbW = 120, kThumbH = 68;
constexpr int kTextX = 150;
const QColor kDimText(255, 255, 255, 153);

QLabel* makeLabel(QWidget* parent, const QColor& color) {
    auto* label = new QLabel(parent);
    QFont font = label->font();
    font.setPixelSize(13);
    label->setFont(font);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, color);
    label->setPalette(palette);
    label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    return label;
}

// Width a caption needs, never below the designed width.
int captionWidth(const QLabel* label, int designed) {
    // The 2 extra pixels keep the last glyph from being clipped: a text 75 wide with a designed 60
    // gives 77, while one 50 wide stays at 60.
    return std::max(designed, QFontMetrics(label->font()).horizontalAdvance(label->text()) + 2);
}

// The record's picture at twice the thumbnail's size; one of another shape (the audio picture)
// is fitted whole in the middle rather than cut.
QPixmap thumbnailPicture(const QImage& image) {
    if (image.isNull()) return {};
    const QSize size(kThumbW * 2, kThumbH * 2);
    // The height is raised to at least 1 so that the division is always defined.
    const double ratio = double(image.width()) / std::max(1, image.height());
    // Drawn at the view's size in points, sharp on screens of twice the density.
    const auto atViewSize = [](QPixmap pixmap) {
        // The 240x136 pixels then count as 120x68 points, the size of the thumbnail view.
        pixmap.setDevicePixelRatio(2.0);
        return pixmap;
    };
    // The thumbnail's ratio is about 1.76. A 1920x1080 picture (1.78) is within 0.2 and goes
    // straight to resizeImage; a square one (1.0) is not, so it is scaled to 136x136 and drawn at
    // x = 52 on the dark canvas.
    if (std::abs(ratio - double(kThumbW) / kThumbH) < 0.2)
        return atViewSize(QPixmap::fromImage(services::HelpClass::resizeImage(image, size)));
    QImage canvas(size, QImage::Format_ARGB32_Premultiplied);
    canvas.fill(QColor(23, 26, 32));
    const QImage fitted = image.scaled(size, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    QPainter painter(&canvas);
    painter.drawImage((size.width() - fitted.width()) / 2, (size.height() - fitted.height()) / 2, fitted);
    painter.end();
    return atViewSize(QPixmap::fromImage(canvas));
}

}  // namespace

// A key's position is the number kept in transitionEffect, so 2 shows the TOP title. Reordering
// the list would change the meaning of numbers already held in records, and its length has to
// agree with kTransitionCount.
QStringList transitionTitleKeys() {
    return {QStringLiteral("NORMALItemTitle"), QStringLiteral("LEFTItemTitle"), QStringLiteral("TOPItemTitle"),
            QStringLiteral("FADEOUTItemTitle")};
}

// Steps down by 1024 until the number reaches 1: 0.5 becomes "512.0KB", and 0.0005 is still below
// 1 as kilobytes, so it becomes "524.3B". Zero ends as "0.0B".
QString fileSizeText(double megabytes) {
    if (megabytes >= 1.0) return QString::asprintf("%.1lfMB", megabytes);
    if (megabytes * 1024 >= 1.0) return QString::asprintf("%.1lfKB", megabytes * 1024);
    return QString::asprintf("%.1lfB", megabytes * 1024 * 1024);
}

ClipListCell::ClipListCell(const QRect& frame, QWidget* parent) : QWidget(parent) {
    setGeometry(frame);
    thumbView_ = new kestrel::widgets::ZorImageView(this);
    // The picture is part of the row: a press on it selects the row like one beside it.
    thumbView_->setAttribute(Qt::WA_TransparentForMouseEvents);
    nameLabel_ = makeLabel(this, Qt::white);
    sourceCaption_ = makeLabel(this, kDimText);
    durationLabel_ = makeLabel(this, kDimText);
    durationLabel_->setText(QStringLiteral("00:00:00"));
    frameLabel_ = makeLabel(this, kDimText);
    frameLabel_->setText(QStringLiteral("0000x0000"));
    sizeLabel_ = makeLabel(this, kDimText);
    sizeLabel_->setText(QStringLiteral("0.00MB"));
    cutCaption_ = makeLabel(this, kDimText);
    cutLengthLabel_ = makeLabel(this, kDimText);
    cutLengthLabel_->setText(QStringLiteral("00:00:00"));

    referenceBox_ = new kestrel::widgets::ZorButton(this);
    referenceBox_->setNormalImage(services::Language::pixmapWithfileName("ZantImage/Join/chk_NoChecked_Normal@2x.png"));
    referenceBox_->setSelectedImage(services::Language::pixmapWithfileName("ZantImage/Join/chk_Checked_Normal@2x.png"));
    referenceBox_->setContentColor(QColor(170, 177, 185));
    // The timer has this row as its context, so a pending toggle is dropped if the row is
    // destroyed first.
    referenceBox_->setMouseDownAction([this](kestrel::widgets::ZorButton*) {
        // Queued so the press finishes drawing before the other rows change.
        QTimer::singleShot(0, this, [this] {
            setReferenceChecked(!referenceChecked());
            // The record is changed before the block runs, so the owner already reads the new
            // state from it.
            if (fileData_) fileData_->defaultFormat = referenceChecked();
            if (referenceClickedBlock_) referenceClickedBlock_(this);
        });
    });

    transitionButton_ = new InsetButton(this);
    transitionButton_->setBorder(QColor(49, 60, 72), 1, 4);
    transitionButton_->setTextColor(kDimText);
    transitionButton_->setIcon(QIcon(services::Language::pixmapWithfileName("ZantImage/Join/btnShowPanel_Normal@2x.png")));
    transitionButton_->setIconSize(QSize(10, 10));
    QFont buttonFont = transitionButton_->font();
    buttonFont.setPixelSize(13);
    transitionButton_->setFont(buttonFont);
    transitionButton_->setMouseDownBlock([this](InsetButton*, QEvent*) { showTransitionMenu(); });

    progressBar_ = new kestrel::widgets::NSProgressView(QRectF(0, 0, 200, 10), this);
    progressBar_->setProgress(0);
    progressBar_->hide();

    // Comes last because it needs the labels and buttons to exist: it sets the captions and
    // titles, then does the first layout from their widths.
    retranslate();
}

// A number outside the title list gives an empty text instead of an invalid access, which matters
// because records supply this value unchecked.
QString ClipListCell::transitionTitle(int transition) const {
    return (transition >= 0 && transition < effectTitles_.size()) ? effectTitles_.at(transition) : QString();
}

// The title list is rebuilt before the button text is looked up in it, and the layout follows
// because translated texts differ in width. Without a record the button shows the last menu
// choice.
void ClipListCell::retranslate() {
    sourceCaption_->setText(localized("SourceLabelTitle"));
    cutCaption_->setText(localized("CuttedLabelTitle"));
    referenceBox_->setContentTitle(QStringLiteral("  ") + localized("default_formatBtnTitle"));
    effectTitles_.clear();
    for (const QString& key : transitionTitleKeys()) effectTitles_.append(localized(key));
    transitionButton_->setText(transitionTitle(fileData_ ? fileData_->transitionEffect : menuIndex_));
    layoutParts();
}

// A null record is accepted: the name and picture are emptied and the rest is skipped. Other
// methods therefore test fileData_ before using it.
void ClipListCell::setFileData(const kestrel::model::SimpleDataPtr& record) {
    fileData_ = record;
    if (!record) {
        nameLabel_->clear();
        thumbView_->setNormalImage({});
        layoutParts();
        return;
    }
    // Keeps what follows the last slash, so "a/b/clip.mp4" shows as "clip.mp4". The tooltip
    // repeats it for names too long for the label.
    const QString name = record->path.section('/', -1);
    nameLabel_->setText(name);
    nameLabel_->setToolTip(name);
    thumbView_->setNormalImage(thumbnailPicture(record->thumbImage));
    durationLabel_->setText(services::HelpClass::returnTimeToStr(record->sourceData.duration));
    // One nonzero dimension is enough to count as a picture; 0x0 marks sound alone and hides the
    // frame size.
    const bool hasPicture = record->sourceData.width != 0 || record->sourceData.height != 0;
    frameLabel_->setText(QString::asprintf("%dx%d", record->sourceData.width, record->sourceData.height));
    frameLabel_->setVisible(hasPicture);
    sizeLabel_->setText(fileSizeText(record->sourceData.fileSize));
    // The length of the marked range, whether the range is kept or removed.
    cutLengthLabel_->setText(services::HelpClass::returnTimeToStr(
        double(record->cutTimeRange_stop - record->cutTimeRange_start) / 1000000.0));
    setReferenceChecked(record->defaultFormat);
    // Set directly rather than through setSelected, so loading a record does not call
    // selectedBlock_ as if the user had selected the row.
    selected_ = record->selected;
    transitionButton_->setText(transitionTitle(record->transitionEffect));
    // An audio file cannot be the reference for a picture format.
    referenceBox_->setVisible(referenceAvailable_ && hasPicture);
    // Has to follow the visibility changes above, since the layout gives the space of a hidden
    // frame label or reference box to its neighbours.
    layoutParts();
    update();
}

// Notifies the owner even when the value is unchanged. The record's own selected flag is not
// written here, so keeping it in step is up to the caller or the block.
void ClipListCell::setSelected(bool selected) {
    selected_ = selected;
    if (selectedBlock_) selectedBlock_(this, selected);
    update();
}

// Changes the colour without calling selectedBlock_, so it can be used from inside that block
// without looping.
void ClipListCell::setSelectedLook(bool selected) {
    selected_ = selected;
    update();
}

// The row widget itself stays enabled and still receives presses; rowEnabled_ is what makes
// mousePressEvent and showTransitionMenu ignore them.
void ClipListCell::setRowEnabled(bool v) {
    rowEnabled_ = v;
    referenceBox_->setEnabled(v);
    transitionButton_->setEnabled(v);
}

// The setting is remembered because setFileData applies it again to each new record; the box shows
// only when it is available and the record has a picture.
void ClipListCell::setReferenceBoxAvailable(bool available) {
    referenceAvailable_ = available;
    const bool hasPicture = fileData_ && (fileData_->sourceData.width != 0 || fileData_->sourceData.height != 0);
    referenceBox_->setVisible(available && hasPicture);
}

void ClipListCell::setTransitionButtonAvailable(bool available) {
    transitionAvailable_ = available;
    transitionButton_->setVisible(available);
}

// The button holds the checked state, so there is no second copy to keep in step.
bool ClipListCell::referenceChecked() const { return referenceBox_->selected(); }

void ClipListCell::setReferenceChecked(bool checked) {
    referenceBox_->setSelected(checked);
    referenceBox_->update();
}

// Numbers outside 0 to kTransitionCount - 1 are ignored without a notification. A valid one is
// stored in the row and the record first, so the block sees the finished change.
void ClipListCell::chooseTransition(int transition) {
    if (transition < 0 || transition >= kTransitionCount) return;
    menuIndex_ = transition;
    transitionButton_->setText(transitionTitle(transition));
    if (fileData_) fileData_->transitionEffect = transition;
    if (transitionChosenBlock_) transitionChosenBlock_(this);
}

// The transition menu: one of the kit's menu rows per transition, as wide as the button, the
// row of the last choice highlighted.
void ClipListCell::showTransitionMenu() {
    if (!rowEnabled_) return;
    // The menu lives on the stack and owns its rows and actions, so they are freed when the method
    // returns.
    QMenu menu(this);
    menu.setStyleSheet(QStringLiteral("QMenu { background: rgb(22,22,22); padding: 0px; border: none; }"));
    const int width = std::max(transitionButton_->width(), 80);
    for (int i = 0; i < effectTitles_.size(); ++i) {
        auto* row = new kestrel::widgets::MenuItemView(QRectF(0, 0, width, 30), &menu);
        // A click on the row comes back through menuClicked.
        row->setMdelegate(this);
        row->setType(2);
        row->setMinimumSize(width, 30);  // wider when its title needs it
        row->titleLabel()->setText(QStringLiteral(" ") + effectTitles_.at(i));
        row->titleLabel()->setStyleSheet(QStringLiteral("QLabel { background-color: %1; border-radius: 5px; color: white; padding-left: 2px; }")
                                             .arg(i == menuIndex_ ? QStringLiteral("rgb(38,110,214)") : QStringLiteral("rgb(22,22,22)")));
        auto* item = new QWidgetAction(&menu);
        item->setDefaultWidget(row);
        item->setText(effectTitles_.at(i));  // the item's name, for assistive tools
        menu.addAction(item);
    }
    // Opens with its top left corner at the button's bottom left, in screen coordinates, and
    // blocks in its own event loop until the menu closes.
    menu.exec(transitionButton_->mapToGlobal(QPoint(0, transitionButton_->height())));
}

// Negative indexes are dropped here; ones that are too large are turned away by chooseTransition.
void ClipListCell::menuClicked(kestrel::widgets::MenuItemView*, qint64 index) {
    if (index >= 0) chooseTransition(int(index));
}

void ClipListCell::setProgressVisible(bool visible) { progressBar_->setVisible(visible); }
// Asks whether the bar was hidden explicitly, so the answer holds even while the row or its window
// is not on screen.
bool ClipListCell::progressVisible() const { return !progressBar_->isHidden(); }
void ClipListCell::setProgress(float fraction) { progressBar_->setProgress(fraction); }
float ClipListCell::progress() const { return progressBar_->progress(); }

void ClipListCell::layoutParts() {
    const int w = width(), h = height();
    // The three text lines follow the thumbnail's top, middle and bottom. In a row 88 high the
    // picture starts at 10 and the lines at 10, 36 and 61.
    const int thumbY = (h - kThumbH) / 2;
    thumbView_->setGeometry(kThumbX, thumbY, kThumbW, kThumbH);
    const int topLine = thumbY;
    const int middleLine = h / 2 - kLabelHeight / 2;
    const int bottomLine = thumbY + kThumbH - kLabelHeight;

    // Right-hand controls first: the name and size labels stop short of them.
    int rightEdge = w - 10;
    const QFontMetrics boxMetrics(referenceBox_->font());
    const int boxWidth = boxMetrics.horizontalAdvance(referenceBox_->contentTitle()) + 26;
    referenceBox_->setGeometry(w - 10 - boxWidth, topLine, boxWidth, 20);
    // isVisibleTo also works before the row is first shown. At w = 600 with a box 106 wide the
    // name must end by 476; with the box hidden it may reach 590.
    if (referenceBox_->isVisibleTo(this)) rightEdge = w - 10 - boxWidth - 8;

    // Measuring every title, not just the current one, keeps the button the same width whichever
    // transition is chosen.
    int widest = 0;
    const QFontMetrics titleMetrics(transitionButton_->font());
    for (const QString& title : effectTitles_) widest = std::max(widest, titleMetrics.horizontalAdvance(title + " "));
    const int buttonWidth = widest + 22 + 12;
    // Level with the thumbnail's bottom, beside the cut line: a pop-up as wide as its longest name
    // reaches past the file size in most languages, so it stays below the middle line's texts.
    transitionButton_->setGeometry(w - 20 - buttonWidth, thumbY + kThumbH - 22, buttonWidth, 22);

    progressBar_->setFrame(QRectF(w - 220, (h - 10) / 2.0, 200, 10));

    // At w = 600 the first limit is 355, which gives a width of 205. In a row 200 wide just 5
    // would be left, so the minimum of 40 applies.
    nameLabel_->setGeometry(kTextX, topLine, std::max(40, std::min(w / 2 - 85 + 140, rightEdge) - kTextX), kLabelHeight);
    // Both captions take the wider one's width, so the values after them start in the same column.
    const int captionW = std::max(captionWidth(sourceCaption_, 60), captionWidth(cutCaption_, 60));
    sourceCaption_->setGeometry(kTextX, middleLine, captionW, kLabelHeight);
    // With captions 60 wide the duration starts at 215, the frame size at 306 and the file size at
    // 397, or at 306 when there is no frame size.
    int x = kTextX + captionW + 5;
    durationLabel_->setGeometry(x, middleLine, 86, kLabelHeight);
    x += 86 + 5;
    frameLabel_->setGeometry(x, middleLine, 86, kLabelHeight);
    // An audio file has no frame size: the file size takes its place.
    if (!frameLabel_->isHidden()) x += 86 + 5;
    sizeLabel_->setGeometry(x, middleLine, 70, kLabelHeight);
    cutCaption_->setGeometry(kTextX, bottomLine, captionW, kLabelHeight);
    cutLengthLabel_->setGeometry(kTextX + captionW + 5, bottomLine, 86, kLabelHeight);
}

void ClipListCell::resizeEvent(QResizeEvent*) { layoutParts(); }

void ClipListCell::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor fill = selected_ ? selectedColor_ : normalColor_;
    // An invalid colour means no background, so the parent shows through.
    if (!fill.isValid()) return;
    QPainterPath path;
    // The half pixel inset keeps the one pixel outline, which is centred on the path, inside the
    // widget's edges.
    path.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 3, 3);
    painter.fillPath(path, fill);
    painter.setPen(QPen(fill, 1));
    painter.drawPath(path);
}

void ClipListCell::mousePressEvent(QMouseEvent* event) {
    // Pressing a row that is already selected reports nothing, and selected_ is left for the owner
    // to change.
    if (event->button() == Qt::LeftButton && rowEnabled_ && !selected_ && mouseDownBlock_) mouseDownBlock_(this);
    update();
}

}  // namespace kestrel::tools::shared
