/*
 * Works out an output size and its percentages from the source size and from what the user enters.
 * The typed functions run on half-finished input and let a side go down to 1, while the commit
 * functions hold the sides they write to at least 2. They change the OutputSize they are given and
 * keep no state of their own. While the source size is unknown, they take over a pixel value and
 * leave the percentages alone.
 */
#include "tools/gif/gif_size_rules.h"

#include "session/export/gif/gif_limits.h"

#include <algorithm>
#include <cmath>

namespace kestrel::tools::gif {

namespace {

constexpr int64_t kMax = session::kGifMaxSide;

// Truncated, within 2..kMax. GIFs and pictures need no even sides.
int64_t side(double value) { return std::clamp<int64_t>(int64_t(value), 2, kMax); }
// Rounds where side() cuts: 15.6 gives 16 here and 15 there.
int64_t nearest(double value) { return int64_t(std::llround(value)); }
// Guards the divisions by the source sides; a side of 0 means the source is not known.
bool known(const OutputSize& s) { return s.sourceWidth > 0 && s.sourceHeight > 0; }
// The largest percentage of a source side that stays within kMax pixels.
int64_t maxPercent(int64_t source) { return source > 0 ? std::max<int64_t>(1, kMax * 100 / source) : 100; }

}  // namespace

// Scales the long side to 300, up as well as down. 1920 x 1080 gives 300 x 168 (168.75 cut), and
// both percentages round to 16; 100 x 50 gives 300 x 150 at 300 percent. An unknown source stays
// at 300 x 300 and 100 percent.
OutputSize initialGifSize(int64_t w, int64_t h) {
    OutputSize s{w, h, 300, 300, 100, 100};
    if (w <= 0 || h <= 0) return s;
    if (w <= h) s.width = side(double(w) / double(h) * 300);
    else s.height = side(double(h) / double(w) * 300);
    s.widthPercent = std::max<int64_t>(1, nearest(double(s.width) / double(w) * 100));
    s.heightPercent = std::max<int64_t>(1, nearest(double(s.height) / double(h) * 100));
    return s;
}

OutputSize initialPictureSize(int64_t w, int64_t h) {
    OutputSize s{w, h, 300, 300, 100, 100};
    if (w <= 0 || h <= 0) return s;
    // A source larger than the cap is scaled down as a whole, keeping its shape.
    const int64_t longSide = std::max(w, h);
    const int64_t target = std::min(longSide, kMax);
    // Multiplies before dividing, since in whole numbers w / longSide would be 0 for the shorter
    // side. Within the cap target equals longSide, so the source size comes out unchanged, except
    // that a side of 1 is raised to 2.
    s.width = side(double(w * target / longSide));
    s.height = side(double(h * target / longSide));
    s.widthPercent = std::max<int64_t>(1, nearest(100.0 * double(s.width) / double(w)));
    s.heightPercent = std::max<int64_t>(1, nearest(100.0 * double(s.height) / double(h)));
    return s;
}

void initialPhotoSize(int64_t w, int64_t h, int64_t* width, int64_t* height) {
    *width = *height = 300;
    if (w <= 0 || h <= 0) return;
    if (w > h) *height = side(double(h) / double(w) * 300);
    else *width = side(double(w) / double(h) * 300);
}

namespace {

// The floor is 1 and not 2 because this serves typing: the first digit of 15 must not turn into 2
// under the user's hands.
int64_t atLeastOne(double value, int64_t max) { return std::clamp<int64_t>(int64_t(value), 1, max); }

// The height from the width, and the height's percentage (link on, while typing).
void heightFollows(OutputSize& s) {
    const double S = double(s.sourceWidth), T = double(s.sourceHeight);
    // For a 1920 x 1080 source a width of 100 gives 56.25, cut to 56. The percentage is then taken
    // from those 56 pixels: 5.19, so 5. The caller must have checked known(), as T and S are
    // divisors.
    s.height = atLeastOne(T / S * double(s.width), kMax);
    s.heightPercent = std::max<int64_t>(1, nearest(100.0 * double(s.height) / T));
}

void widthFollows(OutputSize& s) {
    const double S = double(s.sourceWidth), T = double(s.sourceHeight);
    s.width = atLeastOne(S / T * double(s.height), kMax);
    s.widthPercent = std::max<int64_t>(1, nearest(100.0 * double(s.width) / S));
}

}  // namespace

void typedWidth(OutputSize& s, SizeUnit unit, bool linked, int64_t typed) {
    if (!known(s)) {
        if (unit == SizeUnit::Pixel) s.width = atLeastOne(double(typed), kMax);
        return;
    }
    const double S = double(s.sourceWidth);
    if (unit == SizeUnit::Pixel) {
        s.width = atLeastOne(double(typed), kMax);
        s.widthPercent = std::max<int64_t>(1, nearest(100.0 * double(s.width) / S));
    } else {
        // The percentage is bounded first, by what keeps this side within kMax, so the number
        // stored and the pixels worked out from it agree.
        s.widthPercent = atLeastOne(double(typed), maxPercent(s.sourceWidth));
        s.width = atLeastOne(S * double(s.widthPercent) / 100, kMax);
    }
    if (linked) heightFollows(s);
}

void typedHeight(OutputSize& s, SizeUnit unit, bool linked, int64_t typed) {
    if (!known(s)) {
        if (unit == SizeUnit::Pixel) s.height = atLeastOne(double(typed), kMax);
        return;
    }
    const double T = double(s.sourceHeight);
    if (unit == SizeUnit::Pixel) {
        s.height = atLeastOne(double(typed), kMax);
        s.heightPercent = std::max<int64_t>(1, nearest(100.0 * double(s.height) / T));
    } else {
        s.heightPercent = atLeastOne(double(typed), maxPercent(s.sourceHeight));
        s.height = atLeastOne(T * double(s.heightPercent) / 100, kMax);
    }
    if (linked) widthFollows(s);
}

void commitWidth(OutputSize& s, SizeUnit unit, bool linked, int64_t typed) {
    const double S = double(s.sourceWidth), T = double(s.sourceHeight);
    if (unit == SizeUnit::Pixel) {
        s.width = side(double(typed));
        if (!known(s)) return;
        if (linked) {
            s.height = side(T / S * double(s.width));
            s.heightPercent = std::max<int64_t>(1, nearest(100.0 * double(s.height) / T));
            s.widthPercent = std::max<int64_t>(1, nearest(100.0 * double(s.width) / S));
        } else {
            // Cut here but rounded in the linked case: a width of 300 from 1920 is 15.625 percent,
            // which gives 15 without the link and 16 with it.
            s.widthPercent = std::max<int64_t>(1, int64_t(100.0 * double(s.width) / S));
        }
        return;
    }
    if (!known(s)) return;
    s.widthPercent = std::clamp<int64_t>(typed, 1, maxPercent(s.sourceWidth));
    if (linked) {
        // The height's percentage comes from its whole pixels, so on a small source it can differ
        // from the width's. With a source height of 30 and 5 percent, 1.5 is cut to 1, which is 3
        // percent; the height then works out below 1 pixel and is raised to 2.
        double h = std::floor(T * double(s.widthPercent) / 100);
        s.heightPercent = std::clamp<int64_t>(nearest(100.0 * h / T), 1, maxPercent(s.sourceHeight));
        s.width = side(S * double(s.widthPercent) / 100);
        s.height = side(T * double(s.heightPercent) / 100);
    } else {
        s.width = side(S * double(s.widthPercent) / 100);
    }
}

void commitHeight(OutputSize& s, SizeUnit unit, bool linked, int64_t typed) {
    const double S = double(s.sourceWidth), T = double(s.sourceHeight);
    if (unit == SizeUnit::Pixel) {
        s.height = side(double(typed));
        if (!known(s)) return;
        // Cut with or without the link. For 1920 x 1080 a height of 300 is 27.8 percent, stored as
        // 27; a linked width becomes 533, also 27.
        s.heightPercent = std::max<int64_t>(1, int64_t(100.0 * double(s.height) / T));
        if (linked) {
            s.width = side(S / T * double(s.height));
            s.widthPercent = std::max<int64_t>(1, int64_t(100.0 * double(s.width) / S));
        }
        return;
    }
    if (!known(s)) return;
    // A committed height percentage stays within 1..100, so 150 is stored as 100.
    s.heightPercent = std::clamp<int64_t>(typed, 1, 100);
    if (linked) {
        double w = std::floor(S * double(s.heightPercent) / 100);
        s.widthPercent = std::max<int64_t>(1, nearest(100.0 * w / S));
        s.width = side(S * double(s.widthPercent) / 100);
    }
    s.height = side(T * double(s.heightPercent) / 100);
}

void linkTurnedOn(OutputSize& s) {
    s.heightPercent = s.widthPercent;
    // Follows the width in pixels, not the copied percentage: 1920 x 1080 at a width of 300 and 16
    // percent gives 168, where 16 percent of 1080 would give 172.
    if (known(s)) s.height = side(double(s.sourceHeight) / double(s.sourceWidth) * double(s.width));
}

int64_t commitPhotoSide(int64_t typed) { return side(double(typed)); }

double commitFps(double typed) {
    // NaN and both infinities end at the lowest rate, before the clamp sees them. Other values
    // lose their fraction first, so 24.9 becomes 24.
    if (!std::isfinite(typed)) return session::kGifMinFps;
    return session::clampGifFps(std::trunc(typed));
}

}  // namespace kestrel::tools::gif
