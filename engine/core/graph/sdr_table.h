#pragma once
// The SDR mapping of sdr_from_hdr.h as a colour table, for the preview: the exact chain costs
// about four times a 1080p picture's decoding (linear light in float, tone mapping per pixel),
// more than a two-core machine has to play a 1080p30 clip. The table holds what that chain makes
// of every colour of a 64-step lattice of the source's R'G'B', made once per kind of source; the
// preview's pictures go through it (haldclut, tetrahedral), the exports through the chain itself.
// Where the source states its brightest light (HDR10's content-light data) above 1000 cd/m2, the
// chain compresses its highlights by it and the table by 1000 cd/m2: the preview's highlights
// are then a little brighter than the export's.
#include "engine/core/graph/filter_graph.h"

#include <string>

namespace kestrel::engine {

// libavfilter text taking the source's pictures to what the table reads: R'G'B' in float
// (gbrpf32le), in the source's primaries and transfer.
std::string sdrTableInputFilter(const VideoSourceParams& source);

// libavfilter text taking the table's output (BT.709 SDR R'G'B') to what sdrFromHdrFilter ends
// in: 8-bit YUV (sdrPixelFormat), BT.709, limited range, the frames stating so.
std::string sdrTableOutputFilter(const VideoSourceParams& source);

// A new reference to the table for the source (a Hald picture, gbrpf32le 512x512), made on
// first use and shared; null when it cannot be made.
FramePtr sdrTablePicture(const VideoSourceParams& source);

}  // namespace kestrel::engine
