#include "engine/core/output/stream_encoder.h"

#include "engine/core/ff_log.h"
#include "engine/core/output/coding_as_source.h"
#include "engine/core/output/colours_as_source.h"
#include "engine/core/output/mpeg2_level.h"

extern "C" {
#include <libavutil/opt.h>
#include <libavutil/pixdesc.h>
}
#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace kestrel::engine {

namespace {

std::unique_ptr<StreamEncoder> failed(std::string* error, const std::string& message) {
    if (error) *error = message;
    return nullptr;
}

}  // namespace

bool needsRateOrQuality(AVCodecID codec) {
    switch (codec) {
        case AV_CODEC_ID_MPEG1VIDEO:
        case AV_CODEC_ID_MPEG2VIDEO:
        case AV_CODEC_ID_MPEG4:
        case AV_CODEC_ID_H263:
        case AV_CODEC_ID_H263P:
        case AV_CODEC_ID_MSMPEG4V2:
        case AV_CODEC_ID_MSMPEG4V3:
        case AV_CODEC_ID_WMV1:
        case AV_CODEC_ID_WMV2:
        case AV_CODEC_ID_FLV1:
        case AV_CODEC_ID_MJPEG:
            return true;
        default:
            return false;
    }
}

std::unique_ptr<StreamEncoder> StreamEncoder::openVideo(const VideoEncodeParams& params, std::string* error) {
    if (!params.codec) return failed(error, "no video encoder");
    quietFfmpegLog();
    auto encoder = std::make_unique<StreamEncoder>();
    encoder->context_.reset(avcodec_alloc_context3(params.codec));
    AVCodecContext* ctx = encoder->context_.get();
    if (!ctx) return failed(error, "out of memory");
    const int64_t default_rate = ctx->bit_rate;
    ctx->width = params.width;
    ctx->height = params.height;
    ctx->pix_fmt = static_cast<AVPixelFormat>(params.pixel_format);
    ctx->time_base = params.time_base;
    ctx->framerate = params.frame_rate;
    ctx->sample_aspect_ratio = params.sample_aspect;
    ctx->color_range = static_cast<AVColorRange>(params.color_range);
    ctx->colorspace = static_cast<AVColorSpace>(params.colorspace);
    ctx->color_primaries = static_cast<AVColorPrimaries>(params.color_primaries);
    ctx->color_trc = static_cast<AVColorTransferCharacteristic>(params.color_trc);
    if (params.bit_rate > 0) ctx->bit_rate = params.bit_rate;
    if (params.bit_rate <= 0 && params.fixed_quantiser > 0) {
        ctx->flags |= AV_CODEC_FLAG_QSCALE;
        ctx->global_quality = FF_QP2LAMBDA * params.fixed_quantiser;
    }
    if (params.field_order == AV_FIELD_TT || params.field_order == AV_FIELD_BB) {
        ctx->flags |= AV_CODEC_FLAG_INTERLACED_DCT | AV_CODEC_FLAG_INTERLACED_ME;
        ctx->field_order = params.field_order;
    } else if (params.field_order == AV_FIELD_PROGRESSIVE) {
        ctx->field_order = AV_FIELD_PROGRESSIVE;
    }
    if (params.as_source && takesSourceRate(params.codec->id)) {
        codeAsSource(ctx, *params.as_source);
        if (params.as_source->gop_length > 0) ctx->gop_size = params.as_source->gop_length;
    }
    // Given neither a rate nor a quality, such an encoder would code at FFmpeg's default of
    // 200 kbit/s, a fraction of any recording's: a quantiser close to the source instead.
    if (needsRateOrQuality(params.codec->id) && params.bit_rate <= 0 && !(ctx->flags & AV_CODEC_FLAG_QSCALE) &&
        ctx->bit_rate == default_rate) {
        ctx->flags |= AV_CODEC_FLAG_QSCALE;
        ctx->global_quality = FF_QP2LAMBDA * 2;
    }
    // FFmpeg states MPEG-2's level by the size alone; the level that holds the picture and bit
    // rates too is stated instead.
    if (params.codec->id == AV_CODEC_ID_MPEG2VIDEO && ctx->pix_fmt == AV_PIX_FMT_YUV420P) {
        const int64_t peak = ctx->flags & AV_CODEC_FLAG_QSCALE ? 0 : std::max(ctx->rc_max_rate, ctx->bit_rate);
        if (const int level = mpeg2MainProfileLevel(ctx->width, ctx->height, ctx->framerate, peak); level > 0) {
            ctx->profile = FF_PROFILE_MPEG2_MAIN;
            ctx->level = level;
        }
    }
    auto copyMatrix = [](const uint16_t* matrix) {
        auto* copy = static_cast<uint16_t*>(av_malloc(64 * sizeof(uint16_t)));  // freed with the context
        if (copy) std::memcpy(copy, matrix, 64 * sizeof(uint16_t));
        return copy;
    };
    if (params.intra_matrix) ctx->intra_matrix = copyMatrix(params.intra_matrix);
    if (params.chroma_intra_matrix) ctx->chroma_intra_matrix = copyMatrix(params.chroma_intra_matrix);
    ctx->thread_count = params.threads > 0 ? params.threads : 0;
    if (params.global_header) ctx->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    if (params.shown_order) ctx->max_b_frames = 0;
    if (params.few_pictures_held && std::string(params.codec->name) == "libx264") {
        // Six frame threads (unless the caller chose) and an 8-picture look-ahead hold about a
        // third of what x264's defaults hold at 1080p, at twice the speed of sliced threads.
        // The look-ahead runs on a thread of its own behind a two-picture queue (some 16 MB at
        // 1080p, the same bytes out): run on the caller's thread it kept that thread busy most
        // of the time, and the frame threads waited on it.
        if (params.threads <= 0) ctx->thread_count = 6;
        av_opt_set_int(ctx->priv_data, "rc-lookahead", 8, 0);
    }
    if (std::string(params.codec->name) == "libx264") {
        std::string x264_params = params.few_pictures_held ? "sync-lookahead=2" : "";
        // x264 reads the field order once, when it opens: each frame's own order changes its
        // coding but not what the stream states, so bottom-first fields were stated top first.
        if ((ctx->flags & AV_CODEC_FLAG_INTERLACED_DCT) && ctx->field_order == AV_FIELD_BB)
            x264_params += x264_params.empty() ? "bff=1" : ":bff=1";
        // Coded as an HDR source: its mastering display and light level written as it states them.
        if (params.as_source)
            if (const std::string hdr10 = x264Hdr10Options(params.as_source->colours); !hdr10.empty())
                x264_params += (x264_params.empty() ? "" : ":") + hdr10;
        if (!x264_params.empty()) av_opt_set(ctx->priv_data, "x264-params", x264_params.c_str(), 0);
    }
    // x265 prints its banner and statistics to the console itself unless told otherwise.
    if (std::string(params.codec->name) == "libx265") {
        std::string x265_params = std::string("log-level=") + x265LogLevel();
        // Coded as an HDR source: its mastering display and light level written as it states them.
        if (params.as_source)
            if (const std::string hdr10 = x265Hdr10Options(params.as_source->colours); !hdr10.empty())
                x265_params += ":" + hdr10;
        av_opt_set(ctx->priv_data, "x265-params", x265_params.c_str(), 0);
    }
    int rc = avcodec_open2(ctx, params.codec, nullptr);
    if (rc < 0) return failed(error, std::string("cannot open encoder ") + params.codec->name + ": " + ffErrorText(rc));
    return encoder;
}

namespace {

int openAudioContext(CodecContextPtr& context, const AudioEncodeParams& params) {
    context.reset(avcodec_alloc_context3(params.codec));
    AVCodecContext* ctx = context.get();
    if (!ctx) return AVERROR(ENOMEM);
    ctx->sample_rate = params.sample_rate;
    ctx->sample_fmt = static_cast<AVSampleFormat>(params.sample_format);
    av_channel_layout_default(&ctx->ch_layout, params.channels);
    ctx->time_base = AVRational{1, params.sample_rate};
    if (params.bit_rate > 0) ctx->bit_rate = params.bit_rate;
    if (params.variable_rate && params.variable_quality >= 0) {
        ctx->flags |= AV_CODEC_FLAG_QSCALE;
        ctx->global_quality = FF_QP2LAMBDA * params.variable_quality;
    } else if (params.variable_rate && params.bit_rate > 0 && ctx->priv_data) {
        av_opt_set_int(ctx->priv_data, "abr", 1, AV_OPT_SEARCH_CHILDREN);
    }
    ctx->thread_count = 0;
    if (params.global_header) ctx->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    return avcodec_open2(ctx, params.codec, nullptr);
}

std::string channelWords(int channels) {
    return channels == 1 ? "mono" : channels == 2 ? "stereo" : std::to_string(channels) + " channels";
}

}  // namespace

std::unique_ptr<StreamEncoder> StreamEncoder::openAudio(const AudioEncodeParams& params, std::string* error) {
    if (!params.codec) return failed(error, "no audio encoder");
    quietFfmpegLog();
    auto encoder = std::make_unique<StreamEncoder>();
    int rc = openAudioContext(encoder->context_, params);
    if (rc == AVERROR(ENOMEM) && !encoder->context_) return failed(error, "out of memory");
    if (rc < 0 && params.bit_rate > 0) {
        AudioEncodeParams taken = params;
        taken.bit_rate = nearestAudioBitRate(params);
        if (taken.bit_rate > 0 && taken.bit_rate != params.bit_rate) rc = openAudioContext(encoder->context_, taken);
    }
    if (rc < 0) {
        // Said as the settings a person chose, so the refusal names its cause.
        const std::string name = params.codec->long_name ? params.codec->long_name : params.codec->name;
        return failed(error, "the " + name + " coder takes no " + channelWords(params.channels) + " sound at " +
                                 std::to_string(params.sample_rate) + " Hz" +
                                 (params.bit_rate > 0 ? " and " + std::to_string(params.bit_rate / 1000) + " kbit/s" : "") +
                                 ": " + ffErrorText(rc));
    }
    return encoder;
}

bool audioEncoderOpens(const AudioEncodeParams& params) {
    if (!params.codec || params.sample_rate <= 0 || params.channels <= 0) return false;
    quietFfmpegLog();
    CodecContextPtr context;
    return openAudioContext(context, params) >= 0;
}

int64_t nearestAudioBitRate(const AudioEncodeParams& params) {
    if (audioEncoderOpens(params)) return params.bit_rate;
    constexpr int64_t kStep = 8000, kLowest = 8000, kHighest = 512000;
    AudioEncodeParams tried = params;
    // Coders refuse rates too high for the channels more often than too low: below first.
    for (tried.bit_rate = (params.bit_rate - 1) / kStep * kStep; tried.bit_rate >= kLowest; tried.bit_rate -= kStep)
        if (audioEncoderOpens(tried)) return tried.bit_rate;
    for (tried.bit_rate = (params.bit_rate / kStep + 1) * kStep; tried.bit_rate <= kHighest; tried.bit_rate += kStep)
        if (audioEncoderOpens(tried)) return tried.bit_rate;
    return 0;
}

int StreamEncoder::requiredFrameSize() const {
    const AVCodecContext* ctx = context_.get();
    if (ctx->codec_type != AVMEDIA_TYPE_AUDIO) return 0;
    if (ctx->codec->capabilities & AV_CODEC_CAP_VARIABLE_FRAME_SIZE) return 0;
    return ctx->frame_size;
}

int StreamEncoder::send(const AVFrame* frame) { return avcodec_send_frame(context_.get(), frame); }

int StreamEncoder::receive(AVPacket* packet) { return avcodec_receive_packet(context_.get(), packet); }

int choosePixelFormat(const AVCodec* codec, int source_format) {
    if (!codec->pix_fmts) return source_format;
    // H.264 and HEVC in anything but 8-bit 4:2:0 (High 4:4:4, alpha, RGB) are refused by most
    // players and hardware decoders.
    if (codec->id == AV_CODEC_ID_H264 || codec->id == AV_CODEC_ID_HEVC) {
        for (const AVPixelFormat* f = codec->pix_fmts; *f != AV_PIX_FMT_NONE; ++f)
            if (*f == AV_PIX_FMT_YUV420P) return AV_PIX_FMT_YUV420P;
    }
    for (const AVPixelFormat* f = codec->pix_fmts; *f != AV_PIX_FMT_NONE; ++f)
        if (*f == source_format) return source_format;
    const AVPixFmtDescriptor* desc = av_pix_fmt_desc_get(static_cast<AVPixelFormat>(source_format));
    int has_alpha = desc && (desc->flags & AV_PIX_FMT_FLAG_ALPHA);
    return avcodec_find_best_pix_fmt_of_list(codec->pix_fmts, static_cast<AVPixelFormat>(source_format), has_alpha, nullptr);
}

int choosePixelFormatAsSource(const AVCodec* codec, int source_format) {
    // H.264 and HEVC keep 4:2:0 (choosePixelFormat) and only a source's depth above 8 bits within
    // it: 8-bit sources (full-range ones too) take the plain format the colour handling expects.
    if (codec->id == AV_CODEC_ID_H264 || codec->id == AV_CODEC_ID_HEVC) {
        const AVPixFmtDescriptor* desc = av_pix_fmt_desc_get(static_cast<AVPixelFormat>(source_format));
        const bool deep_four_two_zero = desc && desc->nb_components == 3 && !(desc->flags & AV_PIX_FMT_FLAG_RGB) &&
                                        desc->log2_chroma_w == 1 && desc->log2_chroma_h == 1 && desc->comp[0].depth > 8;
        if (!deep_four_two_zero) return choosePixelFormat(codec, source_format);
    }
    if (codec->pix_fmts)
        for (const AVPixelFormat* f = codec->pix_fmts; *f != AV_PIX_FMT_NONE; ++f)
            if (*f == source_format) return source_format;
    return choosePixelFormat(codec, source_format);
}

int chooseSampleFormat(const AVCodec* codec, int source_format) {
    if (!codec->sample_fmts) return source_format;
    for (const AVSampleFormat* f = codec->sample_fmts; *f != AV_SAMPLE_FMT_NONE; ++f)
        if (*f == source_format) return source_format;
    return codec->sample_fmts[0];
}

int chooseSampleRate(const AVCodec* codec, int wanted_rate) {
    if (!codec->supported_samplerates) return wanted_rate;
    int best = codec->supported_samplerates[0];
    for (const int* r = codec->supported_samplerates; *r; ++r) {
        if (*r == wanted_rate) return wanted_rate;
        if (std::abs(*r - wanted_rate) < std::abs(best - wanted_rate)) best = *r;
    }
    return best;
}

bool needsEvenSize(int pixel_format) {
    const AVPixFmtDescriptor* desc = av_pix_fmt_desc_get(static_cast<AVPixelFormat>(pixel_format));
    return desc && (desc->log2_chroma_w > 0 || desc->log2_chroma_h > 0);
}

}  // namespace kestrel::engine
