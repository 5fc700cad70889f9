#include "engine/core/output/audio_coder_check.h"

#include "engine/core/output/codec_choice.h"
#include "engine/core/output/stream_encoder.h"

namespace kestrel::engine {

bool audioCoderTakes(const std::string& codec_name, int channels, int sample_rate, int64_t bit_rate) {
    const AVCodec* codec = findEncoderByName(codec_name, AVMEDIA_TYPE_AUDIO);
    if (!codec) return true;
    AudioEncodeParams params;
    params.codec = codec;
    params.channels = channels;
    params.sample_rate = chooseSampleRate(codec, sample_rate);
    params.sample_format = chooseSampleFormat(codec, AV_SAMPLE_FMT_FLTP);
    params.bit_rate = bit_rate;
    return audioEncoderOpens(params);
}

}  // namespace kestrel::engine
