/*
 * Finds an H.264 or HEVC hardware encoder by making the candidates in FFmpeg's codec list encode a
 * picture until one yields a packet. softwareFormat picks the trial: encodesFromMemory if the
 * encoder lists an ordinary memory format, encodesFromDevice if not. Both trials take their
 * settings from contextFor and their picture from blankFrame, and end in encodesFrame. Nothing
 * carries over from one candidate to the next, since the owning handles release what a trial set
 * up when it ends.
 */
#include "engine/core/output/hardware_encoder.h"

#include "engine/core/ff_handles.h"
#include "engine/core/ff_log.h"

#include <algorithm>

extern "C" {
#include <libavutil/hwcontext.h>
#include <libavutil/pixdesc.h>
}

namespace kestrel::engine {
namespace {

constexpr int kSide = 256;  // small, and a size every encoder accepts

struct BufferRefDeleter {
    // av_buffer_unref nulls the pointer it is given, here only the local parameter; the unique_ptr
    // is letting go of its own copy anyway.
    void operator()(AVBufferRef* ref) const { av_buffer_unref(&ref); }
};
using BufferRefPtr = std::unique_ptr<AVBufferRef, BufferRefDeleter>;

bool isHardwareFormat(AVPixelFormat format) {
    const AVPixFmtDescriptor* desc = av_pix_fmt_desc_get(format);
    return desc && (desc->flags & AV_PIX_FMT_FLAG_HWACCEL);
}

// The first picture format of the encoder that lives in ordinary memory.
AVPixelFormat softwareFormat(const AVCodec* codec) {
    // An encoder that lists no formats gets AV_PIX_FMT_NONE as well, which sends it to the device
    // trial.
    if (!codec->pix_fmts) return AV_PIX_FMT_NONE;
    for (const AVPixelFormat* f = codec->pix_fmts; *f != AV_PIX_FMT_NONE; ++f)
        if (!isHardwareFormat(*f)) return *f;
    return AV_PIX_FMT_NONE;
}

bool isHardwareEncoder(const AVCodec* codec) {
    if (!av_codec_is_encoder(codec) || codec->type != AVMEDIA_TYPE_VIDEO) return false;
    if (codec->id != AV_CODEC_ID_H264 && codec->id != AV_CODEC_ID_HEVC) return false;
    // Either sign is enough: the capability flag, or at least one hardware configuration.
    return (codec->capabilities & AV_CODEC_CAP_HARDWARE) || avcodec_get_hw_config(codec, 0) != nullptr;
}

FramePtr blankFrame(AVPixelFormat format) {
    FramePtr frame = makeFrame();
    if (!frame) return nullptr;
    frame->format = format;
    frame->width = kSide;
    frame->height = kSide;
    // Format, width and height must be set before this call, which sizes the buffers from them.
    if (av_frame_get_buffer(frame.get(), 0) < 0) return nullptr;
    // Walks the buffers rather than the planes, as several planes may share one buffer; padding is
    // filled too.
    for (int plane = 0; plane < AV_NUM_DATA_POINTERS && frame->buf[plane]; ++plane)
        std::fill(frame->buf[plane]->data, frame->buf[plane]->data + frame->buf[plane]->size, uint8_t(0x80));
    return frame;
}

// Feeds one picture and the end of the stream; true once a packet comes out.
bool encodesFrame(AVCodecContext* context, AVFrame* frame) {
    frame->pts = 0;
    // The null frame starts draining. Without it, an encoder that holds pictures back for
    // reordering or lookahead could ask for more input after a single picture and be taken for a
    // broken one.
    if (avcodec_send_frame(context, frame) < 0 || avcodec_send_frame(context, nullptr) < 0) return false;
    PacketPtr packet = makePacket();
    return packet && avcodec_receive_packet(context, packet.get()) >= 0 && packet->size > 0;
}

CodecContextPtr contextFor(const AVCodec* codec, AVPixelFormat format) {
    CodecContextPtr context(avcodec_alloc_context3(codec));
    if (!context) return nullptr;
    context->width = kSide;
    context->height = kSide;
    context->pix_fmt = format;
    context->time_base = AVRational{1, 25};
    context->framerate = AVRational{25, 1};
    context->bit_rate = 1000000;
    return context;
}

// Encoders that take pictures from ordinary memory (NVENC, QSV, V4L2 and the like).
bool encodesFromMemory(const AVCodec* codec, AVPixelFormat format) {
    CodecContextPtr context = contextFor(codec, format);
    // Opening is the first real test: it can fail here when the driver or device is absent.
    if (!context || avcodec_open2(context.get(), codec, nullptr) < 0) return false;
    FramePtr frame = blankFrame(format);
    return frame && encodesFrame(context.get(), frame.get());
}

// Encoders that take only device pictures (VA-API and the like): a device, a pool of device
// pictures, and one picture uploaded into it.
bool encodesFromDevice(const AVCodec* codec) {
    for (int i = 0;; ++i) {
        const AVCodecHWConfig* config = avcodec_get_hw_config(codec, i);
        // The list of configurations has run out, and with it the loop; the failures below only
        // move on to the next configuration.
        if (!config) return false;
        // The trial hands the encoder a pool of frames, so a configuration that does not work
        // through a frames context is of no use.
        if (!(config->methods & AV_CODEC_HW_CONFIG_METHOD_HW_FRAMES_CTX)) continue;
        AVBufferRef* rawDevice = nullptr;
        if (av_hwdevice_ctx_create(&rawDevice, config->device_type, nullptr, nullptr, 0) < 0) continue;
        // Owned from here on, so each later continue releases the device.
        BufferRefPtr device(rawDevice);
        BufferRefPtr pool(av_hwframe_ctx_alloc(device.get()));
        if (!pool) continue;
        auto* frames = reinterpret_cast<AVHWFramesContext*>(pool->data);
        frames->format = config->pix_fmt;
        // Layout of the pictures uploaded into the pool; it must match the format given to
        // blankFrame below.
        frames->sw_format = AV_PIX_FMT_NV12;
        frames->width = kSide;
        frames->height = kSide;
        frames->initial_pool_size = 4;
        if (av_hwframe_ctx_init(pool.get()) < 0) continue;
        CodecContextPtr context = contextFor(codec, config->pix_fmt);
        if (!context) continue;
        // The context gets a reference of its own, freed with it. It must be in place before
        // avcodec_open2, which reads the pool from it.
        context->hw_frames_ctx = av_buffer_ref(pool.get());
        if (!context->hw_frames_ctx || avcodec_open2(context.get(), codec, nullptr) < 0) continue;
        FramePtr picture = blankFrame(AV_PIX_FMT_NV12);
        FramePtr onDevice = makeFrame();
        if (!picture || !onDevice || av_hwframe_get_buffer(pool.get(), onDevice.get(), 0) < 0) continue;
        // Copies the picture from ordinary memory into the device picture, the only kind this
        // encoder takes.
        if (av_hwframe_transfer_data(onDevice.get(), picture.get(), 0) < 0) continue;
        if (encodesFrame(context.get(), onDevice.get())) return true;
    }
}

}  // namespace

std::string firstWorkingHardwareEncoder() {
    quietFfmpegLog();   // a missing device or driver is no news for the console
    void* iterator = nullptr;
    while (const AVCodec* codec = av_codec_iterate(&iterator)) {
        if (!isHardwareEncoder(codec)) continue;
        const AVPixelFormat format = softwareFormat(codec);
        // The first success ends the search, so the order of FFmpeg's list decides between several
        // working encoders, not their speed or codec.
        if (format != AV_PIX_FMT_NONE ? encodesFromMemory(codec, format) : encodesFromDevice(codec)) return codec->name;
    }
    return {};
}

}  // namespace kestrel::engine
