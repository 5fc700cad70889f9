#pragma once
// The parameter sets of an H.264 or HEVC stream stored with a configuration record (avcC,
// hvcC), as the stream's own length-prefixed NAL units. A copied clip that follows pictures
// coded again (which carry parameter sets of their own) needs its own back in its first packet.
#include <cstdint>
#include <vector>

extern "C" {
#include <libavcodec/codec_par.h>
}

namespace kestrel::engine {

// Empty for another codec or a stream whose parameter sets travel in its packets (Annex B).
std::vector<uint8_t> lengthPrefixedParameterSets(const AVCodecParameters* par);

// Whether two streams' extradata hold the same parameter sets: the same bytes, or for H.264 the
// same units in a configuration record and in start codes (a transport stream's stream and the
// same stream written to MP4).
bool sameParameterSets(AVCodecID codec, const std::vector<uint8_t>& a, const std::vector<uint8_t>& b);

}  // namespace kestrel::engine
