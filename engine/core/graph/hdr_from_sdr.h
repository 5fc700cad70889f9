#pragma once
// An HDR source coded as itself is edited in its own light. Colour effects are made on the SDR
// picture the preview shows (sdr_from_hdr.h) and the result carried back into the source's
// transfer and primaries through the inverse of that mapping, so that the output shown as SDR is
// what the preview showed; nothing comes back brighter than kHdrEditPeakNits. Marks drawn in SDR
// (text, captions, pictures) are carried over with SDR white at the HDR reference white (203
// cd/m2 for PQ, ITU-R BT.2408; 75 % signal for HLG) and their colours in the source's primaries.
#include "engine/core/graph/filter_graph.h"

#include <string>

namespace kestrel::engine {

constexpr double kHdrReferenceWhiteNits = 203.0;
constexpr double kHdrEditPeakNits = 1000.0;

// An HDR source whose colours are kept: edits work in its light, not on its code values.
bool editsInSourceLight(const VideoSourceParams& source, const VideoSettings& settings);

// The SDR picture an edit works on before it goes back: 16-bit YUV with the source's chroma
// layout, so that the way back adds no steps of its own.
int sdrEditPixelFormat(int source_pixel_format);

// libavfilter text taking an SDR picture (BT.709 YUV, limited range) to what the table reads:
// R'G'B' in float (gbrpf32le).
std::string hdrTableInputFilter();

// libavfilter text taking the table's output (R'G'B' in the source's transfer and primaries) to
// the source's pixel format, matrix and range, the frames stating the source's colours.
std::string hdrTableOutputFilter(const VideoSourceParams& source);

// A new reference to the table for the source (a Hald picture, gbrpf32le 512x512) taking SDR
// R'G'B' (BT.709) to the source's R'G'B' through the inverse of the SDR mapping, made on first
// use and shared; null when it cannot be made.
FramePtr hdrFromSdrTablePicture(const VideoSourceParams& source);

// libavfilter text taking a mark's picture (R'G'B' with alpha, as SDR shows it) into the source's
// light at its reference white, in `layer_pixel_format` (YUV with alpha in the source's matrix),
// for a layer of that many pixels.
std::string hdrMarkFilter(const VideoSourceParams& source, int layer_pixel_format, int layer_width, int layer_height);

}  // namespace kestrel::engine
