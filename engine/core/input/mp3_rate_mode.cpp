#include "engine/core/input/mp3_rate_mode.h"

#include <cstdint>
#include <algorithm>
#include <fstream>
#include <vector>

namespace kestrel::engine {
namespace {

constexpr size_t kLookBytes = 64 * 1024;
// LAME's "standard" preset, transparent for most music: what a track of unstated quality is
// coded at.
constexpr int kUnstatedQuality = 2;

uint32_t bigEndian32(const uint8_t* p) { return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3]; }

}  // namespace

Mp3RateMode readMp3RateMode(const std::string& path) {
    Mp3RateMode mode;
    std::ifstream in(path, std::ios::binary);
    if (!in) return mode;
    std::vector<uint8_t> head(10);
    if (!in.read(reinterpret_cast<char*>(head.data()), 10)) return mode;
    size_t start = 0;
    if (head[0] == 'I' && head[1] == 'D' && head[2] == '3') {
        // Its size is synch-safe (7 bits a byte) and leaves out the header and any footer.
        start = 10 + (size_t(head[6] & 0x7f) << 21 | size_t(head[7] & 0x7f) << 14 | size_t(head[8] & 0x7f) << 7 | (head[9] & 0x7f));
        if (head[5] & 0x10) start += 10;
    }
    std::vector<uint8_t> bytes(kLookBytes);
    in.clear();
    in.seekg(std::streamoff(start));
    in.read(reinterpret_cast<char*>(bytes.data()), std::streamsize(bytes.size()));
    bytes.resize(size_t(in.gcount()));
    // The first frame header: 11 set sync bits, layer III.
    size_t at = 0;
    while (at + 4 <= bytes.size() && !(bytes[at] == 0xff && (bytes[at + 1] & 0xe0) == 0xe0 && (bytes[at + 1] & 0x06) == 0x02)) ++at;
    if (at + 4 > bytes.size()) return mode;
    const bool mpeg1 = (bytes[at + 1] & 0x18) == 0x18;
    const bool mono = (bytes[at + 3] & 0xc0) == 0xc0;
    // The tag follows the side information, whose length depends on the version and channels.
    const size_t tag = at + 4 + (mpeg1 ? (mono ? 17 : 32) : (mono ? 9 : 17));
    if (tag + 8 > bytes.size()) return mode;
    const std::string name(bytes.begin() + long(tag), bytes.begin() + long(tag) + 4);
    if (name != "Xing") return mode;  // "Info" (constant rate) or none
    mode.variable = true;
    const uint32_t flags = bigEndian32(&bytes[tag + 4]);
    size_t field = tag + 8;
    if (flags & 0x1) field += 4;    // frames
    if (flags & 0x2) field += 4;    // bytes
    if (flags & 0x4) field += 100;  // table of contents
    if ((flags & 0x8) && field + 4 <= bytes.size()) {
        // LAME writes 100 - 10 x V - its algorithm quality (0-9); FFmpeg's muxer writes 0, unknown.
        const int stated = int(bigEndian32(&bytes[field]));
        if (stated > 0 && stated <= 100) mode.quality = std::min(9, (100 - stated) / 10);
    }
    return mode;
}

Mp3JoinCoding mp3CodingServingEvery(const std::vector<Mp3Track>& tracks) {
    Mp3JoinCoding coding;
    for (const Mp3Track& track : tracks) {
        coding.variable = coding.variable || track.mode.variable;
        coding.bit_rate = std::max(coding.bit_rate, track.bit_rate);
    }
    if (!coding.variable) return coding;
    coding.bit_rate = 0;
    coding.quality = 9;
    for (const Mp3Track& track : tracks) {
        const bool stated = track.mode.variable && track.mode.quality >= 0;
        coding.quality = std::min(coding.quality, stated ? track.mode.quality : kUnstatedQuality);
    }
    return coding;
}

}  // namespace kestrel::engine
