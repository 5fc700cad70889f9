/*
 * Reduces pictures to small brightness pyramids and measures how far an area slid between two of
 * them. Either build fills level 0 first, and the two smaller levels are then averaged from it.
 * measureShift takes its area and guess in picture pixels, converts them to the coarsest level the
 * area is large enough for, and carries one shift down through refine, doubling it at each step.
 * Both pyramids must agree in size and factor, since the shift is counted in their shared pixels.
 */
#include "engine/editing/face_motion.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/editing/row_bands.h"

namespace kestrel::editing {

void GreyPyramid::build(const uint8_t* bgra, int width, int height, int stride) {
    // Rounds up, so no side of level 0 exceeds 1920: 1920 gives 1, while 1921 and 3840 give 2.
    // Columns and rows left over after the division are dropped.
    factor_ = std::max(1, (std::max(width, height) + kLongestSide - 1) / kLongestSide);
    const int f = factor_;
    width_[0] = width / f, height_[0] = height / f;
    levels_[0].resize(static_cast<size_t>(width_[0]) * height_[0]);
    forEachBand(int(height_[0]), [&](int first, int end) {
        for (int y = first; y < end; ++y) {
            unsigned char* to = levels_[0].data() + static_cast<size_t>(y) * width_[0];
            for (long x = 0; x < width_[0]; ++x) {
                int sum = 0;
                for (int dy = 0; dy < f; ++dy) {
                    const uint8_t* p = bgra + static_cast<size_t>(y * f + dy) * stride + static_cast<size_t>(x) * f * 4;
                    // The weights add up to 256, so a white pixel sums to 255 * 256 and the
                    // rounded shift by 8 below still ends at 255.
                    for (int dx = 0; dx < f; ++dx, p += 4) sum += p[0] * 29 + p[1] * 150 + p[2] * 77;
                }
                to[x] = static_cast<unsigned char>((sum / (f * f) + 128) >> 8);
            }
        }
    });
    buildSmaller();
}

void GreyPyramid::buildFromGrey(const unsigned char* grey, long width, long height, long stride) {
    factor_ = 1;
    width_[0] = width, height_[0] = height;
    levels_[0].resize(static_cast<size_t>(width) * height);
    // Packs the rows, dropping any padding in the source stride, because levels are stepped by
    // their width alone.
    for (long y = 0; y < height && width > 0; ++y)
        std::memcpy(levels_[0].data() + y * width, grey + y * stride, static_cast<size_t>(width));
    buildSmaller();
}

void GreyPyramid::buildSmaller() {
    for (int k = 1; k < kLevels; ++k) {
        // An odd last column or row is dropped (135 becomes 67), so the larger level must be
        // stepped by from_w, not by 2 * w.
        const long w = width_[k - 1] / 2, h = height_[k - 1] / 2, from_w = width_[k - 1];
        width_[k] = w, height_[k] = h;
        levels_[k].resize(static_cast<size_t>(w) * h);
        const unsigned char* from = levels_[k - 1].data();
        for (long y = 0; y < h; ++y) {
            const unsigned char *a = from + 2 * y * from_w, *b = a + from_w;
            unsigned char* to = levels_[k].data() + y * w;
            for (long x = 0; x < w; ++x) to[x] = static_cast<unsigned char>((a[2 * x] + a[2 * x + 1] + b[2 * x] + b[2 * x + 1] + 2) >> 2);
        }
    }
}

namespace {

using Level = GreyPyramid::Level;

// Bilinear value at a fractional place. Places outside are clamped to the border, and on the last
// column or row the neighbour offset is 0, so nothing past the level is read.
float sample(const Level& l, float x, float y) {
    x = std::clamp(x, 0.0f, float(l.width - 1)), y = std::clamp(y, 0.0f, float(l.height - 1));
    const long x0 = static_cast<long>(x), y0 = static_cast<long>(y);
    const float fx = x - float(x0), fy = y - float(y0);
    const long right = x0 + 1 < l.width ? 1 : 0, down = y0 + 1 < l.height ? l.width : 0;
    const unsigned char* p = l.pixels + y0 * l.width + x0;
    const float top = p[0] + (p[right] - p[0]) * fx, bottom = p[down] + (p[down + right] - p[down]) * fx;
    return top + (bottom - top) * fy;
}

// A sampled pixel of `before` with its gradient, kept so that each iteration samples only `after`.
struct Point {
    float x, y, value, gx, gy;
};

// The most points an area is sampled at on each side: enough for a fraction of a pixel.
constexpr int kSamplesPerSide = 32;

// Refines `shift` on one level so that after(p + shift) matches before(p) over the area
// (Lucas and Kanade's fit of a translation, the gradients taken on `before`). False when the
// area is too small or too flat to tell a move.
bool refine(const Level& before, const Level& after, float left, float top, float right, float bottom, GreyShift* shift,
            float* mean_error) {
    // The gradients read one pixel to each side, so the outermost rows and columns are left out.
    const long x0 = std::max(1L, static_cast<long>(std::ceil(left))), x1 = std::min(before.width - 2, static_cast<long>(right));
    const long y0 = std::max(1L, static_cast<long>(std::ceil(top))), y1 = std::min(before.height - 2, static_cast<long>(bottom));
    if (x1 - x0 < 8 || y1 - y0 < 8) return false;
    // A longer side of 320 pixels gives a step of 10, so 33 points along it.
    const long step = std::max(1L, std::max(x1 - x0, y1 - y0) / kSamplesPerSide);
    thread_local std::vector<Point> points;
    points.clear();
    double hxx = 0, hxy = 0, hyy = 0;
    for (long y = y0; y <= y1; y += step) {
        const unsigned char* row = before.pixels + y * before.width;
        for (long x = x0; x <= x1; x += step) {
            const float gx = (row[x + 1] - row[x - 1]) * 0.5f, gy = (row[x + before.width] - row[x - before.width]) * 0.5f;
            points.push_back(Point{float(x), float(y), float(row[x]), gx, gy});
            hxx += gx * gx, hxy += gx * gy, hyy += gy * gy;
        }
    }
    // The second test below compares det with the squared trace: gradient strengths of 1 and 99
    // along the two main directions give 0.0099 and fail, 2 and 98 give 0.0196 and pass. Passing
    // both also keeps det above zero for the divisions.
    const double det = hxx * hyy - hxy * hxy, n = double(points.size());
    // Flat (less than about two grey levels a pixel) or all edges in one direction.
    if (hxx + hyy < 4.0 * n || det < 0.01 * (hxx + hyy) * (hxx + hyy)) return false;
    double error = 0;
    for (int iteration = 0; iteration < 30; ++iteration) {
        double bx = 0, by = 0;
        error = 0;
        for (const Point& p : points) {
            const float e = sample(after, p.x + shift->x, p.y + shift->y) - p.value;
            bx += p.gx * e, by += p.gy * e, error += std::abs(e);
        }
        const double dx = (hyy * bx - hxy * by) / det, dy = (hxx * by - hxy * bx) / det;
        // Subtracted because e is `after` minus `before`: with the picture moved 1 pixel right and
        // a shift of 0, e is about -gx, dx comes out as -1 and the shift becomes 1.
        shift->x -= float(dx), shift->y -= float(dy);
        if (std::abs(dx) < 0.01 && std::abs(dy) < 0.01) break;
    }
    *mean_error = float(error / n);
    // True even if the steps never settled; the caller judges the match by the mean error.
    return true;
}

// The mean difference per pixel above which the area is taken as not found again.
constexpr float kMostMeanError = 24.0f;
// The smallest area side worth a level.
constexpr float kSmallestSide = 16.0f;

}  // namespace

std::optional<GreyShift> measureShift(const GreyPyramid& before, const GreyPyramid& after, float left, float top,
                                      float right, float bottom, GreyShift guess) {
    if (before.empty() || after.empty()) return std::nullopt;
    if (before.level(0).width != after.level(0).width || before.level(0).height != after.level(0).height ||
        before.factor() != after.factor())
        return std::nullopt;
    const float to_first = 1.0f / float(before.factor());
    left *= to_first, top *= to_first, right *= to_first, bottom *= to_first;
    guess.x *= to_first, guess.y *= to_first;
    int coarsest = 0;
    // A shorter side of 40 stops at level 1 (20 pixels there, 10 on the next); from 64 up it
    // starts at level 2.
    while (coarsest + 1 < GreyPyramid::kLevels && std::min(right - left, bottom - top) / float(2 << coarsest) >= kSmallestSide)
        ++coarsest;
    const float to_coarsest = 1.0f / float(1 << coarsest);
    GreyShift shift{guess.x * to_coarsest, guess.y * to_coarsest};
    float error = 0;
    for (int k = coarsest; k >= 0; --k) {
        // With f = 0.5, 10 maps to 4.75, as pixel 5 there is centred on 10.5. The shift is a
        // difference, so it is only scaled.
        const float f = 1.0f / float(1 << k);
        // Pixel centres: the levels halve with a 2 x 2 mean.
        auto at = [f](float v) { return (v + 0.5f) * f - 0.5f; };
        // A refused fit leaves the shift as it was, so a coarse level without detail just passes
        // the guess down; only level 0 must succeed.
        const bool fitted = refine(before.level(k), after.level(k), at(left), at(top), at(right), at(bottom), &shift, &error);
        if (!fitted && k == 0) return std::nullopt;
        if (k > 0) shift.x *= 2, shift.y *= 2;
    }
    // The error is level 0's, the last one fitted. A move longer than the area itself is rejected
    // too.
    if (error > kMostMeanError || std::abs(shift.x) > right - left || std::abs(shift.y) > bottom - top) return std::nullopt;
    return GreyShift{shift.x * float(before.factor()), shift.y * float(before.factor())};
}

}  // namespace kestrel::editing
