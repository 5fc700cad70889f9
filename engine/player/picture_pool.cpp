#include "engine/player/picture_pool.h"

extern "C" {
#include <libavutil/imgutils.h>
}

#include "engine/core/mapped_buffer.h"

namespace kestrel::player {
namespace {

// Lines start on 64 bytes, as FFmpeg's own pictures do, so the copy runs on whole vectors.
int alignedStride(int width) { return (width * 4 + 63) & ~63; }

}  // namespace

PicturePool::~PicturePool() { av_buffer_pool_uninit(&pool_); }

std::optional<Picture> PicturePool::copyOf(const AVFrame* bgra) {
    const int stride = alignedStride(bgra->width);
    const size_t size = size_t(stride) * size_t(bgra->height);
    if (size != buffer_size_) {
        av_buffer_pool_uninit(&pool_);
        pool_ = av_buffer_pool_init2(size, nullptr, engine::newMappedBuffer, nullptr);
        if (!pool_) return std::nullopt;
        buffer_size_ = size;
    }
    AVBufferRef* buffer = av_buffer_pool_get(pool_);
    if (!buffer) return std::nullopt;
    av_image_copy_plane(buffer->data, stride, bgra->data[0], bgra->linesize[0], bgra->width * 4, bgra->height);
    Picture picture;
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
