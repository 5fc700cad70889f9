#include "engine/mediacore/recoded_stretch.h"

extern "C" {
#include <libavutil/opt.h>
#include <libavutil/pixdesc.h>
}
#include <algorithm>
#include <climits>
#include <cstring>
#include <string>

#include "engine/core/ff_log.h"
#include "engine/core/input/source_shape.h"
#include "engine/core/output/coding_as_source.h"
#include "engine/core/output/colours_as_source.h"
#include "engine/core/output/h264_level_limits.h"
#include "engine/core/timing/held_end.h"

namespace kestrel::mediacore {

using namespace kestrel::engine;

namespace {

// A picture on the stretch's start belongs to it, one on its end does not: half a millisecond
// either way for time stamps rounded by the container.
constexpr int64_t kEdgeUs = 500;

// Pictures waiting for the encoder beyond these hold the decoder back (a 4K 10-bit picture is 24 MB).
constexpr size_t kPicturesWaiting = 4;

const AVCodec* encoderFor(AVCodecID codec) {
    if (codec == AV_CODEC_ID_MPEG2VIDEO) return avcodec_find_encoder(codec);
    const char* name = codec == AV_CODEC_ID_HEVC ? "libx265" : "libx264";
    if (const AVCodec* found = avcodec_find_encoder_by_name(name)) return found;
    return avcodec_find_encoder(codec);
}

// MPEG-2 coded as the source was (coding_as_source.h), with the interlacing of the pictures
// themselves where the stream's parameters do not say, in a closed group.
void setMpeg2Options(AVCodecContext* ctx, SourceCoding coding, const AVFrame* frame) {
    if (coding.field_order == AV_FIELD_UNKNOWN && frame->interlaced_frame)
        coding.field_order = frame->top_field_first ? AV_FIELD_TT : AV_FIELD_BB;
    codeAsSource(ctx, coding);
    // A stretch takes about the bits of the source's pictures it stands in for. A fresh rate
    // control starts from a guess and settles over some ten pictures: a stretch of a few took
    // two to four times the source's bits (a size-capped split then wrote more pieces than it
    // foresaw). A ceiling at the source's average and a buffer starting with four pictures'
    // worth, three of which the key picture may take, hold it near the source's rate.
    const AVRational fps = ctx->framerate;
    if (ctx->bit_rate > 0 && fps.num > 0 && fps.den > 0) {
        ctx->rc_max_rate = ctx->bit_rate;
        const int64_t picture_bits = av_rescale(ctx->bit_rate, fps.den, fps.num);
        ctx->rc_initial_buffer_occupancy = int(std::min<int64_t>(4 * picture_bits, ctx->rc_buffer_size));
        ctx->rc_max_available_vbv_use = 0.75f;
    }
    // A closed group: the stretch refers to nothing before it (the encoder then takes no
    // scene changes of its own).
    ctx->flags |= AV_CODEC_FLAG_CLOSED_GOP;
    av_opt_set_int(ctx, "sc_threshold", 1000000000, AV_OPT_SEARCH_CHILDREN);
}

// x265's name for the profile of a picture format (Main, Main 10, Main 12, or a range
// extension's 4:2:2 or 4:4:4 one); empty where it has none.
std::string x265Profile(AVPixelFormat format) {
    const AVPixFmtDescriptor* desc = av_pix_fmt_desc_get(format);
    if (!desc || desc->nb_components < 3 || (desc->flags & AV_PIX_FMT_FLAG_RGB)) return {};
    const int depth = desc->comp[0].depth;
    if (depth != 8 && depth != 10 && depth != 12) return {};
    if (desc->log2_chroma_w == 1 && desc->log2_chroma_h == 1) return depth == 8 ? "main" : "main" + std::to_string(depth);
    if (desc->log2_chroma_w == 1 && desc->log2_chroma_h == 0) return "main422-" + std::to_string(depth);
    if (desc->log2_chroma_w == 0 && desc->log2_chroma_h == 0) return "main444-" + std::to_string(depth);
    return {};
}

// x265's options for a stretch: no B-frames (its time stamps then fit between the copied
// packets), a short look-ahead (a stretch is at most a group of pictures, and the user waits
// for it; at CRF 16 the pictures stay well above 45 dB), and the source's level where the stream states one (HEVC gives it as 30 x level,
// x265 takes 10 x level).
std::string x265Params(const AVCodecParameters* par, bool with_level) {
    std::string params = "log-level=none:bframes=0:rc-lookahead=5";
    if (with_level && par->level > 0 && par->level % 3 == 0) params += ":level-idc=" + std::to_string(par->level / 3);
    return params;
}

// The HDR10 data the source's picture carries (from its SEI messages), which the stretch's own
// pictures must carry too, or a player maps their light otherwise than the copied ones'.
SourceColours hdr10Of(const AVFrame* frame) {
    SourceColours colours;
    if (const AVFrameSideData* side = av_frame_get_side_data(frame, AV_FRAME_DATA_MASTERING_DISPLAY_METADATA);
        side && side->size >= sizeof(AVMasteringDisplayMetadata))
        colours.mastering_display = *reinterpret_cast<const AVMasteringDisplayMetadata*>(side->data);
    if (const AVFrameSideData* side = av_frame_get_side_data(frame, AV_FRAME_DATA_CONTENT_LIGHT_LEVEL);
        side && side->size >= sizeof(AVContentLightMetadata))
        colours.content_light = *reinterpret_cast<const AVContentLightMetadata*>(side->data);
    return colours;
}

}  // namespace

RecodedStretch::RecodedStretch(MediaInput& input, int stream_index, const NalStream& nal, const Span& span)
    : input_(input),
      stream_index_(stream_index),
      stream_(input.stream(stream_index)),
      nal_(nal),
      span_(span),
      span_start_(span.from_us) {}

RecodedStretch::~RecodedStretch() { encoder_thread_.reset(); }

std::unique_ptr<RecodedStretch> RecodedStretch::open(MediaInput& input, int stream_index, const NalStream& nal,
                                                     const Span& span) {
    std::unique_ptr<RecodedStretch> stretch(new RecodedStretch(input, stream_index, nal, span));
    // A stretch is a short decode that only has to keep ahead of its encoder: two threads and
    // one pool shared by them, mapped fresh, spare filling and zeroing buffers for every core.
    stretch->decoder_ = StreamDecoder::open(stretch->stream_, nullptr, PictureBuffers::SharedPool, DecoderThreads::Two);
    if (!stretch->decoder_) return nullptr;
    return stretch;
}

ResultCode RecodedStretch::decode(const AVPacket* packet, const Writer& write) {
    const int rc = decoder_->send(packet);
    if (rc < 0 && rc != AVERROR(EAGAIN) && rc != AVERROR_EOF && packet) return ResultCode::Ok;  // damaged packet: skipped
    return receiveFrames(write);
}

ResultCode RecodedStretch::receiveFrames(const Writer& write) {
    FramePtr frame = makeFrame();
    for (;;) {
        const int rc = decoder_->receive(frame.get());
        if (rc == AVERROR(EAGAIN) || rc == AVERROR_EOF) break;
        if (rc < 0) continue;
        const int64_t at = input_.toFileTimeUs(stream_index_, frame->pts);
        if (at == AV_NOPTS_VALUE || (span_.to_us > 0 && at >= span_.to_us - kEdgeUs)) {
            av_frame_unref(frame.get());
            continue;
        }
        switch (span_start_.take(at)) {
            case RangeStartPictures::Shown::Before:
                av_frame_unref(before_start_.get());
                av_frame_move_ref(before_start_.get(), frame.get());
                continue;
            case RangeStartPictures::Shown::KeptFirst: {
                // The span starts inside the showing of the picture kept back.
                before_start_->pts = input_.fromFileTimeUs(stream_index_, span_.from_us);
                const ResultCode handed = hand(before_start_.get());
                if (handed != ResultCode::Ok) return handed;
                break;
            }
            case RangeStartPictures::Shown::First:
            case RangeStartPictures::Shown::Inside:
                av_frame_unref(before_start_.get());
                break;
        }
        const ResultCode handed = hand(frame.get());
        if (handed != ResultCode::Ok) return handed;
        av_frame_unref(frame.get());
    }
    return writeCoded(write);
}

ResultCode RecodedStretch::hand(AVFrame* frame) {
    frame->pts -= span_.offset;
    if (span_.hold_last_us > 0) {
        av_frame_unref(last_handed_.get());
        if (av_frame_ref(last_handed_.get(), frame) < 0) return ResultCode::EncodeFailed;
    }
    if (!encoder_thread_) {
        const bool mpeg2 = nal_.codec() == AV_CODEC_ID_MPEG2VIDEO;
        low_delay_ = mpeg2 && decoder_->context()->has_b_frames == 0;
        delays_references_ = mpeg2 && !low_delay_;
        // Read here, on the caller's thread, and only for a stretch that codes a picture: a cut
        // whose ends lie on group starts opens its stretches but codes nothing.
        if (mpeg2) coding_ = describeCoding(input_, stream_index_);
        encoder_thread_ = std::make_unique<StretchEncoderThread>(
            [this](AVFrame* picture, const Writer& hold) { return encode(picture, hold); }, kPicturesWaiting);
    }
    return encoder_thread_->push(frame);
}

RecodedStretch::Writer RecodedStretch::counted(const Writer& write) {
    return [this, &write](AVPacket* packet, AVRational time_base) {
        const int64_t shown_us = packet->pts != AV_NOPTS_VALUE ? av_rescale_q(packet->pts, time_base, AV_TIME_BASE_Q) : 0;
        const int rc = write(packet, time_base);
        if (rc >= 0) {
            reached_us_ = std::max(reached_us_, shown_us);
            wrote_ = true;
        }
        return rc;
    };
}

ResultCode RecodedStretch::writeCoded(const Writer& write) {
    return encoder_thread_ ? encoder_thread_->writeReady(counted(write)) : ResultCode::Ok;
}

ResultCode RecodedStretch::openEncoder(const AVFrame* frame) {
    const AVCodec* codec = encoderFor(nal_.codec());
    if (!codec) return ResultCode::EncoderMissing;
    quietFfmpegLog();
    const AVCodecParameters* par = stream_->codecpar;
    // The source's profile and level first; an encoder that refuses them picks its own.
    for (const bool as_source : {true, false}) {
        encoder_.reset(avcodec_alloc_context3(codec));
        AVCodecContext* ctx = encoder_.get();
        if (!ctx) return ResultCode::EncodeFailed;
        ctx->width = frame->width;
        ctx->height = frame->height;
        ctx->pix_fmt = static_cast<AVPixelFormat>(frame->format);
        ctx->time_base = stream_->time_base;
        ctx->framerate = engine::nominalRate(input_, stream_index_);
        // MPEG-2 counts time in pictures.
        if (nal_.codec() == AV_CODEC_ID_MPEG2VIDEO) ctx->time_base = av_inv_q(ctx->framerate);
        // The shape the copied pictures' own headers state, which the stretch sits between; the
        // container states the shape they are shown in (MediaOutput::addCopyStream).
        ctx->sample_aspect_ratio = frame->sample_aspect_ratio;
        ctx->color_range = frame->color_range;
        ctx->colorspace = frame->colorspace;
        ctx->color_primaries = frame->color_primaries;
        ctx->color_trc = frame->color_trc;
        ctx->chroma_sample_location = frame->chroma_location;
        // No reordering: the stretch's time stamps then fit between the copied packets.
        ctx->max_b_frames = 0;
        ctx->gop_size = 1 << 20;
        if (nal_.codec() == AV_CODEC_ID_MPEG2VIDEO) {
            setMpeg2Options(ctx, coding_, frame);
            if (low_delay_) ctx->flags |= AV_CODEC_FLAG_LOW_DELAY;
            if (avcodec_open2(ctx, codec, nullptr) >= 0) return ResultCode::Ok;
            continue;
        }
        av_opt_set(ctx->priv_data, "crf", "16", 0);
        // Stretches are short and waited for: x265's ultrafast took a sixth less processor time
        // than superfast on a 1080p stretch (48.5 against 49.0 dB at worst, 11 % more bytes), its
        // fast preset twice superfast's; x264's fast half again veryfast's. At CRF 16 every
        // picture stays above 45 dB.
        av_opt_set(ctx->priv_data, "preset", nal_.codec() == AV_CODEC_ID_HEVC ? "ultrafast" : "veryfast", 0);
        if (nal_.codec() == AV_CODEC_ID_H264) {
            ctx->profile = par->profile;
            if (as_source && par->level > 0) {
                // At the source's level, and held to its rate and buffer: a picture at the
                // stretch's quality may otherwise need more than the source's decoder takes.
                ctx->level = par->level;
                const H264LevelLimits limits = h264LevelLimits(par->level, par->profile & 0xff);
                if (limits.max_rate > 0) {
                    ctx->rc_max_rate = limits.max_rate;
                    ctx->rc_buffer_size = int(std::min<int64_t>(limits.buffer_bits, INT_MAX));
                }
            }
            // Interlaced pictures coded as such (a camcorder's or a broadcast's 1080i); x264
            // takes each picture's field order from the picture.
            if (frame->interlaced_frame) ctx->flags |= AV_CODEC_FLAG_INTERLACED_DCT;
            if (const std::string hdr10 = x264Hdr10Options(hdr10Of(frame)); !hdr10.empty())
                av_opt_set(ctx->priv_data, "x264-params", hdr10.c_str(), 0);
        } else {
            std::string options = x265Params(par, as_source);
            if (const std::string hdr10 = x265Hdr10Options(hdr10Of(frame)); !hdr10.empty()) options += ":" + hdr10;
            av_opt_set(ctx->priv_data, "x265-params", options.c_str(), 0);
            const std::string profile = x265Profile(ctx->pix_fmt);
            if (as_source && !profile.empty()) av_opt_set(ctx->priv_data, "profile", profile.c_str(), 0);
        }
        if (avcodec_open2(ctx, codec, nullptr) >= 0) return ResultCode::Ok;
    }
    encoder_.reset();
    // The encoder is there but takes none of the settings: not a format the user could change.
    return ResultCode::EncodeFailed;
}

ResultCode RecodedStretch::encode(AVFrame* frame, const Writer& hold) {
    if (!encoder_ && frame) {
        const ResultCode opened = openEncoder(frame);
        if (opened != ResultCode::Ok) return opened;
    }
    if (!encoder_) return ResultCode::Ok;
    AVCodecContext* ctx = encoder_.get();
    const bool counted = av_cmp_q(ctx->time_base, stream_->time_base) != 0;
    if (frame) {
        frame->pict_type = AV_PICTURE_TYPE_NONE;
        // An encoder that counts time in pictures gets them counted; its packets, in the order
        // the pictures came (no reordering), get their own times back.
        if (counted) {
            shown_.push_back(frame->pts);
            if (frame->pts != AV_NOPTS_VALUE) frame->pts = av_rescale_q(frame->pts, stream_->time_base, ctx->time_base);
        }
    }
    int rc = avcodec_send_frame(ctx, frame);
    if (rc < 0 && rc != AVERROR_EOF) return ResultCode::EncodeFailed;
    PacketPtr encoded = makePacket();
    for (;;) {
        rc = avcodec_receive_packet(ctx, encoded.get());
        if (rc == AVERROR(EAGAIN) || rc == AVERROR_EOF) break;
        if (rc < 0) return ResultCode::EncodeFailed;
        const std::vector<uint8_t> data = nal_.lengthPrefixed(encoded->data, encoded->size);
        PacketPtr out = makePacket();
        if (av_new_packet(out.get(), int(data.size())) < 0) return ResultCode::EncodeFailed;
        std::memcpy(out->data, data.data(), data.size());
        av_packet_copy_props(out.get(), encoded.get());
        if (counted && !shown_.empty()) {
            out->pts = out->dts = shown_.front();
            out->duration = av_rescale_q(out->duration, ctx->time_base, stream_->time_base);
            shown_.pop_front();
        }
        if (delays_references_ && out->pts != AV_NOPTS_VALUE) {
            // Decoded when the picture before it is shown (see delaysReferences()); the encoder
            // counts time in pictures.
            const int64_t picture = std::max<int64_t>(av_rescale_q(1, ctx->time_base, stream_->time_base), 1);
            out->dts = last_shown_ != AV_NOPTS_VALUE && last_shown_ < out->pts ? last_shown_ : out->pts - picture;
        } else if (out->dts != AV_NOPTS_VALUE) {
            out->dts -= span_.dts_shift;
        }
        if (out->pts != AV_NOPTS_VALUE) last_shown_ = out->pts;
        av_packet_unref(encoded.get());
        if (const int rc = hold(out.get(), stream_->time_base); rc < 0) return writeFailure(rc);
    }
    return ResultCode::Ok;
}

ResultCode RecodedStretch::finish(const Writer& write) {
    ResultCode rc = decode(nullptr, write);
    if (rc != ResultCode::Ok) return rc;
    if (span_start_.onlyBefore() && before_start_->buf[0]) {
        // No picture starts inside the span: the one on screen at its start fills it.
        before_start_->pts = input_.fromFileTimeUs(stream_index_, span_.from_us);
        rc = hand(before_start_.get());
        if (rc != ResultCode::Ok) return rc;
    }
    if (!encoder_thread_) return rc;
    rc = holdLastToEnd();
    if (rc != ResultCode::Ok) return rc;
    return encoder_thread_->finish(counted(write));
}

// A picture held more than half a stated length past it (the rule a range's end reads a hold
// by, held_end.h) is coded again one stated length before the end: as the source's next
// picture, it refers to the one before and costs a few bytes.
ResultCode RecodedStretch::holdLastToEnd() {
    if (span_.hold_last_us <= 0 || span_.to_us <= 0 || span_.to_us == INT64_MAX || !last_handed_->buf[0] ||
        last_handed_->pts == AV_NOPTS_VALUE)
        return ResultCode::Ok;
    const int64_t end = input_.fromFileTimeUs(stream_index_, span_.to_us) - span_.offset;
    const int64_t step = av_rescale_q(span_.hold_last_us, AV_TIME_BASE_Q, stream_->time_base);
    if (step <= 0 || !heldPastUsualLength(end - last_handed_->pts, step)) return ResultCode::Ok;
    FramePtr again = makeFrame();
    if (!again || av_frame_ref(again.get(), last_handed_.get()) < 0) return ResultCode::EncodeFailed;
    again->pts = end - step;
    av_frame_unref(last_handed_.get());
    return encoder_thread_->push(again.get());
}

}  // namespace kestrel::mediacore
