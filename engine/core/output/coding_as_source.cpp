#include "engine/core/output/coding_as_source.h"

#include "engine/core/output/output_coding.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/mem.h>
#include <libavutil/opt.h>
}
#include <algorithm>

namespace kestrel::engine {

namespace {

// The largest buffer an MPEG-2 level allows (main level up to 720x576, high 1440 up to
// 1440x1152, high above), in bits.
int64_t mpeg2LevelBufferBits(int width, int height) {
    if (width <= 720 && height <= 576) return 1835008;
    if (width <= 1440 && height <= 1152) return 7340032;
    return 9781248;
}

// The highest rate the same levels allow, in bit/s.
int64_t mpeg2LevelMaxRate(int width, int height) {
    if (width <= 720 && height <= 576) return 15000000;
    if (width <= 1440 && height <= 1152) return 60000000;
    return 80000000;
}

// Pixels a bit of the rate given to a codec other than MPEG-1/2 stands for, at the least.
constexpr int64_t kPixelsPerBitFloor = 50;
// How much coarser than the source's own coarse blocks (source_quantiser.h) H.264 may code a
// picture coded as its source: 2 steps, about a quarter.
constexpr int kQuantiserSlack = 2;

// libvpx's quantiser (0-63) that codes no coarser than a VP9 stream's quantiser index (0-255)
// a quarter coarser: the encoder's quantiser q stands for index 4q (63 for 255).
int vp9QuantiserCap(int source_index) {
    const int index = source_index + (source_index + 3) / 4;
    return std::min(63, std::max((index + 3) / 4, (source_index + 3) / 4 + 1));
}

bool isMpeg12(AVCodecID codec) { return codec == AV_CODEC_ID_MPEG2VIDEO || codec == AV_CODEC_ID_MPEG1VIDEO; }

// The stated ceiling bounds the average: a sequence header's rate is one a camcorder's stream
// stays well under (5.6 against 9 Mbit/s).
int64_t averageRate(const SourceCoding& coding) {
    int64_t rate = coding.bit_rate;
    if (rate > 0 && coding.max_rate > 0) rate = std::min(rate, coding.max_rate);
    if (rate <= 0) rate = coding.max_rate;
    return rate;
}

// The MPEG-1/2 encoder's own rate control: its default buffer and quantiser floor hold a
// recording's pictures well under the rate given.
void setMpegRate(AVCodecContext* ctx, const SourceCoding& coding) {
    const int64_t rate = averageRate(coding);
    if (rate > 0) {
        ctx->bit_rate = rate;
        // A stream that states no ceiling (camcorders write "any rate") gets twice its average,
        // as DVD encoders leave (4.8 under 9.8 Mbit/s), within its level. A ceiling at the
        // average holds every picture to the rate: the picture after each key picture, which
        // the key picture's bits leave the buffer empty for, fell 5-6 dB under the rest.
        const int64_t ceiling = coding.max_rate > 0 ? coding.max_rate : std::min(2 * rate, mpeg2LevelMaxRate(ctx->width, ctx->height));
        ctx->rc_max_rate = std::max(ceiling, rate);
        // The level's largest buffer, unless the stream states one that holds a few pictures.
        // Camcorders state 49,152 bits at 5 Mbit/s, less than one picture: the encoder refuses
        // such a buffer, and it would starve every key picture.
        const int64_t limit = mpeg2LevelBufferBits(ctx->width, ctx->height);
        const AVRational fps = coding.frame_rate;
        const int64_t picture_bits = fps.num > 0 && fps.den > 0 ? av_rescale(ctx->rc_max_rate, fps.den, fps.num) : rate / 25;
        const int64_t stated = coding.buffer_bits > 0 ? coding.buffer_bits : 0;
        const int64_t buffer = stated >= 4 * picture_bits ? stated : limit;
        ctx->rc_buffer_size = int(std::max(buffer, 2 * picture_bits));
        // Key pictures as good as the pictures between them: a detailed scene's key picture
        // costs three or four of the others, which the rate control would otherwise hold to a
        // third of the buffer. A key picture takes up to half the buffer, which starts full.
        ctx->rc_initial_buffer_occupancy = ctx->rc_buffer_size;
        ctx->rc_max_available_vbv_use = 0.5f;
        // Later key pictures keep the encoder's own share (0.8 of the quantiser of the pictures
        // before them): at 0.5 each took the bits of the pictures after it, some 4 dB under the
        // key picture and 1 dB under ffmpeg's coding at the same rate. The first key picture is
        // coded before the rate control has seen any picture, from a guess that left it some
        // 6 dB under the rest: it is given twice the bits the guess gives it, which the buffer
        // rules above still bound.
        if (auto* first = static_cast<RcOverride*>(av_mallocz(sizeof(RcOverride)))) {  // freed with the context
            first->start_frame = 0;
            first->end_frame = 0;
            first->quality_factor = 2.0f;
            av_freep(&ctx->rc_override);
            ctx->rc_override = first;
            ctx->rc_override_count = 1;
        }
        // Down to the finest quantiser: a picture simpler than the source's (an effect that takes
        // its colour) would otherwise stop at the encoder's default floor of 2, a quarter under the
        // rate.
        ctx->qmin = 1;
        av_opt_set_int(ctx->priv_data, "lmin", FF_QP2LAMBDA, 0);
    } else {
        ctx->flags |= AV_CODEC_FLAG_QSCALE;
        ctx->global_quality = FF_QP2LAMBDA * 2;
    }
}

}  // namespace

bool takesSourceRate(AVCodecID codec) { return codedAsSource(codec); }

void codeAsSource(AVCodecContext* ctx, const SourceCoding& coding) {
    if (isMpeg12(ctx->codec_id)) {
        setMpegRate(ctx, coding);
    } else if (int64_t rate = averageRate(coding); rate > 0) {
        // A source that spent next to nothing (a flat or still scene) says little of what its
        // edit needs: a caption on a black clip's 9 kbit/s came out blurred. At least a fiftieth
        // of a bit a pixel (38 kbit/s at 320x240, 1.2 Mbit/s at 1080p30), far under any
        // recording's own.
        const AVRational fps = ctx->framerate.num > 0 && ctx->framerate.den > 0 ? ctx->framerate : coding.frame_rate;
        const int64_t own_rate = rate;
        if (fps.num > 0 && fps.den > 0)
            rate = std::max(rate, av_rescale(int64_t(ctx->width) * ctx->height, fps.num, int64_t(fps.den) * kPixelsPerBitFloor));
        // As `-b:v` sets it: the encoder's own rate control and buffer around the average.
        ctx->bit_rate = rate;
        // libvpx's one-pass VBR spent some 70 % of the average over a few seconds (ffmpeg's own
        // too); each section held to at least four fifths of it brings it to the average.
        if (ctx->codec_id == AV_CODEC_ID_VP9) ctx->rc_min_rate = rate * 4 / 5;
        // Where an edit adds what the source's rate never paid for (a caption, a video laid over a
        // flat scene), no block much coarser than the source's own coarse ones: the rate then
        // gives way. Taken from the source, not fixed: a phone clip at 2 Mbit/s codes its blocks
        // at 35-45, and a cap of 30 gave it twice its bits; a clean recording's stay far finer.
        if (ctx->codec_id == AV_CODEC_ID_H264 && coding.coarse_quantiser > 0)
            ctx->qmax = std::min(51, coding.coarse_quantiser + kQuantiserSlack);
        // libvpx's one-pass rate control opens every clip at its coarsest quantiser and comes down
        // over a second: at the floor above, where the source spent next to nothing, a flat
        // picture's colour smeared for that second at half the rate. There it is held no coarser
        // than about the source's own pictures. Not at the source's own rate: any cap moves the
        // key picture's quantiser, which then codes it further from the source's (10 dB).
        if (ctx->codec_id == AV_CODEC_ID_VP9 && coding.coarse_quantiser > 0 && rate > own_rate)
            ctx->qmax = vp9QuantiserCap(coding.coarse_quantiser);
    }
    if (coding.interlaced() && codesFields(ctx->codec_id)) {
        ctx->flags |= AV_CODEC_FLAG_INTERLACED_DCT | AV_CODEC_FLAG_INTERLACED_ME;
        ctx->field_order = coding.topFieldFirst() ? AV_FIELD_TT : AV_FIELD_BB;
    }
}

}  // namespace kestrel::engine
