/*
 * Answers questions about output files by their name or muxer: which muxer a name gets, whether it
 * is a sound-only type, and which codecs fit. The functions that take a name start from its
 * lowercased extension; those that take a format compare FFmpeg's muxer name exactly. No state
 * changes between calls, as the tables are constant.
 */
#include "engine/core/output/container_codecs.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <vector>

namespace kestrel::engine {

namespace {

std::string loweredExtension(const std::string& name) {
    auto slash = name.find_last_of('/');
    auto dot = name.find_last_of('.');
    // A dot ahead of the last slash belongs to a folder: "out.d/clip" has no extension,
    // "out.d/clip.MP4" gives "mp4".
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return "";
    std::string ext = name.substr(dot + 1);
    std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return ext;
}

// One muxer by its AVOutputFormat name, with the codecs it is known to accept.
struct MuxerCodecs {
    const char* muxer;
    std::vector<AVCodecID> codecs;
};

// Taken from what each muxer sets up without refusing; FFmpeg only reports their defaults.
const std::vector<MuxerCodecs> kMuxerCodecs = {
    {"mpeg", {AV_CODEC_ID_MPEG1VIDEO, AV_CODEC_ID_MPEG2VIDEO, AV_CODEC_ID_H264, AV_CODEC_ID_MP1, AV_CODEC_ID_MP2,
              AV_CODEC_ID_MP3, AV_CODEC_ID_AC3, AV_CODEC_ID_DTS, AV_CODEC_ID_PCM_DVD}},
    {"vob", {AV_CODEC_ID_MPEG1VIDEO, AV_CODEC_ID_MPEG2VIDEO, AV_CODEC_ID_H264, AV_CODEC_ID_MP1, AV_CODEC_ID_MP2,
             AV_CODEC_ID_MP3, AV_CODEC_ID_AC3, AV_CODEC_ID_DTS, AV_CODEC_ID_PCM_DVD}},
    {"mpegts", {AV_CODEC_ID_MPEG1VIDEO, AV_CODEC_ID_MPEG2VIDEO, AV_CODEC_ID_MPEG4, AV_CODEC_ID_H264, AV_CODEC_ID_HEVC,
                AV_CODEC_ID_MP1, AV_CODEC_ID_MP2, AV_CODEC_ID_MP3, AV_CODEC_ID_AAC, AV_CODEC_ID_AC3, AV_CODEC_ID_EAC3,
                AV_CODEC_ID_DTS, AV_CODEC_ID_OPUS}},
    {"ogg", {AV_CODEC_ID_THEORA, AV_CODEC_ID_VP8, AV_CODEC_ID_VORBIS, AV_CODEC_ID_OPUS, AV_CODEC_ID_FLAC, AV_CODEC_ID_SPEEX}},
    {"oga", {AV_CODEC_ID_VORBIS, AV_CODEC_ID_OPUS, AV_CODEC_ID_FLAC, AV_CODEC_ID_SPEEX}},
    {"mp3", {AV_CODEC_ID_MP1, AV_CODEC_ID_MP2, AV_CODEC_ID_MP3}},
};

}  // namespace

bool isAudioOnlyName(const std::string& name) {
    static const char* const kAudioTypes[] = {"mp3", "mp2", "m4a", "m4r", "aac", "wav", "flac",
                                              "ogg", "oga", "opus", "wma", "ac3"};
    const std::string ext = loweredExtension(name);
    return std::any_of(std::begin(kAudioTypes), std::end(kAudioTypes), [&](const char* t) { return ext == t; });
}

bool suitsSoundType(const std::string& name, AVCodecID codec) {
    // Only sound codecs are judged here; video and subtitle codecs pass under every name.
    if (avcodec_get_type(codec) != AVMEDIA_TYPE_AUDIO) return true;
    const std::string ext = loweredExtension(name);
    // FFmpeg numbers its PCM codecs in one block ahead of the first ADPCM id, so the half-open
    // range takes PCM in and leaves ADPCM out.
    if (ext == "wav") return codec >= AV_CODEC_ID_PCM_S16LE && codec < AV_CODEC_ID_ADPCM_IMA_QT;
    if (ext == "wma")
        return codec == AV_CODEC_ID_WMAV1 || codec == AV_CODEC_ID_WMAV2 || codec == AV_CODEC_ID_WMAPRO ||
               codec == AV_CODEC_ID_WMALOSSLESS || codec == AV_CODEC_ID_WMAVOICE;
    return true;
}

bool writesTimedTransportPackets(const std::string& name) {
    const std::string ext = loweredExtension(name);
    return ext == "mts" || ext == "m2ts";
}

const AVOutputFormat* outputFormatFor(const std::string& name) {
    const std::string ext = loweredExtension(name);
    // Asked for by muxer name, so the choice doesn't depend on which muxer FFmpeg matches to the
    // extension.
    if (ext == "vob") return av_guess_format("vob", nullptr, nullptr);
    // The made-up file name only lends its extension, so an m4r file gets the muxer of m4a.
    if (ext == "m4r") return av_guess_format(nullptr, "output.m4a", nullptr);
    return av_guess_format(nullptr, name.c_str(), nullptr);
}

bool refusesOnSetUp(const AVOutputFormat* format, AVCodecID codec) {
    // FFmpeg's Matroska muxer: "does not yet support muxing" these, although its tag list has them.
    static const AVCodecID kMatroskaRefuses[] = {AV_CODEC_ID_RV10,   AV_CODEC_ID_RV20,   AV_CODEC_ID_COOK,
                                                 AV_CODEC_ID_RA_288, AV_CODEC_ID_SIPR,   AV_CODEC_ID_ATRAC3};
    // The format must not be null here, nor in mapsKnownCodec; statesPictureDurations does accept
    // null.
    if (std::strcmp(format->name, "matroska") != 0 && std::strcmp(format->name, "webm") != 0) return false;
    return std::find(std::begin(kMatroskaRefuses), std::end(kMatroskaRefuses), codec) != std::end(kMatroskaRefuses);
}

bool statesPictureDurations(const AVOutputFormat* format) {
    if (!format || !format->name) return false;
    for (const char* name : {"mp4", "mov", "ipod", "3gp", "3g2", "psp", "ismv", "f4v"})
        if (std::strcmp(format->name, name) == 0) return true;
    return false;
}

// False has two meanings: the muxer is listed without this codec (AAC in "mp3"), or it isn't
// listed at all, as with "matroska". It is therefore no proof that a muxer refuses the codec.
bool mapsKnownCodec(const AVOutputFormat* format, AVCodecID codec) {
    for (const MuxerCodecs& entry : kMuxerCodecs) {
        if (std::strcmp(entry.muxer, format->name) != 0) continue;
        return std::find(entry.codecs.begin(), entry.codecs.end(), codec) != entry.codecs.end();
    }
    return false;
}

}  // namespace kestrel::engine
