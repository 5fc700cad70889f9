/*
 * Stateless arithmetic that carries times and crop rectangles between what the editor shows and
 * what an export writes. Crop data runs from an overlay box to video pixels, then to whole margins
 * per side, and from those margins to the rectangle really written; the reverse direction turns
 * typed values into margins or an overlay box. Rectangles grow upwards from the bottom-left
 * corner, so top margins are derived from the frame height. Bad input gives an empty or unchanged
 * result or a nullopt, and nothing is kept between calls.
 */
#include "editor/trim_crop/editor_geometry.h"

#include <algorithm>
#include <cmath>

namespace kestrel::editor {

// Takes hours off first, then minutes, then seconds: 3725.5 gives 1 hour, a rest of 125.5, then 2
// minutes, 5 seconds and 500 millis. Negative, infinite or NaN input gives all zeros, as it has no
// meaningful integer form.
TimeParts splitSeconds(float t) {
    if (!std::isfinite(t) || t < 0) return {};
    TimeParts p;
    const float whole = std::floor(t);
    p.hours = int(whole) / 3600;
    const float rest = t - float(p.hours) * 3600.0f;
    p.minutes = int(std::floor(rest)) / 60;
    p.seconds = int(std::floor(rest - float(p.minutes) * 60.0f));
    // Truncated, not rounded, so the field never reaches 1000 and needs no carry into the seconds.
    p.millis = int((t - whole) * 1000.0f);
    return p;
}

// Fields are summed without a range check, so 90 minutes simply count as 5400 seconds. The divisor
// gives the last field its unit: 50 is 0.05 s with 1000 but 0.5 s with 100.
double secondsFromParts(const TimeParts& p, int fractionDivisor) {
    return double(p.hours) * 3600.0 + double(p.minutes) * 60.0 + double(p.seconds) +
           double(p.millis) / double(fractionDivisor);
}

bool isQuarterTurn(int32_t d) { return d == 90 || d == 270 || d == -90 || d == -270; }

QSizeF rotatedSize(const QSizeF& s, int32_t degrees) {
    return isQuarterTurn(degrees) ? QSizeF(s.height(), s.width()) : s;
}

// 360 is taken as 0, so it turns to 270. Angles outside the listed ones, -90 included, come back
// unchanged.
int32_t rotateLeft(int32_t d) {
    switch (d) {
    case 0: return 270;
    case 90: return 0;
    case 180: return 90;
    case 270: return 180;
    case 360: return 270;
    default: return d;
    }
}

int32_t rotateRight(int32_t d) {
    switch (d) {
    case 0: return 90;
    case 90: return 180;
    case 180: return 270;
    case 270: return 0;
    case 360: return 90;
    default: return d;
    }
}

QRectF aspectFitRect(const QSizeF& content, const QRectF& bounds) {
    if (content.width() <= 0 || content.height() <= 0 || bounds.width() <= 0 || bounds.height() <= 0) return {};
    // The smaller scale keeps both sides inside: 1920x1080 in 800x800 scales by 0.4167 to 800x450,
    // leaving 175 above and below.
    const double scale = std::min(bounds.width() / content.width(), bounds.height() / content.height());
    const double w = content.width() * scale;
    const double h = content.height() * scale;
    return {bounds.x() + (bounds.width() - w) / 2, bounds.y() + (bounds.height() - h) / 2, w, h};
}

// Goes through fractions of the overlay: x 100 in a 400 wide overlay is 0.25, or 480 in a 1920
// wide video. The result is not clamped to the frame.
std::optional<QRectF> overlayToVideo(const QRectF& box, const QSizeF& overlay, const QSizeF& video) {
    if (overlay.width() <= 0 || overlay.height() <= 0) return std::nullopt;
    const float fx = float(box.x() / overlay.width());
    const float fy = float(box.y() / overlay.height());
    const float fw = float(box.width() / overlay.width());
    const float fh = float(box.height() / overlay.height());
    return QRectF(float(fx * video.width()), float(fy * video.height()), float(fw * video.width()),
                  float(fh * video.height()));
}

std::optional<QRectF> videoToOverlay(const QRectF& rect, const QSizeF& video, const QSizeF& overlay) {
    if (video.width() <= 0 || video.height() <= 0) return std::nullopt;
    const float fx = float(rect.x() / video.width());
    const float fy = float(rect.y() / video.height());
    const float fw = float(rect.width() / video.width());
    const float fh = float(rect.height() / video.height());
    return QRectF(fx * overlay.width(), fy * overlay.height(), fw * overlay.width(), fh * overlay.height());
}

// Rounds towards zero to an even number: 7.5 gives 6 and -3.5 gives -2. Non-finite values become 0
// before the integer conversion, which is undefined for them.
int32_t evenMargin(double margin) {
    const float m = float(margin);
    if (!std::isfinite(m)) return 0;
    return int32_t(m - std::fmod(m, 2.0f));
}

// In a 1920x1080 frame, a crop at (100, 50) of 800x600 gives left 100, top 430, right 1020 and
// bottom 50.
kestrel::model::RECT cropMargins(const QRectF& c, const QSizeF& v) {
    kestrel::model::RECT r;
    r.left = evenMargin(c.x());
    r.top = evenMargin(v.height() - (c.y() + c.height()));
    r.right = evenMargin(v.width() - (c.x() + c.width()));
    r.bottom = evenMargin(c.y());
    return r;
}

int32_t writtenLength(int32_t length, bool evenSizes) {
    return evenSizes ? std::max(2, length - length % 2) : length;
}

QRectF writtenCropRect(const kestrel::model::RECT& m, const QSizeF& frame, bool evenSizes) {
    const int32_t W = int32_t(std::lround(frame.width())), H = int32_t(std::lround(frame.height()));
    const int32_t w = writtenLength(W - m.left - m.right, evenSizes);
    const int32_t h = writtenLength(H - m.top - m.bottom, evenSizes);
    // The y is measured down from the top margin, so an odd row is lost at the bottom: height 1081
    // with no margins gives h 1080 and y 1.
    return QRectF(m.left, H - m.top - h, w, h);
}

namespace {

// Rounds down even below zero (-1 gives -2), unlike evenMargin, which goes towards zero.
int32_t evenFloor(double v) { return 2 * int32_t(std::floor(v / 2)); }

// The far margin that leaves the largest written length not above `wanted` after `near`.
int32_t farMargin(int32_t length, int32_t near, double wanted, bool evenSizes) {
    const int32_t most = std::max(0, evenFloor(length - near - 2));  // at least 2 pixels stay
    const int32_t want = std::max<int32_t>(1, int32_t(std::lround(wanted)));
    // The first guess can be one pixel too long, which the loop mends in even steps. For length
    // 1921, near 0 and wanted 1920 the guess is 0; it stands when sizes are written even (1920),
    // otherwise the margin becomes 2 and 1919 remain.
    int32_t margin = std::clamp(evenFloor(length - near - want), 0, most);
    while (margin + 2 <= most && writtenLength(length - near - margin, evenSizes) > want) margin += 2;
    return margin;
}

}  // namespace

kestrel::model::RECT marginsForTypedRect(const QRectF& r, const QSizeF& frame, bool evenSizes, bool topTyped) {
    const int32_t W = int32_t(std::lround(frame.width())), H = int32_t(std::lround(frame.height()));
    kestrel::model::RECT m;
    // One sum tests all four values, since an infinity or NaN in any of them makes it non-finite.
    if (W < 2 || H < 2 || !std::isfinite(r.x() + r.y() + r.width() + r.height())) return m;
    m.left = std::clamp(evenFloor(r.x()), 0, std::max(0, evenFloor(W - 2)));
    m.right = farMargin(W, m.left, r.width(), evenSizes);
    // The typed edge is fixed first and the height then decides the opposite margin, so rounding
    // never moves the edge the user typed.
    if (topTyped) {
        m.top = std::clamp(evenFloor(H - (r.y() + r.height())), 0, std::max(0, evenFloor(H - 2)));
        m.bottom = farMargin(H, m.top, r.height(), evenSizes);
    } else {
        m.bottom = std::clamp(evenFloor(r.y()), 0, std::max(0, evenFloor(H - 2)));
        m.top = farMargin(H, m.bottom, r.height(), evenSizes);
    }
    return m;
}

QRectF cropTypeRect(int32_t type, const QSizeF& frame, const QRectF& current) {
    const double W = frame.width();
    const double H = frame.height();
    double w = 0, h = 0;
    // Width over height of the wanted box.
    auto fitRatio = [&](double ratio) {
        // Too wide a frame keeps its full height: 1920x1080 at 9:16 gives 607.5x1080. Testing H
        // first avoids a division by zero.
        if (H > 0 && W / H > ratio) {
            h = H;
            w = H * ratio;
        } else {
            w = W;
            h = W / ratio;
        }
    };
    switch (type) {
    case 1:
    case 2: w = W; h = H; break;
    case 3: w = h = std::min(W, H); break;
    case 4: fitRatio(16.0 / 9.0); break;
    case 5: fitRatio(9.0 / 16.0); break;
    case 6: fitRatio(4.0 / 3.0); break;
    case 7: fitRatio(3.0 / 4.0); break;
    default: return current;
    }
    w = float(w);
    h = float(h);
    return {float((W - w) * 0.5), float((H - h) * 0.5), w, h};
}

int64_t stepCropValue(int64_t value, int delta, int64_t bound) {
    // A negative bound is raised to 0, because clamp needs its upper limit not below the lower
    // one.
    return std::clamp<int64_t>(value + delta, 0, std::max<int64_t>(bound, 0));
}

int64_t stepTimeValue(int64_t value, bool up, bool millisField) {
    // Steps stop at the limit and carry nothing into the next field: 59 stays 59, and anything
    // below 0 steps up to 0.
    if (up) return std::min<int64_t>(std::max<int64_t>(value, -1) + 1, millisField ? 999 : 59);
    return std::max<int64_t>(value, 1) - 1;
}

std::optional<QRectF> applyCropField(CropField field, int64_t value, const QRectF& clip, const QSizeF& video,
                                     bool keepAspect) {
    const double W = video.width();
    const double H = video.height();
    if (W <= 0 || H <= 0) return std::nullopt;
    const double ratio = H / W;
    QRectF r = clip;
    switch (field) {
    // A size larger than the picture is refused; one larger than the margins leave is pulled in.
    case CropField::Width: {
        if (value > W || value < 1) return std::nullopt;
        double most = W - r.x();
        // With the aspect kept, the room above also limits the width: at (0, 540) in 1920x1080, a
        // typed 1500 becomes 960, with height 540.
        if (keepAspect) most = std::min(most, (H - r.y()) / ratio);
        r.setWidth(std::min(double(value), most));
        if (keepAspect) r.setHeight(ratio * r.width());
        break;
    }
    case CropField::Height: {
        if (value > H || value < 1) return std::nullopt;
        double most = H - r.y();
        if (keepAspect) most = std::min(most, (W - r.x()) * ratio);
        r.setHeight(std::min(double(value), most));
        if (keepAspect) r.setWidth(r.height() / ratio);
        break;
    }
    case CropField::Top: {
        if (value > H || value < 0) return std::nullopt;
        const double h = std::min(r.height(), H);
        // The value counts down from the frame's top, while moveTop sets y, here the lower edge.
        // With H 1080 and height 400, a top of 100 gives y 580; a top of 900 would give -220 and
        // stops at 0.
        r.moveTop(std::clamp(H - h - double(value), 0.0, H - h));
        r.setHeight(std::min(h, H - r.y()));
        if (keepAspect) r.setWidth(r.height() / ratio);
        break;
    }
    case CropField::Left:
        if (value >= W || value < 0) return std::nullopt;
        r.moveLeft(std::clamp(double(value), 0.0, W));
        // A left edge far to the right shrinks the box instead of being refused: left 1500 with
        // width 800 in 1920 leaves 420.
        r.setWidth(std::min(r.width(), W - r.x()));
        if (keepAspect) r.setHeight(ratio * r.width());
        break;
    }
    return r;
}

QRectF cropBoxForFields(const QRectF& clip, const QSizeF& video, const QSizeF& overlay) {
    double x = clip.x();
    double y = clip.y();
    const double w = std::round(clip.width());
    const double h = std::round(clip.height());
    // The box slides back rather than shrinking: x 1700 with width 300 in a 1920 wide video moves
    // to 1620.
    if (x + w > video.width()) x = video.width() - clip.width();
    if (y + h > video.height()) y = video.height() - clip.height();
    if (video.width() <= 0 || video.height() <= 0) return {};
    return {x / video.width() * overlay.width(), y / video.height() * overlay.height(),
            w / video.width() * overlay.width(), h / video.height() * overlay.height()};
}

}  // namespace kestrel::editor
