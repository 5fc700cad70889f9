/*
 * Keeps one crop box over the picture and lets the pointer reshape it. A press picks a zone with
 * zoneAt, each drag works out new edges for that zone, and a release drops the zone, so dragTo
 * does nothing without a pressAt before it. After construction setBox alone writes the box, laying
 * the veils and asking for a repaint as it does. The arithmetic runs in points with y growing
 * upward; eventPoint and paintEvent convert from and to Qt's downward y. The getters scale the box
 * to video pixels or to fractions of the overlay.
 */
#include "editor/trim_crop/rd_ui_cliper.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <algorithm>
#include <cmath>

#include "editor/trim_crop/editor_geometry.h"
#include "platform/frame.h"
#include "widgets/widget_frame.h"
#include "widgets/rd_crop_tmp_view.h"

namespace kestrel::editor {

namespace {
// Applies to boxes that pass through fitted(); drags have their own lower limits of 20 or 40
// points.
constexpr double kMinBox = 60;
const QColor kHandleColor = QColor::fromRgbF(90 / 255.0, 216 / 255.0, 238 / 255.0, 1.0);

kestrel::widgets::RDCropTmpView* makeVeil(QWidget* parent) {
    auto* v = new kestrel::widgets::RDCropTmpView(parent);
    v->setBackgroundColor(QColor::fromRgbF(0, 0, 0, 0.5));
    // The veils cover the overlay as child widgets, so without this they would take the presses
    // meant for it.
    v->setAttribute(Qt::WA_TransparentForMouseEvents);
    v->show();
    return v;
}
}  // namespace

RDUICliper::RDUICliper(const QRectF& frame, QWidget* parent) : QWidget(parent), oFrame_(frame) {
    widgets::setFrame(this, frame);
    cliprect_ = QRectF(0, 0, frame.width(), frame.height());
    leftView_ = makeVeil(this);
    topView_ = makeVeil(this);
    rightView_ = makeVeil(this);
    bottomView_ = makeVeil(this);
    layVeilsFor(cliprect_);
}

// The side veils run the full height and the other two fill just the gap between them. The veils
// are half transparent, so an overlap would show as a darker patch. The edges are stored as given,
// while negative sizes become 0.
void RDUICliper::layVeils(double l, double b, double r, double t) {
    edgeLeft_ = l;
    edgeBottom_ = b;
    edgeRight_ = r;
    edgeTop_ = t;
    const double w = W(), h = H();
    widgets::setFrame(leftView_, QRectF(0, 0, std::max(0.0, l), h));
    widgets::setFrame(rightView_, QRectF(r, 0, std::max(0.0, w - r), h));
    widgets::setFrame(topView_, QRectF(l, t, std::max(0.0, r - l), std::max(0.0, h - t)));
    widgets::setFrame(bottomView_, QRectF(l, 0, std::max(0.0, r - l), std::max(0.0, b)));
}

void RDUICliper::layVeilsFor(const QRectF& r) { layVeils(r.x(), r.y(), r.x() + r.width(), r.y() + r.height()); }

// Built from the stored edges, not from cliprect_, and rounded to float precision on the way.
QRectF RDUICliper::veilRect() const {
    return QRectF(float(edgeLeft_), float(edgeBottom_), float(edgeRight_ - edgeLeft_), float(edgeTop_ - edgeBottom_));
}

// The box keeps its points when the widget changes size; the veils are laid again because they
// reach to W() and H().
void RDUICliper::resizeEvent(QResizeEvent*) { layVeilsFor(cliprect_); }

void RDUICliper::setBox(const QRectF& r) {
    cliprect_ = r;
    layVeilsFor(r);
    update();
}

// The inner min keeps clamp's lower bound from passing its upper one: on an overlay 40 points wide
// both bounds are 40, so the box takes the full width.
QRectF RDUICliper::fitted(const QRectF& rect) const {
    // Never smaller than 60 points, unless the overlay itself is; never larger than the overlay,
    // and always on it.
    const double w = std::clamp(rect.width(), std::min(kMinBox, W()), std::max(0.0, W()));
    const double h = std::clamp(rect.height(), std::min(kMinBox, H()), std::max(0.0, H()));
    // The position is limited after the size, by the room the box leaves: a box 100 wide asked for
    // at x 600 on a 640 wide overlay lands at 540.
    const double x = std::clamp(rect.x(), 0.0, std::max(0.0, W() - w));
    const double y = std::clamp(rect.y(), 0.0, std::max(0.0, H() - h));
    return {x, y, w, h};
}

// The widget is resized before the box is set, because the veils are measured with W() and H().
void RDUICliper::setFrameRect(const QRectF& frame) {
    oFrame_ = frame;
    widgets::setFrame(this, frame);
    // The box is in the overlay's own points: the whole overlay.
    setBox(QRectF(0, 0, frame.width(), frame.height()));
}

// A new video size discards the current box and selects the whole overlay again.
void RDUICliper::setVideoSize(const QSizeF& size) {
    videoSize_ = size;
    setBox(QRectF(0, 0, W(), H()));
}

// The types outside 3 to 7 still need the repaint, since paintEvent leaves out the edge handles
// for type 2.
void RDUICliper::setCropType(int32_t type) {
    isMoving_ = false;
    cropType_ = type;
    // Types 1 and 2 are drag modes: the box the user sees stays. A ratio is shown at once and
    // is what the next press grabs.
    if (type >= 3 && type <= 7) setBox(cropTypeRect(type, QSizeF(W(), H()), cliprect_));
    else update();
}

void RDUICliper::setClipRect(const QRectF& rect) { setBox(fitted(rect)); }

// Stores the rectangle as it comes, without the size and position limits of setClipRect, so the
// caller has to supply one that lies on the overlay.
void RDUICliper::setclipEDGE(const QRectF& rect) { setBox(rect); }

// Moves the four edges by separate amounts: dx1 left, dx2 right, dy1 bottom, dy2 top. A box at x
// 100, 200 wide, with dx1 10 and dx2 -5 becomes x 110, 185 wide, so its right edge goes from 300
// to 295.
void RDUICliper::ChangeclipEDGE(float dx1, float dx2, float dy1, float dy2) {
    QRectF r = cliprect_;
    r = QRectF(r.x() + dx1, r.y() + dy1, r.width() - dx1 + dx2, r.height() - dy1 + dy2);
    // Past the left or bottom border the box slides back with its size kept; past the right or top
    // border it is cut. Sliding comes first so that the cut sees the final position.
    if (r.x() < 0) r.moveLeft(0);
    if (r.y() < 0) r.moveTop(0);
    if (r.x() + r.width() > W()) r.setWidth(W() - r.x());
    if (r.y() + r.height() > H()) r.setHeight(H() - r.y());
    setBox(r);
}

// Video pixels per overlay point, taken from the widths alone and used for both axes: a 1920 wide
// video in a 640 wide frame gives 3. A frame without width gives 0, which makes getclipRect empty.
double RDUICliper::getclipRectScale() const {
    if (oFrame_.width() <= 0) return 0;
    return float(videoSize_.width()) / float(oFrame_.width());
}

QRectF RDUICliper::getclipRect() const {
    const double s = getclipRectScale();
    return {cliprect_.x() * s, cliprect_.y() * s, cliprect_.width() * s, cliprect_.height() * s};
}

// Fractions from 0 to 1 rather than percentages, still measured from the bottom-left: a box at
// 160, 90 sized 320 x 180 on a 640 x 360 overlay gives 0.25, 0.25, 0.5, 0.5.
QRectF RDUICliper::getPercentClipRect() const {
    if (W() <= 0 || H() <= 0) return {};
    return {cliprect_.x() / W(), cliprect_.y() / H(), cliprect_.width() / W(), cliprect_.height() / H()};
}

void RDUICliper::paintEvent(QPaintEvent*) {
    const QRectF r = cliprect_;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing, false);
    // Flips a rectangle to Qt's top-left origin: with a height of 360, one at y 20 and 100 high is
    // drawn at y 240.
    auto qt = [&](const QRectF& f) { return QRectF(f.x(), H() - f.y() - f.height(), f.width(), f.height()); };
    const double x = r.x(), y = r.y(), w = r.width(), h = r.height();
    for (const QRectF& hnd : {QRectF(x, y, 10, 10), QRectF(x, y + h - 10, 10, 10), QRectF(x + w - 10, y, 10, 10),
                              QRectF(x + w - 10, y + h - 10, 10, 10)})
        p.fillRect(qt(hnd), kHandleColor);
    // With type 2 the box is resized from its corners alone, so the edge handles are not drawn.
    if (cropType_ != 2) {
        for (const QRectF& hnd : {QRectF(x, y + h / 2 - 5, 10, 10), QRectF(x + w - 10, y + h / 2 - 5, 10, 10),
                                  QRectF(x + w / 2 - 5, y + h - 10, 10, 10), QRectF(x + w / 2 - 5, y, 10, 10)})
            p.fillRect(qt(hnd), kHandleColor);
    }
    QPen pen(kHandleColor);
    pen.setDashPattern({10, 5});
    p.setPen(pen);
    p.drawRect(qt(r));
}

QPointF RDUICliper::eventPoint(const QPointF& qtPoint) const { return platform::pointFromQt(qtPoint, H()); }

void RDUICliper::mousePressEvent(QMouseEvent* e) { pressAt(eventPoint(e->position())); }
void RDUICliper::mouseMoveEvent(QMouseEvent* e) {
    if (e->buttons() & Qt::LeftButton) dragTo(eventPoint(e->position()));
}
void RDUICliper::mouseReleaseEvent(QMouseEvent* e) { releaseAt(eventPoint(e->position())); }

// The delegate hears of the press before the zone is known, with an empty rectangle, even when the
// press grabs nothing.
void RDUICliper::pressAt(const QPointF& point) {
    if (delegate_) delegate_->actionMoveBeginForRDUICliperBlock(this, QRectF());
    touchPoint_ = touchBeginPoint_ = point;
    cropTouchPoint_ = zoneAt(point);
    // Remembers where inside the box it was grabbed, so moveBox can keep that spot under the
    // pointer instead of jumping the box's corner to it.
    if (cropTouchPoint_ == kInside) {
        left_ = float(float(point.x()) - cliprect_.x());
        bottom_ = float(float(point.y()) - cliprect_.y());
    }
}

// Each side has a grab band reaching both inward and outward, up to 20 points across and 30 up and
// down. A point near two neighbouring sides is a corner, so corners are tested before edges and
// the inside last. On a box 60 wide the band is 20, leaving 20 to 40 for moving. Comparing the
// distances to opposite sides keeps a point from counting as near both.
int32_t RDUICliper::zoneAt(const QPointF& point) const {
    const float px = float(point.x()), py = float(point.y());
    const double x = cliprect_.x(), y = cliprect_.y(), w = cliprect_.width(), h = cliprect_.height();
    // A small box keeps its middle third for moving.
    const double tx = std::min(20.0, w / 3), ty = std::min(30.0, h / 3);
    const double dl = std::abs(px - x), dr = std::abs(px - (x + w));
    const double db = std::abs(py - y), dt = std::abs(py - (y + h));
    const bool alongX = x - tx < px && px < x + w + tx;  // within the span of the top and bottom edges
    const bool alongY = y - ty < py && py < y + h + ty;  // within the span of the left and right edges
    const bool nearLeft = alongY && dl < tx && dl <= dr, nearRight = alongY && dr < tx && dr < dl;
    const bool nearBottom = alongX && db < ty && db <= dt, nearTop = alongX && dt < ty && dt < db;
    if (nearLeft && nearTop) return kTopLeft;
    if (nearRight && nearTop) return kTopRight;
    if (nearLeft && nearBottom) return kBottomLeft;
    if (nearRight && nearBottom) return kBottomRight;
    if (nearLeft) return kLeft;
    if (nearRight) return kRight;
    if (nearTop) return kTop;
    if (nearBottom) return kBottom;
    if (x < px && px < x + w && y < py && py < y + h) return kInside;
    return kNone;
}

// With the box at x 100 grabbed at 130, left_ is 30, so a pointer at 150 puts the box at 120. The
// size never changes; the box stops at the overlay's borders.
void RDUICliper::moveBox(const QPointF& p) {
    const double w = cliprect_.width(), h = cliprect_.height();
    const double x = std::clamp(p.x() - left_, 0.0, std::max(0.0, W() - w));
    const double y = std::clamp(p.y() - bottom_, 0.0, std::max(0.0, H() - h));
    setBox(QRectF(x, y, w, h));
}

void RDUICliper::dragTo(const QPointF& point) {
    // A press that grabbed nothing moves nothing and reports nothing.
    if (cropTouchPoint_ == kNone) return;
    const QPointF p(std::clamp(point.x(), 0.0, W()), std::clamp(point.y(), 0.0, H()));
    if (cropType_ == 2) {
        keepRatioMove(p);
        return;
    }
    // QRectF calls its smaller y top(), which with y growing upward is the lower edge; hence b
    // comes from top() and t from bottom().
    double l = cliprect_.left(), b = cliprect_.top(), r = cliprect_.right(), t = cliprect_.bottom();
    switch (cropTouchPoint_) {
    case kTopLeft: l = std::min(p.x(), r - 20); t = std::max(p.y(), b + 20); break;
    case kTopRight: r = std::max(p.x(), l + 20); t = std::max(p.y(), b + 20); break;
    case kBottomLeft: l = std::min(p.x(), r - 20); b = std::min(p.y(), t - 20); break;
    case kBottomRight: r = std::max(p.x(), l + 20); b = std::min(p.y(), t - 20); break;
    case kLeft: l = std::min(p.x(), r - 40); break;
    case kRight: r = std::max(p.x(), l + 20); break;
    case kTop: t = std::max(p.y(), b + 20); break;
    case kBottom: b = std::min(p.y(), t - 20); break;
    case kInside: moveBox(p); break;
    default: break;
    }
    if (cropTouchPoint_ != kInside)
        setBox(QRectF(QPointF(std::max(0.0, l), std::max(0.0, b)), QPointF(std::min(W(), r), std::min(H(), t))));
    // Stays true after the release, until setCropType clears it.
    isMoving_ = true;
    touchPoint_ = p;
    update();
    if (delegate_) delegate_->actionMovedForRDUICliperBlock(this, cliprect_);
}

// Resizes in the video's width to height ratio, or the overlay's when no video size is known. The
// height follows the pointer's y and the width is derived from it, so sideways movement alone
// changes nothing.
void RDUICliper::keepRatioMove(const QPointF& p) {
    double l = cliprect_.left(), b = cliprect_.top(), r = cliprect_.right(), t = cliprect_.bottom();
    double ratio = videoSize_.height() > 0 ? videoSize_.width() / videoSize_.height() : 0;
    if (!(ratio > 0)) ratio = H() > 0 ? W() / H() : 1.0;
    const bool top = cropTouchPoint_ == kTopLeft || cropTouchPoint_ == kTopRight;
    const bool left = cropTouchPoint_ == kTopLeft || cropTouchPoint_ == kBottomLeft;
    // Relies on the four corner zones standing next to each other in the enum.
    if (cropTouchPoint_ >= kTopLeft && cropTouchPoint_ <= kBottomRight) {
        // The corner diagonally opposite stays; the box keeps the picture's shape and stays on it.
        const double roomX = left ? r : W() - l;
        const double roomY = top ? H() - b : t;
        // Whichever direction runs out first sets the limit: at a ratio of 16:9, 320 points across
        // and 200 up allow a height of 180.
        const double most = std::min(roomY, roomX / ratio);
        // Neither side goes below 20 points: at 16:9 the least height is 20, at 9:16 it is about
        // 35.6, which makes the width 20. Where there is less room, the room wins, so clamp's
        // bounds stay in order.
        const double least = std::min(most, std::max(20.0, 20.0 / ratio));
        const double h = std::clamp(top ? p.y() - b : t - p.y(), least, most);
        const double w = h * ratio;
        if (top) t = std::min(H(), b + h);
        else b = std::max(0.0, t - h);
        if (left) l = std::max(0.0, r - w);
        else r = std::min(W(), l + w);
        setBox(QRectF(QPointF(l, b), QPointF(r, t)));
    } else if (cropTouchPoint_ == kInside) {
        moveBox(p);
    }
    isMoving_ = true;
    update();
    if (delegate_) delegate_->actionMovedForRDUICliperBlock(this, cliprect_);
}

// The end is reported for file type 1 when the pointer is released where it was pressed, as in a
// plain click. The box is passed as fractions here, while the drag reports pass it in points.
void RDUICliper::releaseAt(const QPointF& p) {
    cropTouchPoint_ = kNone;
    if (p == touchBeginPoint_ && fileType_ == 1 && delegate_)
        delegate_->actionMoveEndForRDUICliperBlock(this, getPercentClipRect());
}

}  // namespace kestrel::editor
