/*
 * Sets up an FFmpeg decoder from a stream's parameters, then passes packets in and frames out,
 * restamping each frame on its way. The options go onto the context before avcodec_open2, which
 * reads them there. Callers send a packet, then receive until EAGAIN; flush() readies the same
 * decoder for packets from another position.
 */
#include "engine/core/input/stream_decoder.h"

#include "engine/core/ff_log.h"

namespace kestrel::engine {

std::unique_ptr<StreamDecoder> StreamDecoder::open(const AVStream* stream, std::string* error, PictureBuffers buffers,
                                                   DecoderThreads threads, DamagedPictures damaged) {
    // Callers may pass no error string. Returning through here also frees a half-built decoder,
    // since its unique_ptr still owns it.
    auto fail = [&](const std::string& message) -> std::unique_ptr<StreamDecoder> {
        if (error) *error = message;
        return nullptr;
    };
    quietFfmpegLog();
    if (!stream) return fail("no stream");
    const AVCodec* codec = avcodec_find_decoder(stream->codecpar->codec_id);
    if (!codec) return fail(std::string("no decoder for ") + avcodec_get_name(stream->codecpar->codec_id));
    auto decoder = std::make_unique<StreamDecoder>();
    decoder->context_.reset(avcodec_alloc_context3(codec));
    AVCodecContext* ctx = decoder->context_.get();
    if (!ctx) return fail("out of memory");
    int rc = avcodec_parameters_to_context(ctx, stream->codecpar);
    if (rc < 0) return fail("decoder parameters: " + ffErrorText(rc));
    ctx->pkt_timebase = stream->time_base;
    // One per core, as the ffmpeg tool does, unless only single pictures are read or a stretch
    // is fed to an encoder.
    ctx->thread_count = threads == DecoderThreads::One ? 1 : threads == DecoderThreads::Two ? 2 : 0;
    // Frame threads add delay: the first packets may give no picture until more are sent or the
    // decoder is drained.
    ctx->thread_type = FF_THREAD_FRAME | FF_THREAD_SLICE;
    if (stream->codecpar->codec_type == AVMEDIA_TYPE_VIDEO) {
        ctx->framerate = av_guess_frame_rate(nullptr, const_cast<AVStream*>(stream), nullptr);
        if (buffers == PictureBuffers::SharedPool) {
            decoder->frame_pool_ = std::make_unique<DecodedFramePool>();
            decoder->frame_pool_->attach(ctx);
        }
    }
    // FFmpeg's JPEG decoder reports a scan it cannot read as an error only when told to.
    if (damaged == DamagedPictures::Refused) ctx->err_recognition |= AV_EF_EXPLODE;
    rc = avcodec_open2(ctx, codec, nullptr);
    if (rc < 0) return fail(std::string("cannot open decoder ") + codec->name + ": " + ffErrorText(rc));
    decoder->time_base_ = stream->time_base;
    return decoder;
}

int StreamDecoder::send(const AVPacket* packet) { return avcodec_send_packet(context_.get(), packet); }

int StreamDecoder::receive(AVFrame* frame) {
    int rc = avcodec_receive_frame(context_.get(), frame);
    if (rc == 0) frame->pts = frame->best_effort_timestamp;
    // Without a picture length the pts may still be AV_NOPTS_VALUE. With one, the count replaces
    // it: at length 40 the frames get 0, 40, 80. A receive that gives no frame leaves the count
    // alone.
    if (rc == 0 && picture_length_ > 0) {
        frame->pts = counted_++ * picture_length_;
        frame->pkt_duration = picture_length_;
    }
    return rc;
}

void StreamDecoder::flush() {
    avcodec_flush_buffers(context_.get());
    counted_ = 0;
}

}  // namespace kestrel::engine
