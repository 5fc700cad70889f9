/*
 * Finds and rewrites the 34-byte STREAMINFO in a FLAC stream's extradata. The functions first ask
 * streamInfoOffset where the block starts and change or return nothing when it answers -1.
 * setLength then overwrites the sample count and the checksum: clearFlacLengthAndChecksum does so
 * in the parameters themselves, flacStreamInfoOf in a copy.
 */
#include "engine/core/output/copied_flac_header.h"

#include <algorithm>
#include <cstring>

namespace kestrel::engine {

namespace {

constexpr int kStreamInfoSize = 34;
constexpr int kTotalSamplesByte = 13;  // its low 4 bits, then 4 bytes: 36 bits in all
constexpr int kChecksumByte = 18;      // 16 bytes of MD5

// Where the STREAMINFO starts in extradata: bare, or after "fLaC" and a block header.
int streamInfoOffset(const AVCodecParameters* par) {
    if (par->codec_id != AV_CODEC_ID_FLAC || !par->extradata) return -1;
    if (par->extradata_size == kStreamInfoSize) return 0;
    if (par->extradata_size >= 8 + kStreamInfoSize && std::memcmp(par->extradata, "fLaC", 4) == 0) return 8;
    return -1;
}

void setLength(uint8_t* info, int64_t total_samples) {
    // Negative counts become 0, which FLAC reads as unknown; the mask keeps the count to 36 bits.
    const uint64_t total = uint64_t(std::max<int64_t>(total_samples, 0)) & 0xFFFFFFFFFull;
    // The byte's high 4 bits belong to the sample size field and must survive. A total of
    // 0x123456789 puts 1 in the low bits, then 23 45 67 89.
    info[kTotalSamplesByte] = uint8_t((info[kTotalSamplesByte] & 0xF0) | (total >> 32));
    for (int i = 0; i < 4; ++i) info[kTotalSamplesByte + 1 + i] = uint8_t(total >> (24 - 8 * i));
    std::memset(info + kChecksumByte, 0, 16);
}

}  // namespace

bool carriesFlacStreamInfo(const AVCodecParameters* par) { return streamInfoOffset(par) >= 0; }

void clearFlacLengthAndChecksum(AVCodecParameters* par) {
    const int offset = streamInfoOffset(par);
    if (offset >= 0) setLength(par->extradata + offset, 0);
}

std::vector<uint8_t> flacStreamInfoOf(const AVCodecParameters* par, int64_t total_samples) {
    const int offset = streamInfoOffset(par);
    if (offset < 0) return {};
    std::vector<uint8_t> info(par->extradata + offset, par->extradata + offset + kStreamInfoSize);
    setLength(info.data(), total_samples);
    return info;
}

}  // namespace kestrel::engine
