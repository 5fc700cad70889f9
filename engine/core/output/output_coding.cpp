#include "engine/core/output/output_coding.h"

extern "C" {
#include <libavutil/mathematics.h>
}
#include <algorithm>
#include <array>

namespace kestrel::engine {

namespace {

// The rates an MPEG-1/2 sequence header can state without extension fields.
constexpr std::array<AVRational, 8> kMpegRates{{{24000, 1001}, {24, 1}, {25, 1}, {30000, 1001},
                                                {30, 1}, {50, 1}, {60000, 1001}, {60, 1}}};

bool isMpeg12(AVCodecID codec) { return codec == AV_CODEC_ID_MPEG2VIDEO || codec == AV_CODEC_ID_MPEG1VIDEO; }

// Whether `rate` shows each picture of `base` a whole number of times.
bool wholeMultiple(AVRational rate, AVRational base) {
    const AVRational times = av_div_q(rate, base);
    return times.den == 1 && times.num >= 1;
}

}  // namespace

bool codedAsSource(AVCodecID codec) {
    switch (codec) {
        case AV_CODEC_ID_MPEG1VIDEO:
        case AV_CODEC_ID_MPEG2VIDEO:
        case AV_CODEC_ID_H264:
        case AV_CODEC_ID_HEVC:
        case AV_CODEC_ID_VP9:
            return true;
        default:
            return false;
    }
}

bool storesAnySize(AVCodecID codec) {
    switch (codec) {
        case AV_CODEC_ID_MPEG1VIDEO:
        case AV_CODEC_ID_MPEG2VIDEO:
        case AV_CODEC_ID_MPEG4:
        case AV_CODEC_ID_MJPEG:
        case AV_CODEC_ID_VP8:
        case AV_CODEC_ID_VP9:
            return true;
        default:
            return false;
    }
}

bool holdsHdr(AVCodecID codec) { return codec == AV_CODEC_ID_H264 || codec == AV_CODEC_ID_HEVC || codec == AV_CODEC_ID_VP9; }

bool codesFields(AVCodecID codec) { return codec == AV_CODEC_ID_MPEG2VIDEO || codec == AV_CODEC_ID_H264; }

AVRational rateTheCodecStores(AVCodecID codec, AVRational rate, AVRational kin) {
    if (!isMpeg12(codec) || rate.num <= 0 || rate.den <= 0) return rate;
    for (const AVRational& allowed : kMpegRates)
        if (av_cmp_q(allowed, rate) >= 0 && wholeMultiple(allowed, rate)) return allowed;
    for (const AVRational& allowed : kMpegRates)
        if (av_cmp_q(allowed, rate) >= 0) return allowed;
    if (kin.num > 0 && kin.den > 0)
        for (auto allowed = kMpegRates.rbegin(); allowed != kMpegRates.rend(); ++allowed)
            if (wholeMultiple(*allowed, kin)) return *allowed;
    return kMpegRates.back();
}

bool framesCarryFields(AVCodecID codec) { return codec == AV_CODEC_ID_MPEG2VIDEO || codec == AV_CODEC_ID_H264; }

const char* deinterlaceFilter(bool picture_a_field) {
    return picture_a_field ? "bwdif=mode=send_field:parity=auto:deint=interlaced"
                           : "bwdif=mode=send_frame:parity=auto:deint=interlaced";
}

const char* deinterlaceFilter(bool picture_a_field, int marked_field_order) {
    if (marked_field_order == AV_FIELD_TT)
        return picture_a_field ? "setfield=tff,bwdif=mode=send_field:parity=auto:deint=interlaced"
                               : "setfield=tff,bwdif=mode=send_frame:parity=auto:deint=interlaced";
    if (marked_field_order == AV_FIELD_BB)
        return picture_a_field ? "setfield=bff,bwdif=mode=send_field:parity=auto:deint=interlaced"
                               : "setfield=bff,bwdif=mode=send_frame:parity=auto:deint=interlaced";
    return deinterlaceFilter(picture_a_field);
}

OutputCoding decideOutputCoding(const SourceCoding& source, const CodingAsk& ask) {
    OutputCoding out;
    out.as_source = ask.source_codec && codedAsSource(source.codec);
    out.codec = out.as_source ? source.codec : ask.codec;
    out.source = source;
    // A path that turns or scales the pictures writes them at its own size, in square pixels; so
    // does one whose codec cannot store the source's size (an odd one in H.264), at the nearest.
    const bool lines_kept = ask.lines_kept && (storesAnySize(out.codec) || (source.width % 2 == 0 && source.height % 2 == 0));
    if ((out.as_source || out.codec == source.codec) && lines_kept) {
        out.width = source.width;
        out.height = source.height;
        out.sample_aspect = source.sample_aspect;
    }
    // Fields survive only where every line reaches the encoder where it was, and the encoder
    // codes them as fields; anywhere else a woven frame shows two moments at once (combs). A
    // frame repeated or left out for a speed change cannot keep its fields either: a repeated
    // frame's first field comes after the second field before it.
    const bool keeps_fields = source.interlaced() && lines_kept && !ask.stills && !ask.retimed && codesFields(out.codec);
    out.deinterlace = source.interlaced() && !keeps_fields;
    if (out.deinterlace && !framesCarryFields(source.codec))
        out.marked_field_order = source.topFieldFirst() ? AV_FIELD_TT : AV_FIELD_BB;
    // Whole pictures coded as fields lose nothing, so another source's fields beside them are
    // kept wherever this one's could be.
    const bool holds_fields_beside = !source.interlaced() && out.as_source &&
                                     (ask.fields_beside == AV_FIELD_TT || ask.fields_beside == AV_FIELD_BB) &&
                                     lines_kept && !ask.stills && !ask.retimed && codesFields(out.codec);
    if (keeps_fields) {
        // Read as SourceCoding::topFieldFirst reads it, so every path agrees on a swapped order.
        const bool top_first = source.topFieldFirst() != ask.reversed;
        out.field_order = top_first ? AV_FIELD_TT : AV_FIELD_BB;
    } else if (holds_fields_beside) {
        out.field_order = ask.fields_beside;
    } else {
        out.field_order = AV_FIELD_PROGRESSIVE;
    }
    const AVRational wanted = ask.frame_rate.num > 0 ? ask.frame_rate : source.frame_rate;
    out.frame_rate = rateTheCodecStores(out.codec, wanted, source.frame_rate);
    // Fields made whole where the output is coded as the source, or retimed: each field's moment
    // becomes its own picture, so no moment the source shows is lost, and none is repeated where
    // the output's rate is above the rate the frames come at. Where the output's rate follows the
    // pictures, it doubles (for MPEG-1/2 within the rates their header states).
    if (out.deinterlace && (out.as_source || ask.retimed)) {
        const AVRational arriving = ask.pictures_rate.num > 0 && ask.pictures_rate.den > 0 ? ask.pictures_rate : wanted;
        const bool follows = av_cmp_q(wanted, arriving) == 0;
        const AVRational doubled = rateTheCodecStores(out.codec, av_mul_q(wanted, AVRational{2, 1}), source.frame_rate);
        if (av_cmp_q(out.frame_rate, arriving) > 0) {
            out.picture_a_field = true;
            if (follows) out.frame_rate = doubled;
        } else if (follows && av_cmp_q(doubled, av_mul_q(wanted, AVRational{2, 1})) == 0) {
            out.picture_a_field = true;
            out.frame_rate = doubled;
        }
    }
    out.source.field_order = out.field_order;
    out.source.frame_rate = out.frame_rate;
    // Coded as the source, its colours pass as they are; an HDR picture in a codec that cannot
    // hold it is made SDR, as any other output makes it.
    out.keeps_colours = out.as_source && (!source.colours.hdr() || holdsHdr(out.codec));
    if (!out.keeps_colours && source.colours.hdr()) {
        SourceColours sdr;
        sdr.pixel_format = AV_PIX_FMT_YUV420P;
        sdr.primaries = AVCOL_PRI_BT709;
        sdr.transfer = AVCOL_TRC_BT709;
        sdr.matrix = AVCOL_SPC_BT709;
        sdr.range = AVCOL_RANGE_MPEG;
        out.source.colours = sdr;
    }
    if (ask.bit_rate > 0) {
        // A stated ceiling keeps its share of a rate asked above the source's own (else it would
        // hold the average under it); the rate asked governs alone, no quantiser held to the
        // source's. The source's own rate is its pictures' alone, never above their ceiling: a
        // constant-rate transport stream's share of the file's rate counts its padding as
        // pictures (7.8 Mbit/s of an 8 Mbit/s multiplex whose pictures state 6).
        int64_t own = source.bit_rate > 0 ? source.bit_rate : source.max_rate;
        if (source.max_rate > 0) own = std::min(own, source.max_rate);
        if (own > 0 && source.max_rate > 0 && ask.bit_rate > own)
            out.source.max_rate = av_rescale(source.max_rate, ask.bit_rate, own);
        out.source.bit_rate = ask.bit_rate;
        out.source.coarse_quantiser = 0;
    }
    if (out.as_source) out.sound_codec = ask.source_sound_codec;
    return out;
}

}  // namespace kestrel::engine
