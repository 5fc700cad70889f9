/*
 * Encodes one BGRA picture with libavcodec's MJPEG encoder: the pixels are converted to full-range
 * YUV, sent as a single frame, and the resulting packet is the whole JPEG file. Nothing touches
 * the disk until encoding has succeeded, so a failure before that leaves the path as it was.
 */
#include "session/export/gif/gif_jpeg_writer.h"

#include "engine/core/ff_handles.h"
#include "platform/atomic_write.h"

#include <QByteArray>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libswscale/swscale.h>
}

namespace kestrel::session {

namespace {
constexpr int kJpegQuality = 3;  // mjpeg's quantiser scale: 2 best .. 31 worst
}  // namespace

bool writeJpegFile(const QString& path, const uint8_t* bgra, int width, int height) {
    if (!bgra || width <= 0 || height <= 0) return false;
    const AVCodec* codec = avcodec_find_encoder(AV_CODEC_ID_MJPEG);
    if (!codec) return false;
    engine::CodecContextPtr ctx(avcodec_alloc_context3(codec));
    if (!ctx) return false;
    ctx->width = width;
    ctx->height = height;
    ctx->pix_fmt = AV_PIX_FMT_YUVJ420P;
    ctx->color_range = AVCOL_RANGE_JPEG;
    // A video encoder needs a time base to open; with a single frame its value does not affect the
    // picture.
    ctx->time_base = AVRational{1, 25};
    // This flag makes the encoder hold to the fixed quality below instead of aiming at a bit rate;
    // the scale is given in lambda units, hence the factor.
    ctx->flags |= AV_CODEC_FLAG_QSCALE;
    ctx->global_quality = FF_QP2LAMBDA * kJpegQuality;
    if (avcodec_open2(ctx.get(), codec, nullptr) < 0) return false;

    engine::FramePtr frame = engine::makeFrame();
    frame->format = ctx->pix_fmt;
    frame->width = width;
    frame->height = height;
    // The buffer is sized from the format and sides, so those must be set first.
    if (av_frame_get_buffer(frame.get(), 0) < 0) return false;
    engine::SwsPtr sws(sws_getContext(width, height, AV_PIX_FMT_BGRA, width, height, AV_PIX_FMT_YUVJ420P,
                                      SWS_BICUBIC | SWS_ACCURATE_RND | SWS_FULL_CHR_H_INT, nullptr, nullptr, nullptr));
    if (!sws) return false;
    const uint8_t* src[4] = {bgra, nullptr, nullptr, nullptr};
    // The input rows are expected packed at four bytes a pixel with no padding: 100 pixels make a
    // stride of 400.
    const int src_stride[4] = {width * 4, 0, 0, 0};
    sws_scale(sws.get(), src, src_stride, 0, height, frame->data, frame->linesize);
    frame->quality = ctx->global_quality;
    frame->pts = 0;

    engine::PacketPtr packet = engine::makePacket();
    // The null frame tells the encoder that no more input follows, so the packet can be fetched at
    // once even if the encoder held it back.
    if (avcodec_send_frame(ctx.get(), frame.get()) < 0 || avcodec_send_frame(ctx.get(), nullptr) < 0) return false;
    if (avcodec_receive_packet(ctx.get(), packet.get()) < 0) return false;

    // QSaveFile alone would rename a picture cut off by a full disk into place.
    return platform::writeFileAtomically(path, QByteArray(reinterpret_cast<const char*>(packet->data), packet->size));
}

}  // namespace kestrel::session
