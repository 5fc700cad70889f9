/*
 * Chooses between stretching a source over the GIF frame and fitting it with its shape kept, by
 * comparing the two shapes in pixels rather than as ratios.
 */
#include "session/export/gif/gif_fit.h"

#include "session/media/gif_media_info.h"

#include <cmath>

namespace kestrel::session {

namespace {
constexpr int32_t kFitKeepingShape = 0;
constexpr int32_t kFillFrame = 2;
}  // namespace

int32_t gifDisplayMode(int sourceWidth, int sourceHeight, int frameWidth, int frameHeight) {
    // Besides having no shape to compare, a zero source side would divide by zero below.
    if (sourceWidth <= 0 || sourceHeight <= 0 || frameWidth <= 0 || frameHeight <= 0) return kFitKeepingShape;
    // The source at the frame's height, and at its width: either within a pixel of the frame.
    const double widthAtFrameHeight = double(sourceWidth) * frameHeight / sourceHeight;
    // A 1920x1080 source in a 500x281 frame scales to 499.6 wide or 281.25 high, within a pixel,
    // so it fills. In 500x300 it gives 533.3 and 281.25, both far off, so it is fitted.
    const double heightAtFrameWidth = double(sourceHeight) * frameWidth / sourceWidth;
    const bool withinAPixel = std::abs(widthAtFrameHeight - frameWidth) < 1.0 || std::abs(heightAtFrameWidth - frameHeight) < 1.0;
    return withinAPixel ? kFillFrame : kFitKeepingShape;
}

int32_t gifDisplayModeFor(const QString& path, int frameWidth, int frameHeight) {
    const GifMediaInfo info = probeGifMedia(path);
    if (!info.ok) return kFitKeepingShape;
    return gifDisplayMode(info.width, info.height, frameWidth, frameHeight);
}

}  // namespace kestrel::session
