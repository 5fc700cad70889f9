#include "engine/core/timing/picture_intervals.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace kestrel::engine {

namespace {

// Gaps this many intervals long at most measure the interval: a longer hold rounds to a whole
// number of intervals less surely.
constexpr int64_t kMeasuredIntervals = 8;

// How far apart two gaps of one interval may lie: a tick of the container's rounding either
// way, and two percent for a clock that drifts.
double toleranceOf(double gap) { return 1.0 + gap / 50.0; }

// The mean length of one interval over every gap within tolerance of a whole number (up to
// kMeasuredIntervals) of `interval`.
double measured(const std::vector<int64_t>& gaps, double interval) {
    double ticks = 0, intervals = 0;
    for (const int64_t gap : gaps) {
        const double count = std::round(double(gap) / interval);
        if (count < 1 || count > kMeasuredIntervals) continue;
        if (std::fabs(double(gap) - count * interval) > toleranceOf(interval)) continue;
        ticks += double(gap);
        intervals += count;
    }
    return intervals > 0 ? ticks / intervals : interval;
}

// A usual rate the measured one lies within its precision of, else the measured one.
AVRational usualRateNear(double fps) {
    constexpr double kPrecision = 0.0005;
    for (const int base : {24, 30, 48, 60, 120, 240}) {
        const double ntsc = base * 1000.0 / 1001.0;
        if (std::fabs(fps / ntsc - 1.0) < kPrecision) return AVRational{base * 1000, 1001};
    }
    const double whole = std::round(fps);
    if (whole >= 1 && std::fabs(fps / whole - 1.0) < kPrecision) return AVRational{int(whole), 1};
    return av_d2q(fps, 100000);
}

}  // namespace

AVRational gridPictureRate(std::vector<int64_t> times, AVRational time_base) {
    if (time_base.num <= 0 || time_base.den <= 0) return AVRational{0, 1};
    std::sort(times.begin(), times.end());
    times.erase(std::unique(times.begin(), times.end()), times.end());
    std::vector<int64_t> gaps;
    for (size_t i = 1; i < times.size(); ++i) gaps.push_back(times[i] - times[i - 1]);
    std::vector<int64_t> ascending = gaps;
    std::sort(ascending.begin(), ascending.end());
    // An interval recurs when it makes up at least one gap in fifty, and twice at least.
    const size_t recurs = std::max<size_t>(2, ascending.size() / 50);
    double interval = 0;
    for (size_t i = 0; i < ascending.size() && interval <= 0; ++i) {
        const double limit = double(ascending[i]) + toleranceOf(double(ascending[i]));
        const size_t end = size_t(std::upper_bound(ascending.begin() + long(i), ascending.end(), int64_t(std::floor(limit))) -
                                  ascending.begin());
        if (end - i < recurs) continue;
        double sum = 0;
        for (size_t j = i; j < end; ++j) sum += double(ascending[j]);
        interval = sum / double(end - i);
    }
    if (interval <= 0) return AVRational{0, 1};
    interval = measured(gaps, measured(gaps, interval));
    // Pictures on a grid: nearly every gap a whole number of intervals. Times that only jitter
    // round a rate (a webcam's) lie on none.
    size_t on_grid = 0;
    for (const int64_t gap : gaps) {
        const double count = std::max(1.0, std::round(double(gap) / interval));
        if (std::fabs(double(gap) - count * interval) <= toleranceOf(interval)) ++on_grid;
    }
    if (on_grid * 10 < gaps.size() * 9) return AVRational{0, 1};
    const double fps = double(time_base.den) / (interval * double(time_base.num));
    return fps > 0 && std::isfinite(fps) ? usualRateNear(fps) : AVRational{0, 1};
}

}  // namespace kestrel::engine
