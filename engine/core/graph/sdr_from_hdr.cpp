/*
 * Writes the filter text that turns HDR pictures into BT.709 SDR, and describes the source as it
 * is after that chain. showsHdr decides from the transfer alone, and mapsToSdr adds the user's
 * choice to keep the colours. shownSource has to match what the chain really produces: both take
 * the pixel format from sdrPixelFormat by default, and the colours it states are those of the
 * chain's last zscale. A change to one needs the same change in the other.
 */
#include "engine/core/graph/sdr_from_hdr.h"

#include "engine/core/graph/picture_size_rules.h"

#include "engine/core/input/hdr_transfer.h"
#include "engine/core/input/shown_matrix.h"

extern "C" {
#include <libavutil/pixdesc.h>
}

namespace kestrel::engine {

// Every transfer other than HLG is named PQ here, SDR ones too, so callers check showsHdr first.
const char* hdrTransferName(int transfer) {
    return transfer == AVCOL_TRC_ARIB_STD_B67 ? "arib-std-b67" : "smpte2084";
}

// The primaries and matrix phones and HDR10 masters use; a stream that states none is read as them.
const char* hdrPrimariesName(int primaries) {
    switch (primaries) {
    case AVCOL_PRI_BT709: return "bt709";
    case AVCOL_PRI_SMPTE432: return "smpte432";
    default: return "bt2020";
    }
}

const char* hdrMatrixName(int space) {
    switch (space) {
    case AVCOL_SPC_BT709: return "bt709";
    case AVCOL_SPC_BT2020_CL: return "bt2020c";
    default: return "bt2020nc";
    }
}

bool showsHdr(const VideoSourceParams& source) { return isHdrTransfer(source.color_trc); }

int sdrPixelFormat(int source_pixel_format) {
    const AVPixFmtDescriptor* d = av_pix_fmt_desc_get(static_cast<AVPixelFormat>(source_pixel_format));
    if (!d || (d->flags & AV_PIX_FMT_FLAG_RGB)) return AV_PIX_FMT_YUV420P;
    if (d->log2_chroma_w == 0 && d->log2_chroma_h == 0) return AV_PIX_FMT_YUV444P;
    if (d->log2_chroma_w == 1 && d->log2_chroma_h == 0) return AV_PIX_FMT_YUV422P;
    // Every other subsampling ends as 4:2:0, whether it is 4:2:0 already (yuv420p10le gives
    // yuv420p) or a layout such as 4:1:1 or 4:4:0.
    return AV_PIX_FMT_YUV420P;
}

bool mapsToSdr(const VideoSourceParams& source, const VideoSettings& settings) {
    return !settings.keep_source_colours && showsHdr(source);
}

VideoSourceParams shownSource(const VideoSourceParams& source, const VideoSettings& settings) {
    if (!mapsToSdr(source, settings)) return source;
    VideoSourceParams shown = source;
    // Only the format and colours change; size, pixel shape and timing remain the source's.
    shown.pixel_format = sdrPixelFormat(source.pixel_format);
    shown.color_space = AVCOL_SPC_BT709;
    shown.color_range = AVCOL_RANGE_MPEG;
    shown.color_primaries = AVCOL_PRI_BT709;
    shown.color_trc = AVCOL_TRC_BT709;
    return shown;
}

void takeStreamColours(const AVCodecParameters* stream, VideoSourceParams* params) {
    // The matrix alone is worked out, with the help of format, transfer and size; the other three
    // are copied even when unspecified. No other field of params is written, so size and pixel
    // format are left to the caller.
    params->color_space =
        matrixAsShown(stream->color_space, stream->format, stream->color_trc, stream->width, stream->height);
    params->color_range = stream->color_range;
    params->color_primaries = stream->color_primaries;
    params->color_trc = stream->color_trc;
}

std::string sdrFromHdrFilter(const VideoSourceParams& source) {
    return sdrFromHdrFilter(source, sdrPixelFormat(source.pixel_format));
}

std::string sdrFromHdrFilter(const VideoSourceParams& source, int out_pixel_format) {
    if (!showsHdr(source)) return {};
    // Order matters: light is made linear before primaries and tone mapping, and float keeps the
    // values above SDR white that mobius compresses. A range that is not stated counts as limited.
    // For yuv420p10le going to yuv420p, a 1920x1080 chain ends in "format=yuv420p"; at 1919x1080
    // it starts with "format=yuv444p10le," and ends in "format=yuv444p,format=yuv420p".
    const char* range = source.color_range == AVCOL_RANGE_JPEG ? "full" : "limited";
    // The source's description is named rather than read from each frame: a frame that lost it
    // on the way (a conversion, a pool) would otherwise be taken as BT.709 and stay pale.
    return fullChromaBefore(source.width, source.height, source.pixel_format) + "zscale=tin=" +
           hdrTransferName(source.color_trc) + ":pin=" + hdrPrimariesName(source.color_primaries) +
           ":min=" + hdrMatrixName(source.color_space) + ":rin=" + range +
           ":t=linear:npl=203:p=bt709,format=gbrpf32le,tonemap=tonemap=mobius,"
           "zscale=t=bt709:m=bt709:r=limited," + formatAfterZscale(source.width, source.height, out_pixel_format);
}

}  // namespace kestrel::engine
