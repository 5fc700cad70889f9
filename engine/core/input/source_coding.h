#pragma once
// How a source's pictures are coded: what a picture coded again "as the source" must match
// (codec, stored size, pixel shape, field order, bit rate, group length). Every path that codes
// a source's pictures again in its own coding reads it from here.
extern "C" {
#include <libavcodec/codec_par.h>
#include <libavutil/mastering_display_metadata.h>
#include <libavutil/rational.h>
}
#include <cstdint>
#include <optional>

namespace kestrel::engine {

class MediaInput;

// The source's colours as stored: its picture format (bit depth, chroma), its colour description
// (a matrix it does not state is the one a player reads it with: shown_matrix.h) and, for HDR10,
// the mastering display and content light level a player maps its light by.
struct SourceColours {
    int pixel_format = -1;  // AVPixelFormat; -1: unknown
    AVColorPrimaries primaries = AVCOL_PRI_UNSPECIFIED;
    AVColorTransferCharacteristic transfer = AVCOL_TRC_UNSPECIFIED;
    AVColorSpace matrix = AVCOL_SPC_UNSPECIFIED;
    AVColorRange range = AVCOL_RANGE_UNSPECIFIED;
    std::optional<AVMasteringDisplayMetadata> mastering_display;
    std::optional<AVContentLightMetadata> content_light;

    bool hdr() const;  // PQ or HLG (hdr_transfer.h)
};

struct SourceCoding {
    AVCodecID codec = AV_CODEC_ID_NONE;
    int width = 0, height = 0;                 // stored size
    AVRational sample_aspect{1, 1};            // pixel shape as stored; unknown -> 1:1
    AVFieldOrder field_order = AV_FIELD_UNKNOWN;  // unknown and progressive: coded as frames
    AVRational frame_rate{0, 1};
    // The pictures' average rate (bit/s), as describeRates reads it; 0 when none is known.
    int64_t bit_rate = 0;
    int64_t max_rate = 0;                      // the stream's stated ceiling, 0: none
    int64_t buffer_bits = 0;                   // the stream's stated decoder buffer, 0: none
    int gop_length = 0;                        // pictures from one key picture to the next; 0: unknown
                                               // (not read where the stream states its average)
    // H.264 and VP9: the quantiser its blocks reach (source_quantiser.h); 0: unknown or another codec.
    int coarse_quantiser = 0;
    SourceColours colours;                     // HDR10 data only read by describeCoding

    bool interlaced() const;
    bool topFieldFirst() const;
};

// What a stream's pictures spend. bit_rate: their average (bit/s), the stream's own where the
// file states one that is an average, else the file's bytes over its length less its other
// streams' stated rates (not in a transport stream, whose rate counts its padding), else counted
// from its packets over its first seconds; never above the ceiling they state; 0 when none is
// known. Every path that codes the pictures again, and every tool that asks their rate to code
// them at, reads it here.
struct StreamRates {
    int64_t bit_rate = 0;
    int64_t max_rate = 0;     // the stream's stated ceiling, 0: none
    int64_t buffer_bits = 0;  // the stream's stated decoder buffer, 0: none
    int gop_length = 0;       // pictures from one key picture to the next; 0: unknown (not read
                              // where the stream states its average)
};

// Reads the stream's parameters and, where it states no average rate, its first packets through
// a reader of its own (the input's position does not move).
StreamRates describeRates(const MediaInput& input, int stream_index);

// The codec, stored size, pixel shape, field order, rate and colour description as the stream's
// parameters state them, without reading packets (no rates, group length or HDR10 data): enough
// to decide what becomes of its fields and colours (output_coding.h).
SourceCoding describePictureCoding(const MediaInput& input, int stream_index);

// Reads the stream's parameters and, where it states no average rate, its first packets through a
// reader of its own (the input's position does not move). `to_code_again`: also how coarse its
// pictures are (coarse_quantiser), which only an output coded as the source needs, as it decodes
// a few of them. An HDR stream's mastering display and content light level come from the
// stream's side data, else from its first picture's (HEVC and H.264 carry them in SEI messages,
// which FFmpeg's demuxers leave in the packets).
SourceCoding describeCoding(const MediaInput& input, int stream_index, bool to_code_again = false);

}  // namespace kestrel::engine
