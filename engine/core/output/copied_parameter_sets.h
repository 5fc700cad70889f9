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

}  // namespace kestrel::engine
