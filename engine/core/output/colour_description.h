#pragma once
// How the pictures an encoder is given are to be turned into colours: matrix, range, primaries
// and transfer. Written into the file, so that a player shows its colours as the preview did
// (the preview converts with the source's own description; a file without one is read as
// standard definition, which shifts every colour of a high-definition source).
#include "engine/core/graph/filter_graph.h"
#include "engine/core/input/shown_matrix.h"

#include <vector>

namespace kestrel::engine {

struct ColourDescription {
    int range = 0;       // AVColorRange; 0: unspecified
    int space = 2;       // AVColorSpace; 2: unspecified
    int primaries = 2;   // AVColorPrimaries
    int transfer = 2;    // AVColorTransferCharacteristic
};

// The description of the source's pictures once the graph has made them output_pixel_format:
// the source's own for YUV kept as YUV (its range changed where the graph converts between the
// full-range formats and the others), BT.601 for RGB made YUV (the converter's matrix), none
// for RGB output.
ColourDescription outputColours(const VideoSourceParams& source, int output_pixel_format);

// The description of pictures composed in RGB from these sources (each as shown, after any
// mapping to SDR: shownSource) and made YUV at width x height: the matrix, primaries and
// transfer the sources state where those that state one agree (BT.709 for an HDR source shown
// as SDR; a source that states no matrix is taken with the one a player reads it with, as
// every source's description gives it: shown_matrix.h); BT.601 for RGB sources alone (photos);
// where their matrices differ, BT.709 for high definition and BT.601 (SMPTE 170M) below it, as
// a player guesses; always limited range. The RGB is made YUV with this matrix.
ColourDescription composedColours(const std::vector<VideoSourceParams>& shown_sources, int width, int height);

}  // namespace kestrel::engine
