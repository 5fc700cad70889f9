#include "engine/core/join/join_colours.h"

#include "engine/core/graph/sdr_from_hdr.h"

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

// An HDR clip's pictures made BT.709 SDR (sdr_from_hdr.h).
std::string sdrChain(const SourceColours& from) {
    return sdrFromHdrFilter(VideoSourceParams::fromColours(from)) + ",";
}

}  // namespace

bool joinStatesColours(const JoinPlan& plan) {
    return plan.has_video && (plan.video_coding.keeps_colours || anyClipHdr(plan));
}

SourceColours joinColours(const JoinPlan& plan) {
    if (plan.video_coding.keeps_colours) return plan.video_coding.source.colours;
    SourceColours sdr;
    if (!anyClipHdr(plan)) return sdr;
    sdr.pixel_format = AV_PIX_FMT_YUV420P;
    sdr.primaries = AVCOL_PRI_BT709;
    sdr.transfer = AVCOL_TRC_BT709;
    sdr.matrix = AVCOL_SPC_BT709;
    sdr.range = AVCOL_RANGE_MPEG;
    return sdr;
}

std::string joinColourChain(const JoinPlan& plan, size_t i, const std::string& pixel_format) {
    const JoinClipSource& clip = plan.clips[i];
    if (clip.video_stream < 0) return {};
    const SourceColours from = clipColours(clip);
    if (!plan.video_coding.keeps_colours) return from.hdr() ? sdrChain(from) : std::string();
    const SourceColours& to = plan.video_coding.source.colours;
    // Coded as an SDR lead: an HDR clip is made SDR; SDR clips keep their values, as they
    // always did.
    if (!to.hdr()) return from.hdr() ? sdrChain(from) : std::string();
    if (sameColours(from, to)) return {};
    const int height = clip.video.height;
    return std::string("zscale=tin=") + transferName(from.transfer) + ":pin=" + primariesName(from.primaries, height) +
           ":min=" + matrixName(from.matrix, height) + ":rin=" + rangeName(from.range) +
           ":t=linear:npl=203:p=" + primariesName(to.primaries, height) + ",format=gbrpf32le,zscale=t=" +
           transferName(to.transfer) + ":m=" + matrixName(to.matrix, height) + ":r=" + rangeName(to.range) +
           ":npl=203,format=" + pixel_format + ",";
}

}  // namespace kestrel::engine
