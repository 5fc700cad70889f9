#pragma once
// An HDR picture (PQ of HDR10, HLG; BT.2020) shown as BT.709 SDR: its light made linear with the
// HDR reference white (203 cd/m2, ITU-R BT.2408) as SDR white, its primaries brought to BT.709,
// the highlights above white compressed (mobius), then BT.709's transfer, matrix and limited
// range. A picture coded in its HDR values but shown as if SDR looks pale and grey.
#include "engine/core/graph/filter_graph.h"

#include <string>

namespace kestrel::engine {

// Whether the source's pictures are HDR (hdr_transfer.h) and so need sdrFromHdrFilter before
// any output that is not coded as the source, and before every preview.
bool showsHdr(const VideoSourceParams& source);

// libavfilter text taking the source's pictures to BT.709 SDR in 8 bits with the source's
// chroma layout (sdrPixelFormat); empty where the source is not HDR.
std::string sdrFromHdrFilter(const VideoSourceParams& source);
// The same ending in another YUV format (a deeper one where the picture goes back to HDR).
std::string sdrFromHdrFilter(const VideoSourceParams& source, int out_pixel_format);

// zscale's names of the source's transfer, primaries and matrix, as the mapping reads them: a
// stream that states no primaries or matrix is read as BT.2020's, as phones and HDR10 masters code.
const char* hdrTransferName(int transfer);
const char* hdrPrimariesName(int primaries);
const char* hdrMatrixName(int space);

// The pixel format sdrFromHdrFilter ends in: 8-bit YUV with the source's chroma subsampling.
int sdrPixelFormat(int source_pixel_format);

// Whether the graph builder shows the source's pictures as BT.709 SDR under these settings: an
// HDR source whose colours are not kept.
bool mapsToSdr(const VideoSourceParams& source, const VideoSettings& settings);

// The source as every step after that mapping sees it, and so what an encoder is to state of
// the pictures made (outputColours): 8 bits, BT.709 primaries, transfer and matrix, limited
// range. The source itself where nothing is mapped.
VideoSourceParams shownSource(const VideoSourceParams& source, const VideoSettings& settings);

// The colours a stream states (a matrix it does not state: the one a player reads it with,
// shown_matrix.h), for a path that describes its source from the frames it gets.
void takeStreamColours(const AVCodecParameters* stream, VideoSourceParams* params);

}  // namespace kestrel::engine
