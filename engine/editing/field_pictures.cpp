#include "engine/editing/field_pictures.h"

extern "C" {
#include <libavutil/mathematics.h>
}

namespace kestrel::editing {

AVRational momentRate(const engine::SourceCoding& source, AVRational frame_rate) {
    if (!source.interlaced() || source.frame_rate.num <= 0 || source.frame_rate.den <= 0) return frame_rate;
    return av_mul_q(source.frame_rate, AVRational{2, 1});
}

bool composedOneAField(const engine::SourceCoding& source, AVRational rate) {
    if (!source.interlaced() || rate.num <= 0 || rate.den <= 0) return false;
    // A rate given as a float (59.94 for 60000/1001) may fall a hair short of the field rate.
    return av_q2d(rate) >= av_q2d(momentRate(source, source.frame_rate)) * 0.999;
}

}  // namespace kestrel::editing
