#include "engine/core/output/program_stream_packing.h"

#include <algorithm>
#include <cstring>

namespace kestrel::engine {

namespace {

// Near the muxer's own 2048 bytes, so the picture's packing stays as it is.
constexpr int kUsualPacketBytes = 2048;
// Start code, length and a presentation time of a sound packet.
constexpr int kPacketHeaderBytes = 6 + 5;
// AC-3 and DTS travel in private packets, which add their own four bytes (sub-stream, frame
// count, first frame's place).
constexpr int kPrivateHeaderBytes = 4;

bool inPrivatePackets(AVCodecID codec) { return codec == AV_CODEC_ID_AC3 || codec == AV_CODEC_ID_DTS; }

bool framedSound(AVCodecID codec) {
    return inPrivatePackets(codec) || codec == AV_CODEC_ID_MP1 || codec == AV_CODEC_ID_MP2 || codec == AV_CODEC_ID_MP3;
}

// A copied stream's parameters may not carry the frame's length: these codecs fix it.
int64_t samplesPerFrame(const AVCodecParameters* par) {
    if (par->frame_size > 0) return par->frame_size;
    switch (par->codec_id) {
    case AV_CODEC_ID_AC3: return 1536;
    case AV_CODEC_ID_MP1: return 384;
    case AV_CODEC_ID_MP2: return 1152;
    case AV_CODEC_ID_MP3: return par->sample_rate >= 32000 ? 1152 : 576;
    default: return 0;
    }
}

// Bytes of every frame of a constant-rate stream, or 0 when frames differ in length (44.1 kHz
// MPEG audio and AC-3 pad some frames) or the rate is unknown.
int frameBytes(const AVCodecParameters* par) {
    if (!framedSound(par->codec_id) || par->bit_rate <= 0 || par->sample_rate <= 0) return 0;
    const int64_t bits = par->bit_rate * samplesPerFrame(par);
    const int64_t per_byte = int64_t(par->sample_rate) * 8;
    return bits % per_byte == 0 ? int(bits / per_byte) : 0;
}

}  // namespace

int programStreamPacketSize(const AVFormatContext* format) {
    if (std::strcmp(format->oformat->name, "mpeg") != 0) return 0;
    int chosen = 0;
    for (unsigned i = 0; i < format->nb_streams; ++i) {
        const AVCodecParameters* par = format->streams[i]->codecpar;
        if (par->codec_type != AVMEDIA_TYPE_AUDIO) continue;
        const int frame = frameBytes(par);
        // Several sound streams, or frames of unknown length: no one size fits; keep the muxer's.
        if (frame <= 0 || chosen > 0) return 0;
        const int header = kPacketHeaderBytes + (inPrivatePackets(par->codec_id) ? kPrivateHeaderBytes : 0);
        const int frames = std::max(1, (kUsualPacketBytes - header) / frame);
        chosen = frames * frame + header;
    }
    return chosen;
}

}  // namespace kestrel::engine
