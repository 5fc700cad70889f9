/*
 * Draws the selected watermark over the preview and turns mouse drags into moves and resizes of
 * its box. The box is held in cliprect_ with y upward; qtRectOf flips it for painting and boxPoint
 * flips mouse positions, so hit tests and drags work in the box's own space. A press picks the
 * grabbed zone, the moves hand it to dragWaterBox and keep the result, and the release clears it.
 * A picture is painted here, while a text is shown by a child label that refresh places again. The
 * delegate is told of the press, the drag steps and the release.
 */
#include "editor/watermark/rd_water_view.h"

#include <QMouseEvent>
#include <QFontMetricsF>
#include <QPainter>
#include <QPen>
#include <algorithm>

#include "platform/frame.h"
#include "session/edit/text_watermark_layout.h"
#include "widgets/qy_text_filed_center.h"
#include "widgets/widget_frame.h"

namespace kestrel::editor {

using kestrel::session::textAscentPixels;

RDWaterView::RDWaterView(const QRectF& frame, QWidget* parent) : QWidget(parent) {
    setAttribute(Qt::WA_TranslucentBackground);
    // Without tracking, moves would arrive only with a button down, and updateHoverCursor needs
    // the others.
    setMouseTracking(true);
    widgets::setFrame(this, frame);
    cliprect_ = QRectF(0, 0, frame.width(), frame.height());
    waterMarkLb_ = new widgets::QYTextFiledCenter(this);
    waterMarkLb_->setObjectName(QStringLiteral("waterMarkLabel"));
    // The label lies over the box, so mouse events must pass through it for a text to be dragged.
    waterMarkLb_->setAttribute(Qt::WA_TransparentForMouseEvents);
    waterMarkLb_->setFocusPolicy(Qt::NoFocus);
    // Placed from the box's left edge in every language, as the engines draw it.
    waterMarkLb_->setLayoutDirection(Qt::LeftToRight);
    waterMarkLb_->hide();
}

void RDWaterView::refresh() {
    placeTextLabel();
    update();
}

void RDWaterView::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    placeTextLabel();  // the box counts from the bottom edge
}

void RDWaterView::placeTextLabel() {
    if (markWaterType_ != 4) {
        waterMarkLb_->hide();
        return;
    }
    // A font sized in points reports no pixel size; its point number is then taken as pixels, so
    // 24 points give 24 pixels whatever the screen's resolution. Qt refuses a pixel size of zero,
    // hence the minimum of 1.
    QFont font = waterMarkFont_;
    font.setPixelSize(std::max(1, waterMarkFont_.pixelSize() > 0 ? waterMarkFont_.pixelSize()
                                                                 : static_cast<int>(waterMarkFont_.pointSizeF())));
    QColor colour = waterMarkColor();
    // The stored value is transparency, not opacity: 30 gives an alpha of 0.7.
    colour.setAlphaF(static_cast<float>(1.0 - waterMarkAlph_ / 100.0));
    const QString text = waterMarkString_.isEmpty() ? QStringLiteral(" ") : waterMarkString_;
    waterMarkLb_->setFont(font);
    waterMarkLb_->setTextColor(colour);
    if (waterMarkLb_->text() != text) waterMarkLb_->setText(text);
    // The label draws from its top at Qt's ascent: it is placed so that the baseline falls where
    // the engines' text drawing puts it, and the preview and the export agree.
    const QFontMetricsF metrics(font);
    const QRectF box = qtRectOf(cliprect_);
    // With the box top at 100, an engine ascent of 20 and a Qt ascent of 23, the baseline is 120
    // and the label starts at 97, above the box.
    const double baseline = box.top() + textAscentPixels(font.family(), font.pixelSize());
    const double top = baseline - metrics.ascent();
    // A text longer than the box widens the label instead of being cut at the box's right edge.
    const double width = std::max(box.width(), metrics.horizontalAdvance(text) + 2);
    waterMarkLb_->setGeometry(QRectF(box.left(), top, width, metrics.height() + 2).toAlignedRect());
    waterMarkLb_->show();
}

// The box is not limited to the new size here; a caller that shrinks the view has to set it again,
// as WatermarkPanel does with setClipRect after its records are rescaled.
void RDWaterView::setFrameRect(const QRectF& frame) {
    widgets::setFrame(this, frame);
    refresh();
}

// The box may come out different from the one passed in, so a caller that stores it reads it back
// with getclipRectFrame.
void RDWaterView::setClipRect(const QRectF& rect) {
    cliprect_ = limitedWaterBox(rect, viewSize());
    refresh();
}

QRectF RDWaterView::getPercentImageClipRect() const { return fractionsOfView(cliprect_, viewSize()); }

QRectF RDWaterView::getPercentTextClipRect() const { return fractionsOfView(cliprect_, viewSize()); }

// The picture has to be set before this call, because the reshaping uses its width and height.
// Type 1 leaves the box as it is.
void RDWaterView::setScale_Type(int type) {
    scaleType_ = type;
    if (type == 3 && !waterMark_.isNull() && waterMark_.height() > 0) {
        // The picture's shape at the box's height, narrowed to the view where it is too wide,
        // and kept over the picture.
        const double aspect = double(waterMark_.width()) / waterMark_.height();
        double height = cliprect_.height();
        // For a 400 x 200 picture the aspect is 2: a box 300 high asks for a width of 600, and in
        // a view 500 wide it becomes 500 x 250.
        double width = static_cast<float>(aspect * height);
        if (width > viewSize().width()) {
            width = viewSize().width();
            height = width / aspect;
        }
        cliprect_.setSize(QSizeF(width, height));
        cliprect_ = limitedWaterBox(cliprect_, viewSize());
    }
    refresh();
}

void RDWaterView::setMarkWaterType(int type) {
    markWaterType_ = type;
    refresh();
}

void RDWaterView::setWaterMarkAlph(int transparency) {
    // The range keeps the opacity computed from it between 0 and 1.
    waterMarkAlph_ = std::clamp(transparency, 0, 100);
    refresh();
}

void RDWaterView::setWaterMark(const QImage& picture) {
    waterMark_ = picture;
    refresh();
}

void RDWaterView::setWaterMarkShown(bool shown) {
    if (waterMarkShown_ == shown) return;
    waterMarkShown_ = shown;
    // Neither the box nor the label depends on this flag, so a repaint is enough.
    update();
}

void RDWaterView::setWaterMarkString(const QString& text) {
    waterMarkString_ = text;
    refresh();
}

// Text of spaces counts as nothing. The watermark type is not looked at, so the owner has to clear
// the picture when it shows a text and the other way round, or a stale one keeps the border alive.
bool RDWaterView::hasContent() const { return !waterMark_.isNull() || !waterMarkString_.trimmed().isEmpty(); }

QPointF RDWaterView::boxPoint(const QPointF& qtPoint) const { return platform::pointFromQt(qtPoint, height()); }

// In a view 300 high, a box at y 50 with height 100 starts at 300 - 50 - 100 = 150 from Qt's top.
QRectF RDWaterView::qtRectOf(const QRectF& box) const {
    return QRectF(box.x(), height() - box.y() - box.height(), box.width(), box.height());
}

void RDWaterView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const QRectF box = qtRectOf(cliprect_);
    const double opacity = 1.0 - waterMarkAlph_ / 100.0;
    if (markWaterType_ == 2 && !waterMark_.isNull() && waterMarkShown_) {
        painter.setOpacity(opacity);
        painter.drawImage(box, waterMark_);
        painter.setOpacity(1.0);
    }  // a text watermark's text is drawn by its label (placeTextLabel)
    if (markWaterType_ == 2) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor(0, 0, 255));
        // From here y runs downward, so T is the upper edge on screen. The handles lie inside the
        // box, 10 points square.
        const double L = box.left(), R = box.right(), T = box.top(), B = box.bottom();
        QList<QRectF> handles = {QRectF(L, T, 10, 10), QRectF(R - 10, T, 10, 10), QRectF(L, B - 10, 10, 10),
                                 QRectF(R - 10, B - 10, 10, 10)};
        // While the aspect is kept, dragWaterBox gives no result for the edge middles, so no
        // handles are offered there.
        if (!(scaleType_ == 3 && !waterMark_.isNull())) {
            const double midY = T + box.height() / 2 - 5, midX = L + box.width() / 2 - 5;
            handles += {QRectF(L, midY, 10, 10), QRectF(R - 10, midY, 10, 10), QRectF(midX, T, 10, 10),
                        QRectF(midX, B - 10, 10, 10)};
        }
        for (const QRectF& handle : handles) painter.drawRect(handle);
    }
    if (hasContent()) {
        QPen pen(Qt::white);
        // Qt counts a dash pattern in pen widths: ten drawn, five left out.
        pen.setDashPattern({10, 5});
        painter.setPen(pen);
        painter.setBrush(Qt::NoBrush);
        painter.drawRect(box);
    }
}

void RDWaterView::mousePressEvent(QMouseEvent* event) {
    if (!enabled_) return;
    if (delegate_) delegate_->actionMouseMoveBeginForWaterViewBlock(this, QRectF());
    const QPointF p = boxPoint(event->position());
    // The left and lower edges belong to the box, the right and upper ones do not. This flag
    // decides whether a drag follows: waterZoneAt also names zones a little outside the box, and
    // for a text it answers body for any point.
    pressInside_ = p.x() >= cliprect_.left() && p.x() < cliprect_.right() && p.y() >= cliprect_.top() &&
                   p.y() < cliprect_.bottom();
    zone_ = waterZoneAt(cliprect_, p, markWaterType_ == 2);
    // Where the box was taken hold of, kept for the whole drag so that it does not jump to the
    // pointer: pressed at 130 on a box at 100 the offset is 30, and a pointer at 150 puts the box
    // at 120.
    if (zone_ == kZoneBody) bodyOffset_ = QPointF(float(p.x() - cliprect_.x()), float(p.y() - cliprect_.y()));
    if (!hasContent()) return;
    if (!pressInside_) setCursor(Qt::ArrowCursor);
    else if (zone_ == kZoneLeft || zone_ == kZoneRight) setCursor(Qt::SizeHorCursor);
    else if (zone_ == kZoneTop || zone_ == kZoneBottom) setCursor(Qt::SizeVerCursor);
    else setCursor(Qt::ClosedHandCursor);
}

void RDWaterView::mouseMoveEvent(QMouseEvent* event) {
    const QPointF p = boxPoint(event->position());
    if (!(event->buttons() & Qt::LeftButton)) {
        updateHoverCursor(p);
        return;
    }
    if (!enabled_ || !pressInside_) return;
    // A pointer dragged out of the overlay counts as being on its edge, which keeps the resized
    // edges inside the view.
    const QPointF clamped(std::clamp(p.x(), 0.0, double(width())), std::clamp(p.y(), 0.0, double(height())));
    const bool keepAspect = scaleType_ == 3 && !waterMark_.isNull();
    // A step starts from the box the previous step left, not from the box at the press.
    const std::optional<QRectF> moved =
        dragWaterBox(zone_, cliprect_, clamped, viewSize(), keepAspect, waterMark_.size(), bodyOffset_);
    if (!moved) return;
    cliprect_ = *moved;
    refresh();
    if (delegate_) delegate_->actionMouseMovedForWaterViewBlock(this, cliprect_);
}

void RDWaterView::mouseReleaseEvent(QMouseEvent*) {
    if (!enabled_) return;
    if (hasContent()) setCursor(pressInside_ ? Qt::OpenHandCursor : Qt::ArrowCursor);
    // updateHoverCursor keeps still while a zone is held, so clearing it lets the hover cursors
    // return.
    zone_ = kZoneNone;
    if (delegate_) delegate_->actionMouseMoveEndForWaterViewBlock(this, getPercentImageClipRect());
}

void RDWaterView::updateHoverCursor(const QPointF& p) {
    if (!hasContent() || zone_ != kZoneNone) return;
    const bool inside = cliprect_.contains(p);
    if (!inside) return setCursor(Qt::ArrowCursor);
    if (markWaterType_ != 2) return setCursor(Qt::OpenHandCursor);
    const WaterZone zone = waterZoneAt(cliprect_, p, true);
    const bool keepAspect = scaleType_ == 3;
    // The range test relies on WaterZone numbering the four corners 1 to 4 in a row.
    if (zone >= kZoneTopLeft && zone <= kZoneBottomRight) setCursor(Qt::SizeHorCursor);
    else if ((zone == kZoneLeft || zone == kZoneRight) && !keepAspect) setCursor(Qt::SizeHorCursor);
    else if ((zone == kZoneTop || zone == kZoneBottom) && !keepAspect) setCursor(Qt::SizeVerCursor);
    else if (zone == kZoneBody) setCursor(Qt::OpenHandCursor);
}

}  // namespace kestrel::editor
