#include "engine/core/output/sound_delay_mux.h"

#include <cstring>

namespace kestrel::engine {

int64_t encoderDelayToRestore(const AVOutputFormat* format, const AVStream* stream) {
    // Later writers allow the sound its negative start and shift nothing.
    if (avformat_version() >= AV_VERSION_INT(59, 31, 100)) return 0;
    if (!format || !stream || !format->name) return 0;
    if (std::strcmp(format->name, "matroska") != 0 && std::strcmp(format->name, "webm") != 0) return 0;
    const AVCodecParameters* par = stream->codecpar;
    if (par->codec_id != AV_CODEC_ID_OPUS || par->initial_padding <= 0 || par->sample_rate <= 0) return 0;
    // As the reader takes it off: the stated delay (ns) in the track's time base.
    const int64_t delay_ns = av_rescale_q(par->initial_padding, AVRational{1, par->sample_rate}, AVRational{1, 1000000000});
    return av_rescale_q(delay_ns, AVRational{1, 1000000000}, stream->time_base);
}

int64_t primingInPlaceOfSound(const AVOutputFormat* format, const AVCodecContext* encoder) {
    if (!format || !encoder || encoder->initial_padding <= 0) return 0;
    if (format->flags & (AVFMT_TS_NEGATIVE | AVFMT_NOTIMESTAMPS)) return 0;
    const bool matroska = format->name && (std::strcmp(format->name, "matroska") == 0 || std::strcmp(format->name, "webm") == 0);
    if (matroska && encoder->codec_id == AV_CODEC_ID_OPUS) return 0;
    return encoder->initial_padding;
}

}  // namespace kestrel::engine
