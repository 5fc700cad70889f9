#pragma once
// The NAL framing of an H.264 or HEVC stream stored as MP4 and Matroska store it (NAL units
// prefixed by their length, parameter sets in the avcC or hvcC record), of H.264 as transport
// streams carry it (Annex B: start codes, parameter sets in the packets), or the start codes of
// an MPEG-2 stream: what a cut needs to splice pictures it coded again between the source's own
// packets.
#include "engine/core/ff_handles.h"

#include <cstdint>
#include <optional>
#include <vector>

namespace kestrel::mediacore {

class NalStream {
public:
    // The framing of the stream, or nothing for another codec, an HEVC stream without a
    // configuration record, or H.264 with neither a record nor parameter sets in start codes.
    static std::optional<NalStream> of(const AVCodecParameters* par);

    AVCodecID codec() const { return codec_; }
    // Whether copying may start at the packet after pictures coded again: the decoder takes new
    // parameter sets there and no picture shown after it refers to anything before it. H.264: an
    // IDR picture, or a key frame of I slices that H264Restart makes one. HEVC: any random access
    // point (IDR, CRA, BLA). MPEG-2: an intra picture with its sequence header. The pictures
    // that lead it in decoding order but are shown before it are then coded again with those
    // before it.
    bool startsAfresh(const AVPacket* packet) const;
    // Marks an HEVC clean random access picture in length-prefixed data as a broken link: it
    // then starts a new coded video sequence where it follows pictures coded again (the source's
    // parameter sets hold again, its leading pictures are not shown). An MPEG-2 group is marked
    // closed (its leading pictures were coded again). Other units stay as they are.
    void markBrokenLink(uint8_t* data, int size) const;
    // H.264 in start codes, as transport streams carry it: its packets are copied and written in
    // that form (an MP4 writer prefixes the units by their length itself).
    bool annexB() const { return length_size_ == 0; }
    int lengthSize() const { return length_size_; }
    // The source's parameter sets, each NAL unit prefixed by its length (Annex B: a start code).
    const std::vector<uint8_t>& parameterSets() const { return parameter_sets_; }
    // The packet's data with the source's parameter sets put first (Annex B: after an access
    // unit delimiter, which must stay first).
    std::vector<uint8_t> withParameterSets(const uint8_t* data, int size) const;
    // Start-code separated NAL units (an encoder's output) in the stream's length-prefixed form
    // (MPEG-2 and Annex B: as they are).
    std::vector<uint8_t> lengthPrefixed(const uint8_t* data, int size) const;

private:
    AVCodecID codec_ = AV_CODEC_ID_NONE;
    int length_size_ = 4;  // 0: start codes (Annex B)
    std::vector<uint8_t> parameter_sets_;
};

}  // namespace kestrel::mediacore
