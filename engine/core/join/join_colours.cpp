#include "engine/core/join/join_colours.h"

#include "engine/core/graph/matrix_change.h"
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

// An SDR clip's pictures taken from its matrix (as a player reads it) into the join's: an SD
// clip beside an HD one holds other values for the same colour. The picture is width x height in
// pixel_format.
std::string matrixChain(int from_matrix, int from_range, const SourceColours& to, int width, int height, int pixel_format) {
    const std::string change = matrixChangeFilter(from_matrix, from_range, to.matrix, to.range, width, height, pixel_format);
    return change.empty() ? change : change + ",";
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
