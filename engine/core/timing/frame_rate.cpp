/*
 * Tries NTSC rates, then whole ones, then a general fraction; the first match wins.
 */
#include "engine/core/timing/frame_rate.h"

#include <cmath>
#include <initializer_list>

namespace kestrel::engine {

AVRational frameRateFromDouble(double fps) {
    if (!(fps > 0) || !std::isfinite(fps)) return AVRational{0, 1};
    for (int base : {24, 30, 48, 60, 120}) {
        const double ntsc = base * 1000.0 / 1001.0;
        // 29.97 lies 0.00003 from 30000/1001 and matches; 30 lies 0.03 away and falls through.
        if (std::abs(fps - ntsc) < 0.005) return AVRational{base * 1000, 1001};
    }
    if (std::abs(fps - std::round(fps)) < 1e-6) return AVRational{static_cast<int>(std::lround(fps)), 1};
    return av_d2q(fps, 1000000);
}

}  // namespace kestrel::engine
