#pragma once
// How the pictures an encoder is given are to be turned into colours: matrix, range, primaries
// and transfer. Written into the file, so that a player shows its colours as the preview did
// (the preview converts with the source's own description; a file without one is read as
// standard definition, which shifts every colour of a high-definition source).
#include "engine/core/graph/filter_graph.h"
#include "engine/core/input/shown_matrix.h"

#include <cstdint>  // before FFmpeg's headers, which need its constant macros in C++
extern "C" {
#include <libavcodec/codec_id.h>
}
#include <vector>

struct AVOutputFormat;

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

// Where pictures are written: whether a player reads the matrix the file states or, where it
// holds none, takes one by the picture's size (shown_matrix.h).
struct OutputPictures {
    AVCodecID codec = AV_CODEC_ID_NONE;
    const AVOutputFormat* container = nullptr;
    int width = 0, height = 0;
};

// Whether a player reads the description `colours` from pictures written there: the codecs
// whose streams carry one (H.264, HEVC, MPEG-2, VP9, AV1), Matroska and WebM for any codec, MP4
// and MOV where matrix, primaries and transfer are all stated (their writer's rule). MPEG-4
// Part 2 in AVI, FLV's H.263 and WMV hold none.
bool statesColours(const OutputPictures& where, const ColourDescription& colours);

// The matrix a player reads YUV pictures written there with, where `colours` is the description
// the stream is given: its matrix, where the file holds it; JPEG's BT.601 for Motion JPEG;
// otherwise the one players take for the picture's size.
int matrixAsRead(const OutputPictures& where, const ColourDescription& colours);

// `colours` with the matrix a player reads pictures written there with (matrixAsRead), where it
// is another: the matrix the pictures are to be made in.
ColourDescription coloursAsRead(const OutputPictures& where, ColourDescription colours);

// outputColours, for pictures written there: where a player would read another matrix than the
// pictures' (an HD source in an SD file that states none), the matrix it reads, which the
// pictures are then made in (VideoSettings::output_matrix), so that they show as the source.
ColourDescription outputColours(const VideoSourceParams& source, int output_pixel_format, const OutputPictures& where);

// The description of pictures composed in RGB from these sources (each as shown, after any
// mapping to SDR: shownSource) and made YUV at width x height: the matrix, primaries and
// transfer the sources state where those that state one agree (BT.709 for an HDR source shown
// as SDR; a source that states no matrix is taken with the one a player reads it with, as
// every source's description gives it: shown_matrix.h); BT.601 for RGB sources alone (photos);
// where their matrices differ, BT.709 for high definition and BT.601 (SMPTE 170M) below it, as
// a player guesses; always limited range. The RGB is made YUV with this matrix.
ColourDescription composedColours(const std::vector<VideoSourceParams>& shown_sources, int width, int height);

}  // namespace kestrel::engine
