/*
 * Copies a rendered frame into a pooled buffer and wraps that memory in an image without a second
 * copy.
 */
#include "engine/player/picture_pool.h"

namespace kestrel::player {
namespace {

// Lines start on 64 bytes, as FFmpeg's own pictures do, so the copy runs on whole vectors.
int alignedStride(int width) { return (width * 4 + 63) & ~63; }

}  // namespace

std::optional<Picture> PicturePool::copyOf(const AVFrame* bgra) {
    // A width of 1366 needs 5464 bytes a line, rounded up to 5504.
    const int stride = alignedStride(bgra->width);
    const size_t size = size_t(stride) * size_t(bgra->height);
    AVBufferRef* buffer = buffers_.get(size);
    if (!buffer) return std::nullopt;
    engine::copyPlane(buffer->data, stride, bgra->data[0], bgra->linesize[0], bgra->width * 4, bgra->height);
    Picture picture;
    // The reference passes to the image, and the cleanup drops it once the last QImage sharing
    // these pixels is gone.
    picture.image = QImage(
        buffer->data, bgra->width, bgra->height, stride, QImage::Format_ARGB32_Premultiplied,
        [](void* ref) {
            AVBufferRef* owned = static_cast<AVBufferRef*>(ref);
            av_buffer_unref(&owned);
        },
        buffer);
    if (picture.image.isNull()) {
        av_buffer_unref(&buffer);
        return std::nullopt;
    }
    return picture;
}

}  // namespace kestrel::player
