/*
 * Turns the codec name of an output profile into an FFmpeg encoder. findEncoderByName tidies the
 * name, tries it as an encoder's own name, then as a codec's name, whose id it passes to
 * findEncoder. That one walks the registered encoders for the first plain software one, with an
 * experimental one as a fallback.
 */
#include "engine/core/output/codec_choice.h"

#include <algorithm>
#include <cctype>

namespace kestrel::engine {

namespace {

std::string lowered(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return text;
}

bool usable(const AVCodec* codec, AVMediaType type) {
    return codec && av_codec_is_encoder(codec) && codec->type == type &&
           !(codec->capabilities & (AV_CODEC_CAP_HARDWARE | AV_CODEC_CAP_EXPERIMENTAL));
}

}  // namespace

const AVCodec* findEncoder(AVCodecID id) {
    const AVCodec* first = nullptr;
    void* state = nullptr;
    while (const AVCodec* codec = av_codec_iterate(&state)) {
        if (codec->id != id || !av_codec_is_encoder(codec)) continue;
        if (!(codec->capabilities & (AV_CODEC_CAP_HARDWARE | AV_CODEC_CAP_EXPERIMENTAL))) return codec;
        if (!first) first = codec;
    }
    return first && !(first->capabilities & AV_CODEC_CAP_HARDWARE) ? first : nullptr;
}

const AVCodec* findEncoderByName(const std::string& raw_name, AVMediaType type) {
    std::string name = lowered(raw_name);
    // For a name of blanks alone find_first_not_of gives npos, so everything is erased here and
    // the check below returns null.
    name.erase(0, name.find_first_not_of(" \t"));
    name.erase(name.find_last_not_of(" \t") + 1);
    if (name.empty()) return nullptr;
    if (name == "h265" || name == "x265") name = "hevc";
    if (name == "x264" || name == "avc") name = "h264";
    if (name == "mpeg-4") name = "mpeg4";
    // "vorbis" finds FFmpeg's own experimental encoder, which usable turns down; the search then
    // goes on by codec id, where libvorbis can win.
    if (const AVCodec* codec = avcodec_find_encoder_by_name(name.c_str()); usable(codec, type)) return codec;
    const AVCodecDescriptor* descriptor = avcodec_descriptor_get_by_name(name.c_str());
    if (!descriptor || descriptor->type != type) return nullptr;
    const AVCodec* codec = findEncoder(descriptor->id);
    return codec && codec->type == type ? codec : nullptr;
}

}  // namespace kestrel::engine
