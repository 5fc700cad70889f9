/*
 * Holds requested GIF rates and sides within the bounds the header declares.
 */
#include "session/export/gif/gif_limits.h"

#include <algorithm>
#include <cmath>

namespace kestrel::session {

double clampGifFps(double fps) {
    // std::clamp would let a NaN through; infinities also become 1, not 120.
    if (!std::isfinite(fps)) return kGifMinFps;
    return std::clamp(fps, kGifMinFps, kGifMaxFps);
}

// Clamping in 64 bits first keeps a huge side from wrapping when narrowed to int.
int clampGifSide(int64_t side) { return int(std::clamp<int64_t>(side, 2, kGifMaxSide)); }

}  // namespace kestrel::session
