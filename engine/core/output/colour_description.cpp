#include "engine/core/output/colour_description.h"

extern "C" {
#include <libavutil/pixdesc.h>
}

namespace kestrel::engine {

namespace {

bool isRgb(int format) {
    const AVPixFmtDescriptor* d = av_pix_fmt_desc_get(static_cast<AVPixelFormat>(format));
    return d && (d->flags & AV_PIX_FMT_FLAG_RGB);
}

// The full-range ("J") YUV formats, whose range is their name's.
bool isFullRangeFormat(int format) {
    switch (format) {
    case AV_PIX_FMT_YUVJ420P:
    case AV_PIX_FMT_YUVJ422P:
    case AV_PIX_FMT_YUVJ444P:
    case AV_PIX_FMT_YUVJ440P:
    case AV_PIX_FMT_YUVJ411P: return true;
    default: return false;
    }
}

// The matrices libswscale converts RGB with (its SWS_CS_ values are these).
bool madeByConverter(int space) {
    switch (space) {
    case AVCOL_SPC_BT709:
    case AVCOL_SPC_FCC:
    case AVCOL_SPC_BT470BG:
    case AVCOL_SPC_SMPTE170M:
    case AVCOL_SPC_SMPTE240M:
    case AVCOL_SPC_BT2020_NCL: return true;
    default: return false;
    }
}

}  // namespace

ColourDescription outputColours(const VideoSourceParams& source, int output_pixel_format) {
    ColourDescription out;
    if (output_pixel_format < 0 || isRgb(output_pixel_format)) return out;
    if (isFullRangeFormat(output_pixel_format)) out.range = AVCOL_RANGE_JPEG;
    if (source.pixel_format < 0 || isRgb(source.pixel_format)) {
        out.space = AVCOL_SPC_SMPTE170M;
        if (!out.range) out.range = AVCOL_RANGE_MPEG;
        return out;
    }
    if (source.color_space >= 0 && source.color_space != AVCOL_SPC_RGB) out.space = source.color_space;
    if (source.color_primaries >= 0) out.primaries = source.color_primaries;
    if (source.color_trc >= 0) out.transfer = source.color_trc;
    if (!out.range) {
        if (isFullRangeFormat(source.pixel_format)) out.range = AVCOL_RANGE_MPEG;   // converted down
        else if (source.color_range > 0) out.range = source.color_range;
    }
    return out;
}

ColourDescription composedColours(const std::vector<VideoSourceParams>& shown_sources, int width, int height) {
    // The one value the sources that state it agree on; unspecified where none does, -1 where they differ.
    auto agreed = [&](auto field, int unspecified, int also_unstated) {
        int found = unspecified;
        for (const VideoSourceParams& s : shown_sources) {
            const int v = s.*field;
            if (v < 0 || v == unspecified || v == also_unstated) continue;
            if (found != unspecified && found != v) return -1;
            found = v;
        }
        return found;
    };
    ColourDescription out;
    out.range = AVCOL_RANGE_MPEG;
    out.space = agreed(&VideoSourceParams::color_space, AVCOL_SPC_UNSPECIFIED, AVCOL_SPC_RGB);
    out.primaries = agreed(&VideoSourceParams::color_primaries, AVCOL_PRI_UNSPECIFIED, AVCOL_PRI_RESERVED0);
    out.transfer = agreed(&VideoSourceParams::color_trc, AVCOL_TRC_UNSPECIFIED, AVCOL_TRC_RESERVED0);
    if (out.primaries < 0) out.primaries = AVCOL_PRI_UNSPECIFIED;
    if (out.transfer < 0) out.transfer = AVCOL_TRC_UNSPECIFIED;
    // RGB pictures alone (photos): the converter's BT.601, as outputColours states for them.
    if (out.space == AVCOL_SPC_UNSPECIFIED) out.space = AVCOL_SPC_SMPTE170M;
    if (!madeByConverter(out.space)) {
        const bool hd = isHighDefinition(width, height);
        out.space = hd ? AVCOL_SPC_BT709 : AVCOL_SPC_SMPTE170M;
        // Colours of no stated origin are given the ones the matrix goes with in HD only: SD
        // sources come from either of two sets of primaries.
        if (hd && out.primaries == AVCOL_PRI_UNSPECIFIED) out.primaries = AVCOL_PRI_BT709;
        if (hd && out.transfer == AVCOL_TRC_UNSPECIFIED) out.transfer = AVCOL_TRC_BT709;
    }
    return out;
}

}  // namespace kestrel::engine
