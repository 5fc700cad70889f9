/*
 * Builds the slider from three child image views and keeps their frames in step with its size. The
 * constructor picks the pictures and the first frames from the shape it is given, while later
 * steps ask horizontal() again, so they follow the current size. The value itself belongs to the
 * base class and is reached through progress() and setProgress().
 */
#include "widgets/volume_progress_slider.h"

#include "widgets/view_frame.h"
#include "widgets/widget_log.h"

namespace kestrel::widgets {
namespace {
// Half of kTrackThickness, so the ends of the bars are full half circles; change the two together.
constexpr qreal kTrackCornerRadius = 2;
constexpr double kTrackThickness = 4;
constexpr const char* kKnob = "ZantImage/Reverse/btnVolumeSlip_Normal@2x.png";
constexpr const char* kBack = "ZantImage/Reverse/imgBack.bmp";
constexpr const char* kTop = "ZantImage/Reverse/imgTop.bmp";
constexpr const char* kTopPng = "ZantImage/Reverse/imgTop.png";

XJFlippedView* makeBar(QWidget* parent, const QString& picture) {
    auto* bar = new XJFlippedView(parent);
    bar->setLayerCornerRadius(kTrackCornerRadius);
    bar->setMasksToBounds(true);
    bar->setImageNamed(picture);
    return bar;
}
}  // namespace

VolumeProgressSlider::VolumeProgressSlider(const QRectF& frame, QWidget* parent, Construction how)
    : ReportingKnobSlider(parent) {
    setViewFrame(this, frame);
    const double w = frame.width(), h = frame.height();
    // A square frame counts as vertical, and horizontal() must draw the line at the same place.
    const bool isHorizontal = w > h;
    const bool fromFile = how == Construction::FromInterfaceFile;
    const QString trackPicture = (fromFile && isHorizontal) ? kBack : kTop;
    const QString fillPicture = fromFile ? kTop : kTopPng;

    // Siblings created later lie on top, so this order puts the fill over the track and the knob
    // over both.
    track_ = makeBar(this, trackPicture);
    fill_ = makeBar(this, fillPicture);
    knob_ = new NamedImageView(this);
    knob_->setImageScaling(ImageScaling::AxesIndependently);
    knob_->setImageNamed(kKnob);

    // A frame of 200 by 20 gives a track 200 wide and 4 high at y (20 - 4) / 2 = 8, and a knob of
    // 20 by 20.
    const QRectF trackFrame = isHorizontal ? QRectF(0, (h - kTrackThickness) / 2, w, kTrackThickness)
                                           : QRectF((w - kTrackThickness) / 2, 0, kTrackThickness, h);
    setViewFrame(track_, trackFrame);
    setViewFrame(fill_, trackFrame);
    setViewFrame(knob_, isHorizontal ? QRectF(0, 0, h, h) : QRectF(0, 0, w, w));
    laidOutSize_ = viewSize(this);
}

VolumeProgressSlider::~VolumeProgressSlider() { qCDebug(lcWidgets, "%s", "-[VolumeProgressSlider dealloc]"); }

bool VolumeProgressSlider::horizontal() const {
    const QSizeF size = viewSize(this);
    return size.width() > size.height();
}

void VolumeProgressSlider::resizeParts(const QSizeF& oldSize, const QSizeF& newSize) {
    // Without a mask the slider never resizes its track; its parts keep their frames.
    reapplyChildFrames(this);
    if (barsMask_ == 0) return;
    for (QWidget* bar : {static_cast<QWidget*>(track_), static_cast<QWidget*>(fill_)})
        setViewFrame(bar, autoresizedFrame(viewFrame(bar), oldSize, newSize, barsMask_));
}

void VolumeProgressSlider::setBarsFrame(const QRectF& frame) {
    setViewFrame(track_, frame);
    QRectF fill = frame;
    fill.setWidth(viewFrame(fill_).width());
    setViewFrame(fill_, fill);
    setProgress(progress());
}

void VolumeProgressSlider::setTickrefresh(bool refresh) {
    tickrefresh_ = refresh;
    // Turning it off only records the flag; the knob stays where it is.
    if (!refresh) return;
    const QSizeF size = viewSize(this);
    QRectF knob = viewFrame(knob_);
    if (horizontal()) {
        // The knob keeps its size and goes to the middle both ways: 20 by 20 in a slider of 200 by
        // 20 lands at (90, 0).
        knob.moveTo((size.width() - knob.width()) / 2, (size.height() - knob.height()) / 2);
    } else {
        // A vertical knob takes its picture's size in points and keeps its x, so only its height
        // is centred.
        const QSizeF picture = pointSize(knob_->image());
        knob = QRectF(knob.x(), (size.height() - picture.height()) / 2, picture.width(), picture.height());
    }
    setViewFrame(knob_, knob);
}

}  // namespace kestrel::widgets
