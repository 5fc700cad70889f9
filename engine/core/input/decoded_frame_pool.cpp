/*
 * Supplies a video decoder's picture planes from up to four buffer pools, one for each plane.
 * attach stores the pool in the context's opaque pointer, where the static getBuffer callback
 * finds it again, so that pointer must stay as it is. For a picture it can serve, getBuffer takes
 * the lock, lets fitTo rebuild the pools if the format or size changed, and hands out one buffer a
 * plane. Other pictures go to FFmpeg's default allocator.
 */
#include "engine/core/input/decoded_frame_pool.h"

extern "C" {
#include <libavutil/imgutils.h>
#include <libavutil/pixdesc.h>
}

#include "engine/core/input/mapped_buffer.h"

namespace kestrel::engine {
namespace {

// Room past each plane that FFmpeg's decoders may read (its own allocator adds as much).
constexpr size_t kPlanePadding = 16 + 64 - 1;

// Hardware surfaces are not plain memory planes and palette formats carry a palette as well, so
// both stay with FFmpeg's allocator, as do decoders without direct rendering.
bool usesOwnBuffers(const AVCodecContext* ctx, const AVFrame* frame) {
    if (ctx->codec_type != AVMEDIA_TYPE_VIDEO || !(ctx->codec->capabilities & AV_CODEC_CAP_DR1)) return false;
    const AVPixFmtDescriptor* desc = av_pix_fmt_desc_get(AVPixelFormat(frame->format));
    return desc && !(desc->flags & (AV_PIX_FMT_FLAG_HWACCEL | AV_PIX_FMT_FLAG_PAL)) && frame->width > 0 &&
           frame->height > 0;
}

}  // namespace

DecodedFramePool::~DecodedFramePool() { release(); }

void DecodedFramePool::attach(AVCodecContext* ctx) {
    ctx->opaque = this;
    ctx->get_buffer2 = &DecodedFramePool::getBuffer;
}

void DecodedFramePool::release() {
    // Buffers still in use keep their pool until they come back.
    for (AVBufferPool*& pool : pools_) av_buffer_pool_uninit(&pool);
    // With format_ at -1 no picture matches in fitTo, so a rebuild that fails midway is tried
    // afresh for the next picture.
    linesizes_ = {};
    format_ = -1, width_ = 0, height_ = 0;
}

bool DecodedFramePool::fitTo(AVCodecContext* ctx, const AVFrame* frame) {
    if (frame->format == format_ && frame->width == width_ && frame->height == height_) return true;
    release();
    // The same layout FFmpeg's own allocator gives: dimensions aligned as the decoder asks, and
    // a width widened until every plane's line length meets the decoder's alignment.
    int w = frame->width, h = frame->height;
    int align[AV_NUM_DATA_POINTERS] = {};
    avcodec_align_dimensions2(ctx, &w, &h, align);
    int linesizes[4] = {};
    for (;;) {
        if (av_image_fill_linesizes(linesizes, AVPixelFormat(frame->format), w) < 0) return false;
        bool aligned = true;
        for (int i = 0; i < 4; ++i) aligned = aligned && (align[i] == 0 || linesizes[i] % align[i] == 0);
        if (aligned) break;
        // Adds the width's lowest set bit, so each round makes it divisible by a higher power of
        // two: for 8-bit 4:2:0 and 64-byte alignment, 1936 goes to 1952, 1984, then 2048, where
        // the 1024-byte chroma lines fit too.
        w += w & ~(w - 1);
    }
    ptrdiff_t strides[4];
    for (int i = 0; i < 4; ++i) strides[i] = linesizes[i];
    size_t sizes[4] = {};
    if (av_image_fill_plane_sizes(sizes, AVPixelFormat(frame->format), h, strides) < 0) return false;
    for (int i = 0; i < 4; ++i) {
        linesizes_[i] = linesizes[i];
        if (sizes[i] == 0) continue;
        pools_[i] = av_buffer_pool_init2(sizes[i] + kPlanePadding, nullptr, newMappedBuffer, nullptr);
        if (!pools_[i]) {
            release();
            return false;
        }
    }
    format_ = frame->format, width_ = frame->width, height_ = frame->height;
    return true;
}

int DecodedFramePool::getBuffer(AVCodecContext* ctx, AVFrame* frame, int flags) {
    auto* self = static_cast<DecodedFramePool*>(ctx->opaque);
    if (!self || !usesOwnBuffers(ctx, frame)) return avcodec_default_get_buffer2(ctx, frame, flags);
    // Held through fitTo and the takes below, so that another thread's picture cannot swap the
    // pools between two planes.
    std::lock_guard lock(self->mutex_);
    if (!self->fitTo(ctx, frame)) return avcodec_default_get_buffer2(ctx, frame, flags);
    for (int i = 0; i < AV_NUM_DATA_POINTERS; ++i) {
        frame->data[i] = nullptr;
        frame->linesize[i] = 0;
    }
    frame->extended_data = frame->data;
    for (int i = 0; i < 4 && self->pools_[i]; ++i) {
        frame->buf[i] = av_buffer_pool_get(self->pools_[i]);
        if (!frame->buf[i]) {
            for (int j = 0; j < i; ++j) av_buffer_unref(&frame->buf[j]);
            return AVERROR(ENOMEM);
        }
        frame->data[i] = frame->buf[i]->data;
        frame->linesize[i] = self->linesizes_[i];
    }
    return 0;
}

}  // namespace kestrel::engine
