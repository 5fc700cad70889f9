/*
 * Shows a trimming bar with a track, a tint between two handles, a tick, and a repeat strip or
 * music band, and turns mouse drags into fractions of the track. The child frames are working
 * state: the cutbar functions compute positions from them, and drags read the values back from
 * them. A handle is moved first, then applySpan refits the tint, strip and band, and then the tick
 * is placed. The value setters move parts without telling the delegate; only the mouse handlers
 * report to it.
 */
#include "widgets/rd_cut_progress_view.h"

#include <QMouseEvent>

#include "widgets/cut_progress_geometry.h"
#include "widgets/widget_frame.h"
#include "widgets/value_math.h"
#include "widgets/view_extension.h"
#include "widgets/view_frame.h"
#include "widgets/widget_log.h"

namespace kestrel::widgets {
namespace {
constexpr qreal kTrackCornerRadius = 5;
// The platform's green, behind the music band of bars from interface files.
const QColor kSystemGreen(52, 199, 89);

// Track and tint pictures come in pairs, since applyLookPictures swaps the two when the outside is
// kept.
constexpr const char* kClassicTrack = "Resources/play_notplayed_bkg.png";
constexpr const char* kClassicTint = "Resources/edit_trim_focus.png";
constexpr const char* kCutTrack = "Cut/imgBack.bmp";
constexpr const char* kCutTint = "Cut/imgTop.bmp";
constexpr const char* kClassicLeft = "Resources/edit_trimleft_normal.png";
constexpr const char* kClassicRight = "Resources/edit_trimright_normal.png";
constexpr const char* kKnob = "Resources/edit_trimknob_normal.png";
constexpr const char* kSlipKnob = "Cut/btnSlip_Normal.png";
constexpr const char* kNewTick = "ZantImage/Join/imgSlip_Normal@2x.png";
constexpr const char* kNewTickKeepOutside = "ZantImage/Join/imgSlip_Normal.png";
constexpr const char* kNewBack = "ZantImage/Reverse/imgBack.png";
constexpr const char* kNewTop = "ZantImage/Reverse/imgTop.bmp";
constexpr const char* kNewLeft = "ZantImage/Reverse/btnCutLeft_Normal.png";
constexpr const char* kNewRight = "ZantImage/Reverse/btnCutRight_Normal.png";

// These types get a 12 x 12 tick centred on the track in both layout methods and in setIsFanxuan.
bool usesSlipTick(int64_t type) { return type == 1 || type == 2; }

// With an empty name the view has no picture, which leaves the music band with just its background
// colour. The parent owns the view.
NamedImageView* makePicture(QWidget* parent, const QString& name) {
    auto* view = new NamedImageView(parent);
    view->setImageScaling(ImageScaling::AxesIndependently);
    if (!name.isEmpty()) view->setImageNamed(name);
    return view;
}

// moveLeft shifts the frame and keeps its width; setLeft would hold the right edge and stretch it.
void moveX(QWidget* view, double x) {
    QRectF frame = viewFrame(view);
    frame.moveLeft(x);
    setViewFrame(view, frame);
}

void moveY(QWidget* view, double y) {
    QRectF frame = viewFrame(view);
    frame.moveTop(y);  // QRectF's "top" is the frame's y; in a bottom-left frame that is its bottom
    setViewFrame(view, frame);
}
}  // namespace

RDCutProgressView::RDCutProgressView(const QRectF& frame, QWidget* parent, Construction how) : QWidget(parent) {
    setViewFrame(this, frame);
    buildParts(how);
    // Remembering the size keeps a first resize event of the same size from replacing the frames
    // buildParts has just set.
    laidOutSize_ = size();
}

// Creates the children once and gives them starting frames. Both variants inset the track by 9 on
// each side, the width of a handle; they differ in track height, 10 from an interface file and 6
// otherwise.
void RDCutProgressView::buildParts(Construction how) {
    const bool fromFile = how == Construction::FromInterfaceFile;
    const double w = barWidth(), h = barHeight();
    const QRectF trackFrame = fromFile ? QRectF(9, (h - 10) / 2, w - 18, 10) : QRectF(9, (h - 6) / 2, w - 18, 6);

    // Created in drawing order: later parts lie on top.
    progressBackView_ = makePicture(this, kClassicTrack);
    progressTintView_ = makePicture(this, kClassicTint);
    videoPositionView_ = new ZorDraggedView(this);
    videoPositionView_->setImageScaling(ImageScaling::AxesIndependently);
    // The strip only shows repeat marks here; presses belong to the bar.
    videoPositionView_->setAttribute(Qt::WA_TransparentForMouseEvents);
    musicRangeView_ = makePicture(this, QString());
    tickMarkView_ = makePicture(this, (!fromFile && usesSlipTick(type_)) ? kSlipKnob : kKnob);
    handLeftView_ = makePicture(this, kClassicLeft);
    handRightView_ = makePicture(this, kClassicRight);

    for (NamedImageView* v : {progressBackView_, progressTintView_}) {
        v->setLayerCornerRadius(kTrackCornerRadius);
        v->setMasksToBounds(true);
        setViewFrame(v, trackFrame);
    }
    setViewFrame(videoPositionView_, trackFrame);
    setViewFrame(musicRangeView_, trackFrame);
    setViewFrame(tickMarkView_, QRectF(0, h - 24, 15, 24));
    setViewFrame(handLeftView_, QRectF(0, 0, 9, 12));
    // The right handle starts at the track's right end: a bar 318 wide has a 300 wide track from 9
    // to 309, and the handle sits at 309.
    setViewFrame(handRightView_, QRectF(trackFrame.width() + 9, 0, 9, 12));
    // Both stay hidden until setIsRepeat shows one of them.
    videoPositionView_->hide();
    musicRangeView_->hide();

    if (fromFile) {
        // Set after the parts are placed, so they keep the frames above until the next layout and
        // the classic pictures until applyLookPictures runs.
        isNew_ = true;
        setBackgroundColor(videoPositionView_, kSystemGreen);
        setBackgroundColor(musicRangeView_, kSystemGreen);
        tickMark_ = true;
    }
}

// layOutForSize records the new size, so a resize event that arrives later for the same change
// finds it equal and does not repeat the work.
void RDCutProgressView::setFrame(const QRectF& frame) {
    setViewFrame(this, frame);
    layOutForSize();
}

void RDCutProgressView::resizeEvent(QResizeEvent*) {
    // Someone else resized the bar (a layout, widgets::setFrame): lay it out as setFrame does.
    if (size() != laidOutSize_) layOutForSize();
}

// Resets every part for the current size and look, then puts the stored values back, since the
// look methods leave the handles at the track's ends and the tick at x 0.
void RDCutProgressView::layOutForSize() {
    reapplyChildFrames(this);
    const double w = barWidth(), h = barHeight();
    if (isNew_)
        layOutNewLook(w, h);
    else
        layOutClassicLook(w, h);
    // Upper goes before lower because the lower handle's place is computed from the right handle's
    // x. Each of these setters also moves the tick, so it ends at the lower value.
    setProgress(progress_);
    setUpperValue(upperValue_);
    setLowerValue(lowerValue_);
    laidOutSize_ = size();
}

// For a bar of 328 x 30 the new look gives x 14, y 22, width 300, height 6, and the classic look x
// 9, y 10, width 310, height 10. Both the layout and the two-value setLowerValue take the track
// from here, so they agree.
QRectF RDCutProgressView::trackFrame(double w, double h) const {
    // Between the handles as they stand at both ends (new look: 14 px wide, classic: 9 px).
    return isNew_ ? QRectF(14, (h - 6) / 2 + 10, w - 28, 6) : QRectF(9, (h - 10) / 2, w - 18, 10);
}

void RDCutProgressView::layOutNewLook(double w, double h) {
    const QRectF trackFrame = this->trackFrame(w, h);
    for (QWidget* v : {static_cast<QWidget*>(progressBackView_), static_cast<QWidget*>(progressTintView_),
                       static_cast<QWidget*>(videoPositionView_), static_cast<QWidget*>(musicRangeView_)})
        setViewFrame(v, trackFrame);
    // The +10 below matches the one in trackFrame, so either tick size is centred on the track, at
    // h / 2 + 10.
    const double tickSize = usesSlipTick(type_) ? 12 : 17;
    setViewFrame(tickMarkView_, QRectF(0, (h - tickSize) / 2 + 10, tickSize, tickSize));
    setViewFrame(handLeftView_, QRectF(0, 0, 14, 24));
    setViewFrame(handRightView_, QRectF(trackFrame.width() + 14, 0, 14, 24));
}

// Slip ticks are centred on the track; the 17 x 17 knob sits against the bar's top edge instead,
// as y counts from the bottom.
void RDCutProgressView::layOutClassicLook(double w, double h) {
    const QRectF trackFrame = this->trackFrame(w, h);
    setViewFrame(progressBackView_, trackFrame);
    setViewFrame(progressTintView_, trackFrame);
    if (usesSlipTick(type_))
        setViewFrame(tickMarkView_, QRectF(0, trackFrame.y() + trackFrame.height() / 2 - 6, 12, 12));
    else
        setViewFrame(tickMarkView_, QRectF(0, h - 17, 17, 17));
    setViewFrame(handLeftView_, QRectF(0, 0, 9, 12));
    setViewFrame(handRightView_, QRectF(trackFrame.width() + 9, 0, 9, 12));
}

// The tick's size and the pictures depend on the type, so the stored keep-outside flag is applied
// again to refresh both.
void RDCutProgressView::setType(int64_t type) {
    type_ = type;
    setIsFanxuan(isFanxuan_);
}

// Switches between keeping the span inside the handles and keeping what lies outside. It adjusts
// the frames, then the pictures, and last the values, because handle placement depends on both the
// flag and the tick's width.
void RDCutProgressView::setIsFanxuan(bool keepOutside) {
    isFanxuan_ = keepOutside;
    const double h = barHeight();
    if (isNew_) {
        // The track has to move before track() is read below, as that returns this view's frame.
        for (QWidget* v : {static_cast<QWidget*>(progressBackView_), static_cast<QWidget*>(progressTintView_)})
            moveY(v, (h - viewFrame(v).height()) / 2);
        const QRectF t = track();
        // Puts each handle's top edge on the track's bottom edge: a track at y 30 with handles 24
        // high gives them y 6.
        for (QWidget* v : {static_cast<QWidget*>(handLeftView_), static_cast<QWidget*>(handRightView_)})
            moveY(v, t.y() - viewFrame(v).height());
    }
    const QRectF t = track();
    // Only the tick's x is carried over; its height, width and y are set afresh for the type and
    // look.
    const double tickX = viewFrame(tickMarkView_).x();
    if (usesSlipTick(type_))
        setViewFrame(tickMarkView_, QRectF(tickX, t.y() + t.height() / 2 - 6, 12, 12));
    else if (isNew_)
        setViewFrame(tickMarkView_, QRectF(tickX, t.y(), 12, 20));
    else
        setViewFrame(tickMarkView_, QRectF(tickX, t.y(), 17, 17));
    applyLookPictures();
    // Same order as in layOutForSize: the lower handle is placed against the right one, and the
    // tick finishes at the lower value.
    setUpperValue(upperValue_);
    setLowerValue(lowerValue_);
    update();
}

// In the classic look only type 1 has its own track and tint; type 2 shares the slip tick but
// keeps the classic track. In the new look the tick picture depends on the keep-outside flag and
// not on the type.
void RDCutProgressView::applyLookPictures() {
    QString tick = usesSlipTick(type_) ? kSlipKnob : kKnob;
    QString back, top, left, right;
    if (isNew_) {
        tick = isFanxuan_ ? kNewTickKeepOutside : kNewTick;
        back = kNewBack;
        top = kNewTop;
        left = kNewLeft;
        right = kNewRight;
    } else {
        back = type_ == 1 ? kCutTrack : kClassicTrack;
        top = type_ == 1 ? kCutTint : kClassicTint;
        left = kClassicLeft;
        right = kClassicRight;
    }
    // Keep outside: the span between the handles shows what is cut away, the handles face inward.
    if (isFanxuan_) {
        std::swap(back, top);
        std::swap(left, right);
    }
    tickMarkView_->setImageNamed(tick);
    progressBackView_->setImageNamed(back);
    progressTintView_->setImageNamed(top);
    handLeftView_->setImageNamed(left);
    handRightView_->setImageNamed(right);
}

// Works from the handles as they stand, so it must run after every handle move. Skipping it would
// leave the tint behind, and dragHandle reads the values from the tint.
void RDCutProgressView::applySpan() {
    cutbar::SpanFrames span{viewFrame(progressTintView_), viewFrame(videoPositionView_), viewFrame(musicRangeView_)};
    span = cutbar::spanUpdate(viewFrame(handLeftView_), viewFrame(handRightView_), span, isFanxuan_);
    setViewFrame(progressTintView_, span.tint);
    setViewFrame(videoPositionView_, span.strip);
    setViewFrame(musicRangeView_, span.band);
}

void RDCutProgressView::placeTickX(double x) { moveX(tickMarkView_, x); }

// Stores the value as given; turning it into a position within the bar is left to
// tickXForProgress.
void RDCutProgressView::setProgress(float progress) {
    progress_ = progress;
    placeTickX(cutbar::tickXForProgress(progress, track(), barWidth(), tickWidth()));
}

// Needs the right handle in its final place, because its x goes into the calculation. The tick
// follows to the new value, replacing the progress set before.
void RDCutProgressView::setLowerValue(float value) {
    handleType_ = kLeftHandle;
    moveX(handLeftView_, cutbar::lowerHandleX(value, track(), viewFrame(handRightView_).x(),
                                              viewFrame(handLeftView_).width(), isFanxuan_));
    applySpan();
    lowerValue_ = value;
    setProgress(value);
}

// Does not look at the left handle, which is why it can run first when both values change.
void RDCutProgressView::setUpperValue(float value) {
    handleType_ = kRightHandle;
    moveX(handRightView_, cutbar::upperHandleX(value, track(), barWidth(), tickWidth(),
                                               viewFrame(handRightView_).width(), isFanxuan_));
    applySpan();
    upperValue_ = value;
    setProgress(value);
}

// Sets both ends in one pass, with a single applySpan once both handles are in place. The tick
// ends at the lower value.
void RDCutProgressView::setLowerValue(float lower, float upper) {
    const double w = barWidth();
    // The track the layout gives: a drag reads the values back against the same one.
    setViewFrame(progressBackView_, trackFrame(w, barHeight()));
    qCDebug(lcWidgets) << "_progressBackView.frame:" << track();
    // An upper value of 0 stands for the end of the track: 0.25 and 0 select from 0.25 to 1.
    if (upper == 0) upper = 1;
    // Right handle first, as the left one is placed against its x.
    handleType_ = kLeftHandle;
    const QRectF t = track();
    const double tw = tickWidth();
    moveX(handRightView_, cutbar::upperHandleX(upper, t, w, tw, viewFrame(handRightView_).width(), isFanxuan_));
    upperValue_ = upper;
    // The same place setLowerValue gives: owners read both values back on every handle drag, so
    // a start drawn anywhere else would move each time only the end is dragged.
    moveX(handLeftView_, cutbar::lowerHandleX(lower, t, viewFrame(handRightView_).x(),
                                              viewFrame(handLeftView_).width(), isFanxuan_));
    applySpan();
    lowerValue_ = lower;
    setProgress(lower);
}

// The stored limits are clipped, so -0.2 becomes 0 and 1.5 becomes 1, while the band's width is
// worked out from the duration as passed. That width also uses lowerValue_ and upperValue_, so the
// trim range should be set before this call.
void RDCutProgressView::setMusicRangeLowerValue(float lower, float duration) {
    musicLeftValue_ = std::max(lower, 0.0f);
    musicRightValue_ = std::min(duration, 1.0f);
    const QRectF t = track();
    const float bandWidth = cutbar::musicBandWidth(duration, lowerValue_, upperValue_, t);
    // The band starts at the strip's x, which applySpan updates, and not at the lower limit passed
    // in.
    setViewFrame(musicRangeView_, QRectF(viewFrame(videoPositionView_).x(), t.y(), bandWidth, t.height()));
    videoPositionView_->setRepeatWidth(isRepeat_ ? bandWidth : 0);
    videoPositionView_->update();
}

// Shows exactly one of strip and band. The strip takes its repeat width from the band's current
// frame, so a range set earlier carries over; 0 is passed when repeat is off.
void RDCutProgressView::setIsRepeat(bool repeat) {
    isRepeat_ = repeat;
    videoPositionView_->setRepeatWidth(repeat ? float(viewFrame(musicRangeView_).width()) : 0);
    videoPositionView_->setVisible(repeat);
    musicRangeView_->setVisible(!repeat);
    videoPositionView_->update();
}

void RDCutProgressView::setDisable(bool disable) {
    disable_ = disable;
    // Dragging the tick is allowed whichever way the flag goes; only the handles are taken away.
    tickMark_ = true;
    handLeftView_->setHidden(disable);
    handRightView_->setHidden(disable);
    update();
}

// Affects visibility only: the tick's frame keeps moving, and the fractions reported on press and
// release are still read from it.
void RDCutProgressView::setTickHidden(bool hidden) {
    tickHidden_ = hidden;
    tickMarkView_->setHidden(hidden);
}

// Flips y to count from the bottom like the child frames: in a bar 40 high, an event at y 10
// becomes 30.
QPointF RDCutProgressView::pointerPoint(const QMouseEvent* event) const {
    // Children are placed against the widget's whole-pixel height; the pointer must be too.
    return QPointF(event->position().x(), height() - event->position().y());
}

// Decides what the following moves will drag: left handle, right handle or, failing both, the
// tick. A press on the tick's part reports a seek first, and every left press then reports
// mouse-down with the tick's centre.
void RDCutProgressView::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return;
    const QPointF p = pointerPoint(event);
    const QRectF t = track();
    const double tw = tickWidth();
    handtick_ = false;
    const QRectF left = viewFrame(handLeftView_), right = viewFrame(handRightView_);
    // The left handle is tested first and wins where the two overlap. isHidden tells whether the
    // handle itself was hidden, not whether the bar is on screen.
    if (cutbar::handleHit(p, left, t, handLeftView_->isHidden())) {
        handLeft_ = true;
        handRight_ = false;
        // Keeps the handle from jumping under the pointer: grabbed 3 right of its centre, it goes
        // on being dragged from that spot, so a pointer at 60 asks for a centre at 57.
        grabOffsetX_ = p.x() - left.center().x();
    } else if (cutbar::handleHit(p, right, t, handRightView_->isHidden())) {
        handRight_ = true;
        handLeft_ = false;
        grabOffsetX_ = p.x() - right.center().x();
    } else {
        handLeft_ = handRight_ = false;
        handtick_ = true;
        const double tickX = cutbar::pressTickX(p.x(), t, tw);
        placeTickX(tickX);
        // A press at the far right would otherwise ask for a seek past the end.
        if (delegate_)
            delegate_->actionSeekToTimeForCutProgressViewBlock(this, limitedUnit(cutbar::seekFraction(tickX, t, tw)));
    }
    const float pressed = cutbar::tickCentreFraction(viewFrame(tickMarkView_).x(), t, tw);
    qCDebug(lcWidgets, "progress : %f", pressed);
    if (delegate_) delegate_->actionMouseDownForCutProgressViewBlock(this, pressed);
}

void RDCutProgressView::mouseMoveEvent(QMouseEvent* event) {
    if (!(event->buttons() & Qt::LeftButton)) return;
    const double pointerX = pointerPoint(event).x();
    if (handtick_) {
        // tickMark_ gates dragging only; a press still moves the tick when it is false.
        if (tickMark_) dragTick(pointerX);
    } else if (handLeft_ || handRight_) {
        dragHandle(pointerX - grabOffsetX_);
    }
}

// progress_ keeps the fraction as computed, while the delegate gets it passed through limitedUnit.
void RDCutProgressView::dragTick(double pointerX) {
    const QRectF t = track();
    const double tw = tickWidth();
    const double tickX = cutbar::dragTickX(pointerX, t, tw);
    placeTickX(tickX);
    progress_ = cutbar::seekFraction(tickX, t, tw);
    if (delegate_) delegate_->actionSeekToTimeForCutProgressViewBlock(this, limitedUnit(progress_));
}

// pointerX is the wanted centre of the handle, as the caller has already taken off the grab
// offset. Each handle's position is worked out against the other one, and the tick is moved along
// with it.
void RDCutProgressView::dragHandle(double pointerX) {
    const QRectF t = track();
    const double tw = tickWidth();
    const QRectF left = viewFrame(handLeftView_), right = viewFrame(handRightView_);
    if (handLeft_) {
        const float x = float(cutbar::dragLeftHandleX(pointerX, t, left.width(), right.x()));
        moveX(handLeftView_, x);
        placeTickX(cutbar::tickXAfterLeftDrag(x, left.width(), tw, isFanxuan_));
        handleType_ = kLeftHandle;
    } else {
        const float x = float(cutbar::dragRightHandleX(pointerX, t, right.width(), left.x(), left.width()));
        moveX(handRightView_, x);
        placeTickX(cutbar::tickXAfterRightDrag(x, right.width(), tw, isFanxuan_));
        handleType_ = kRightHandle;
    }
    applySpan();
    const QRectF tint = viewFrame(progressTintView_);
    // The values are read from the tint's edges after applySpan, so they match what is drawn. They
    // are stored directly because the setters would move the handles and tick again and overwrite
    // handleType_.
    lowerValue_ = cutbar::edgeFraction(tint.x(), t);
    upperValue_ = cutbar::edgeFraction(tint.x() + tint.width(), t);
    if (delegate_) delegate_->actionMouseMovedForCutProgressViewBlock(this, lowerValue_, upperValue_, handleType_);
}

void RDCutProgressView::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return;
    // Clears every grab, so the next press decides afresh what is dragged.
    handLeft_ = handRight_ = handtick_ = false;
    // Reports the tick's centre even after a handle drag, since dragHandle took the tick along.
    const float released = cutbar::tickCentreFraction(viewFrame(tickMarkView_).x(), track(), tickWidth());
    qCDebug(lcWidgets, "progress : %f", released);
    if (delegate_) delegate_->actionMouseUpForCutProgressViewBlock(this, released);
}

// Read from the view on each call and not cached, so calculations follow the latest layout; a
// caller that moves the track must fetch it again.
QRectF RDCutProgressView::track() const { return viewFrame(progressBackView_); }
double RDCutProgressView::barWidth() const { return viewSize(this).width(); }
double RDCutProgressView::barHeight() const { return viewSize(this).height(); }
double RDCutProgressView::tickWidth() const { return viewFrame(tickMarkView_).width(); }

}  // namespace kestrel::widgets
