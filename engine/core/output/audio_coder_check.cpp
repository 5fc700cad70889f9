#include "engine/core/output/audio_coder_check.h"

extern "C" {
#include <libavutil/channel_layout.h>
#include <libswresample/swresample.h>
}
#include <map>
#include <mutex>
#include <tuple>
#include <vector>

#include "engine/core/output/codec_choice.h"
#include "engine/core/output/stream_encoder.h"

namespace kestrel::engine {
namespace {

// A coder that writes less than this share of the rate asked has met its ceiling.
constexpr double kReachedShare = 0.95;

AudioEncodeParams paramsFor(const AVCodec* codec, int channels, int sample_rate, int64_t bit_rate) {
    AudioEncodeParams params;
    params.codec = codec;
    params.channels = channels;
    params.sample_rate = chooseSampleRate(codec, sample_rate);
    params.sample_format = chooseSampleFormat(codec, AV_SAMPLE_FMT_FLTP);
    params.bit_rate = bit_rate;
    return params;
}

// MPEG-1 Layer II (ISO 11172-3): a single channel takes 32-192 kbit/s, two channels 64-384
// without 80. FFmpeg's coder writes the others, which strict players refuse.
bool layerTwoAllows(const AudioEncodeParams& params) {
    if (params.codec->id != AV_CODEC_ID_MP2 || params.sample_rate < 32000) return true;
    if (params.channels == 1) return params.bit_rate <= 192000;
    return params.bit_rate >= 64000 && params.bit_rate != 80000;
}

// The bits a second the coder writes for a second of white noise, which leaves it nothing to
// save; 0 when it cannot code it.
double bitsWrittenASecond(const AudioEncodeParams& params) {
    std::unique_ptr<StreamEncoder> encoder = StreamEncoder::openAudio(params);
    if (!encoder) return 0;
    const AVCodecContext* ctx = encoder->context();
    if (ctx->bit_rate != params.bit_rate) return 0;  // brought to another rate
    SwrContext* raw = nullptr;
    AVChannelLayout layout{};
    av_channel_layout_default(&layout, ctx->ch_layout.nb_channels);
    const int set = swr_alloc_set_opts2(&raw, &layout, ctx->sample_fmt, ctx->sample_rate, &layout, AV_SAMPLE_FMT_FLT,
                                        ctx->sample_rate, 0, nullptr);
    av_channel_layout_uninit(&layout);
    SwrPtr converter(raw);
    if (set < 0 || swr_init(raw) < 0) return 0;
    const int step = encoder->requiredFrameSize() > 0 ? encoder->requiredFrameSize() : 1024;
    const int channels = ctx->ch_layout.nb_channels;
    uint32_t seed = 12345;
    std::vector<float> noise(size_t(step) * channels);
    int64_t fed = 0, bytes = 0;
    PacketPtr packet = makePacket();
    const auto drain = [&] {
        while (encoder->receive(packet.get()) == 0) {
            bytes += packet->size;
            av_packet_unref(packet.get());
        }
    };
    while (fed < ctx->sample_rate) {
        FramePtr frame = makeFrame();
        frame->nb_samples = step;
        frame->format = ctx->sample_fmt;
        frame->sample_rate = ctx->sample_rate;
        if (av_channel_layout_copy(&frame->ch_layout, &ctx->ch_layout) < 0 || av_frame_get_buffer(frame.get(), 0) < 0) return 0;
        for (float& sample : noise) sample = float((seed = seed * 1103515245u + 12345u) >> 8) / float(1 << 24) - 0.5f;
        const uint8_t* in[1] = {reinterpret_cast<const uint8_t*>(noise.data())};
        if (swr_convert(converter.get(), frame->extended_data, step, in, step) != step) return 0;
        frame->pts = fed;
        fed += step;
        if (encoder->send(frame.get()) < 0) return 0;
        drain();
    }
    encoder->send(nullptr);
    drain();
    return double(bytes) * 8 * ctx->sample_rate / double(fed);
}

}  // namespace

bool audioCoderTakes(const std::string& codec_name, int channels, int sample_rate, int64_t bit_rate) {
    const AVCodec* codec = findEncoderByName(codec_name, AVMEDIA_TYPE_AUDIO);
    if (!codec) return true;
    return audioEncoderOpens(paramsFor(codec, channels, sample_rate, bit_rate));
}

bool audioCoderReaches(const std::string& codec_name, int channels, int sample_rate, int64_t bit_rate) {
    const AVCodec* codec = findEncoderByName(codec_name, AVMEDIA_TYPE_AUDIO);
    if (!codec) return true;
    const AudioEncodeParams params = paramsFor(codec, channels, sample_rate, bit_rate);
    if (!audioEncoderOpens(params)) return false;
    if (!layerTwoAllows(params)) return false;
    // Vorbis and Opus take the rate as an average to aim at, which plain noise need not fill:
    // their ceiling is what they refuse to open with.
    if (bit_rate <= 0 || codec->id == AV_CODEC_ID_VORBIS || codec->id == AV_CODEC_ID_OPUS) return true;
    // Coding a second of sound takes a few hundredths of a second; a dialog asks the same
    // questions each time its channels or rate change.
    static std::mutex mutex;
    static std::map<std::tuple<std::string, int, int, int64_t>, bool> answers;
    const auto key = std::make_tuple(std::string(codec->name), channels, params.sample_rate, bit_rate);
    {
        const std::lock_guard<std::mutex> lock(mutex);
        if (const auto found = answers.find(key); found != answers.end()) return found->second;
    }
    const bool reached = bitsWrittenASecond(params) >= kReachedShare * double(bit_rate);
    const std::lock_guard<std::mutex> lock(mutex);
    answers[key] = reached;
    return reached;
}

}  // namespace kestrel::engine
