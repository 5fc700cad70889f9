#include "engine/editing/field_pictures.h"

extern "C" {
#include <libavutil/mathematics.h>
}

namespace kestrel::editing {

bool codedAsItself(AVCodecID codec) {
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

engine::OutputCoding withEveryFieldShown(engine::OutputCoding coding) {
    if (!coding.as_source || !coding.deinterlace || coding.picture_a_field) return coding;
    const AVRational frames = coding.frame_rate;
    if (frames.num <= 0 || frames.den <= 0) return coding;
    coding.picture_a_field = true;
    coding.frame_rate = engine::rateTheCodecStores(coding.codec, av_mul_q(frames, AVRational{2, 1}), frames);
    coding.source.frame_rate = coding.frame_rate;
    return coding;
}

AVRational momentRate(const engine::SourceCoding& source, AVRational frame_rate) {
    if (!source.interlaced() || source.frame_rate.num <= 0 || source.frame_rate.den <= 0) return frame_rate;
    return av_mul_q(source.frame_rate, AVRational{2, 1});
}

bool composedOneAField(const engine::SourceCoding& source, AVRational rate) {
    if (!source.interlaced() || rate.num <= 0 || rate.den <= 0) return false;
    // A rate given as a float (29.97 for 30000/1001) may fall a hair short of the field rate.
    return av_q2d(rate) >= av_q2d(momentRate(source, source.frame_rate)) * 0.999;
}

}  // namespace kestrel::editing
