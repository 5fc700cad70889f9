#pragma once
// SDR pictures taken from one YUV matrix into another: an HD source written where a player reads
// BT.601 (an SD file that states no matrix), or the parts of a join whose matrices differ.
#include <string>

namespace kestrel::engine {

// libswscale's name of a matrix (AVColorSpace); BT.470 BG and SMPTE 170M are one matrix, BT.601,
// which is also its name for any it has none for.
const char* scaleMatrixName(int matrix);

// Whether two AVColorSpace values are one matrix (BT.470 BG and SMPTE 170M are both BT.601).
bool sameMatrix(int a, int b);

// libavfilter text (no trailing comma) that takes YUV pictures of width x height in pixel_format
// (AVPixelFormat) in from_matrix and from_range (AVColorRange; -1: as each picture states) into
// to_matrix and to_range; empty where the matrices are one. zscale, through RGB at full chroma:
// libswscale's YUV to YUV rounds every colour down by about two levels (a grey turned blue), and
// the colorspace filter adds each 2x2 block's chroma to its luma, a step every second line at a
// colour's edge. A size zscale refuses in pixel_format goes through it at full chroma
// (picture_size_rules.h).
std::string matrixChangeFilter(int from_matrix, int from_range, int to_matrix, int to_range, int width, int height,
                               int pixel_format);

}  // namespace kestrel::engine
