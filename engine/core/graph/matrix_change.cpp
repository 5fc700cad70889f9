/*
 * Writes the filter text that converts pictures from one YUV matrix to another, or empty text when
 * both share a scale name. zscale does the work if it has a name for both matrices, and scale
 * takes the remaining pairs.
 */
#include "engine/core/graph/matrix_change.h"

#include "engine/core/graph/picture_size_rules.h"

extern "C" {
#include <libavutil/pixfmt.h>
}

namespace kestrel::engine {

const char* scaleMatrixName(int matrix) {
    switch (matrix) {
    case AVCOL_SPC_BT709: return "bt709";
    case AVCOL_SPC_FCC: return "fcc";
    case AVCOL_SPC_SMPTE240M: return "smpte240m";
    case AVCOL_SPC_BT2020_NCL:
    case AVCOL_SPC_BT2020_CL: return "bt2020";
    default: return "bt601";
    }
}

namespace {

// zscale's name of a matrix it converts; null where it has none.
const char* zscaleMatrixName(int matrix) {
    switch (matrix) {
    case AVCOL_SPC_BT709: return "709";
    case AVCOL_SPC_BT2020_NCL: return "2020_ncl";
    case AVCOL_SPC_BT470BG: return "470bg";
    case AVCOL_SPC_SMPTE170M: return "170m";
    default: return nullptr;
    }
}

const char* rangeName(int range) { return range == AVCOL_RANGE_JPEG ? "full" : "limited"; }

}  // namespace

// Compares names rather than enum values: BT470BG and SMPTE170M both fall to bt601 and count as
// equal. The std::string makes this a text comparison, not one of pointers.
bool sameMatrix(int a, int b) { return std::string(scaleMatrixName(a)) == scaleMatrixName(b); }

std::string matrixChangeFilter(int from_matrix, int from_range, int to_matrix, int to_range, int width, int height,
                               int pixel_format) {
    // Ranges are not looked at before this return, so a difference in range alone yields no
    // filter.
    if (sameMatrix(from_matrix, to_matrix)) return {};
    const char *from_zscale = zscaleMatrixName(from_matrix), *into_zscale = zscaleMatrixName(to_matrix);
    if (from_zscale && into_zscale) {
        // A non-empty prefix must end in a one-character separator: "X," gives "X,zscale=...,X",
        // the same step standing on both sides of the conversion.
        const std::string full_chroma = fullChromaBefore(width, height, pixel_format);
        return full_chroma + "zscale=min=" + from_zscale + ":m=" + into_zscale +
               (from_range >= 0 ? std::string(":rin=") + rangeName(from_range) : std::string()) + ":r=" + rangeName(to_range) +
               (full_chroma.empty() ? std::string() : "," + full_chroma.substr(0, full_chroma.size() - 1));
    }
    // A negative source range is left for scale to determine, as the zscale branch does by
    // omitting rin; 0 (unspecified) is already treated as limited.
    const char* from_range_name = from_range < 0 ? "auto" : from_range == AVCOL_RANGE_JPEG ? "pc" : "tv";
    const char* into_range_name = to_range == AVCOL_RANGE_JPEG ? "pc" : "tv";
    return std::string("scale=in_color_matrix=") + scaleMatrixName(from_matrix) + ":out_color_matrix=" +
           scaleMatrixName(to_matrix) + ":in_range=" + from_range_name + ":out_range=" + into_range_name +
           ":flags=accurate_rnd+full_chroma_int";
}

}  // namespace kestrel::engine
