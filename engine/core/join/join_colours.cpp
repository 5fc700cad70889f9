#include "engine/core/join/join_colours.h"

#include "engine/core/graph/picture_size_rules.h"
#include "engine/core/graph/sdr_from_hdr.h"
#include "engine/core/input/shown_matrix.h"

extern "C" {
#include <libavutil/pixdesc.h>
}

namespace kestrel::engine {

namespace {

SourceColours clipColours(const JoinClipSource& clip) {
    return clip.video_stream >= 0 ? describePictureCoding(*clip.input, clip.video_stream).colours : SourceColours{};
}

bool anyClipHdr(const JoinPlan& plan) {
    for (const JoinClipSource& clip : plan.clips)
        if (clipColours(clip).hdr()) return true;
    return false;
}

// zscale's names; a picture that states none is read as a player reads it: BT.709 above
// standard definition, BT.601 at it.
const char* transferName(int transfer) {
    switch (transfer) {
    case AVCOL_TRC_SMPTE2084: return "smpte2084";
    case AVCOL_TRC_ARIB_STD_B67: return "arib-std-b67";
    case AVCOL_TRC_SMPTE170M: return "601";
    default: return "709";
    }
}

const char* primariesName(int primaries, int height) {
    switch (primaries) {
    case AVCOL_PRI_BT2020: return "2020";
    case AVCOL_PRI_BT709: return "709";
    case AVCOL_PRI_SMPTE170M: return "170m";
    case AVCOL_PRI_BT470BG: return "470bg";
    default: return height > 576 ? "709" : "170m";
    }
}

const char* matrixName(int matrix, int height) {
    switch (matrix) {
    case AVCOL_SPC_BT2020_NCL: return "2020_ncl";
    case AVCOL_SPC_BT709: return "709";
    case AVCOL_SPC_SMPTE170M: return "170m";
    case AVCOL_SPC_BT470BG: return "470bg";
    default: return height > 576 ? "709" : "170m";
    }
}

const char* rangeName(int range) { return range == AVCOL_RANGE_JPEG ? "full" : "limited"; }

bool sameColours(const SourceColours& a, const SourceColours& b) {
    return a.transfer == b.transfer && a.primaries == b.primaries && a.matrix == b.matrix;
}

// libswscale's name of a matrix; BT.470 BG and SMPTE 170M are one matrix (BT.601).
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

// An SDR clip's pictures taken from its matrix (as a player reads it) into the join's: an SD
// clip beside an HD one holds other values for the same colour. zscale, through RGB at full
// chroma: libswscale's YUV to YUV rounds every colour down by about two levels (a grey turned
// blue), and the colorspace filter adds each 2x2 block's chroma to its luma, a step every second
// line at a colour's edge.
// The picture (width x height in pixel_format) goes through zscale at full chroma where its size
// does not fit its subsampling (picture_size_rules.h).
std::string matrixChain(int from_matrix, int from_range, const SourceColours& to, int width, int height, int pixel_format) {
    const std::string from = scaleMatrixName(from_matrix), into = scaleMatrixName(to.matrix);
    if (from == into) return {};
    const char* from_range_name = from_range == AVCOL_RANGE_JPEG ? "pc" : "tv";
    const char* into_range_name = to.range == AVCOL_RANGE_JPEG ? "pc" : "tv";
    const char *from_zscale = zscaleMatrixName(from_matrix), *into_zscale = zscaleMatrixName(to.matrix);
    if (from_zscale && into_zscale) {
        const std::string full_chroma = fullChromaBefore(width, height, pixel_format);
        return full_chroma + "zscale=min=" + from_zscale + ":m=" + into_zscale + ":rin=" + rangeName(from_range) +
               ":r=" + rangeName(to.range) + "," + full_chroma;
    }
    return "scale=in_color_matrix=" + from + ":out_color_matrix=" + into + ":in_range=" + from_range_name +
           ":out_range=" + into_range_name + ":flags=accurate_rnd+full_chroma_int,";
}

// An HDR clip's pictures made BT.709 SDR (sdr_from_hdr.h).
std::string sdrChain(const SourceColours& from, int width, int height) {
    VideoSourceParams params = VideoSourceParams::fromColours(from);
    params.width = width;
    params.height = height;
    return sdrFromHdrFilter(params) + ",";
}

}  // namespace

bool joinStatesColours(const JoinPlan& plan) { return plan.has_video; }

SourceColours joinColours(const JoinPlan& plan) {
    if (plan.video_coding.keeps_colours) return plan.video_coding.source.colours;
    SourceColours sdr;
    sdr.pixel_format = AV_PIX_FMT_YUV420P;
    sdr.range = AVCOL_RANGE_MPEG;
    if (anyClipHdr(plan)) {
        sdr.primaries = AVCOL_PRI_BT709;
        sdr.transfer = AVCOL_TRC_BT709;
        sdr.matrix = AVCOL_SPC_BT709;
    } else {
        // The matrix a player reads the joined size with.
        sdr.matrix = isHighDefinition(plan.width, plan.height) ? AVCOL_SPC_BT709 : AVCOL_SPC_SMPTE170M;
    }
    return sdr;
}

std::string joinColourChain(const JoinPlan& plan, size_t i, const std::string& pixel_format) {
    const JoinClipSource& clip = plan.clips[i];
    if (clip.video_stream < 0) return {};
    const SourceColours from = clipColours(clip);
    const SourceColours to = joinColours(plan);
    // Into SDR colours: an HDR clip is made BT.709 SDR; then each clip's pictures are taken into
    // the join's matrix where theirs is another.
    // The size the clip's pictures have here: as stored (they are turned after).
    const int width = clip.video.width, height = clip.video.height;
    if (!to.hdr()) {
        if (from.hdr())
            return sdrChain(from, width, height) +
                   matrixChain(AVCOL_SPC_BT709, AVCOL_RANGE_MPEG, to, width, height, sdrPixelFormat(from.pixel_format));
        return matrixChain(from.matrix, from.range, to, width, height, from.pixel_format);
    }
    if (sameColours(from, to)) return {};
    return fullChromaBefore(width, height, from.pixel_format) + "zscale=tin=" + transferName(from.transfer) + ":pin=" + primariesName(from.primaries, height) +
           ":min=" + matrixName(from.matrix, height) + ":rin=" + rangeName(from.range) +
           ":t=linear:npl=203:p=" + primariesName(to.primaries, height) + ",format=gbrpf32le,zscale=t=" +
           transferName(to.transfer) + ":m=" + matrixName(to.matrix, height) + ":r=" + rangeName(to.range) +
           ":npl=203," + formatAfterZscale(width, height, av_get_pix_fmt(pixel_format.c_str())) + ",";
}

}  // namespace kestrel::engine
