#pragma once
// A FLAC stream's STREAMINFO states the stream's length in samples and the checksum of all its
// samples. Copied packets of a part of a source would carry the source's: the header written
// first says "unknown" for both, and the one written last gives the samples really copied.
#include <cstdint>
#include <vector>

extern "C" {
#include <libavcodec/codec_par.h>
}

namespace kestrel::engine {

// Whether a copied stream of these parameters carries a STREAMINFO to rewrite.
bool carriesFlacStreamInfo(const AVCodecParameters* par);
// Sets the length and checksum of the STREAMINFO in the parameters' extradata to "unknown".
void clearFlacLengthAndChecksum(AVCodecParameters* par);
// The 34-byte STREAMINFO of the parameters, saying total_samples samples and no checksum.
std::vector<uint8_t> flacStreamInfoOf(const AVCodecParameters* par, int64_t total_samples);

}  // namespace kestrel::engine
