/*
 * Works from a pixel format's chroma shifts to tell whether a size divides evenly, and writes the
 * "format=" steps that take a size that does not through zscale in 4:4:4. The text builders both
 * ask fitsSubsampling first and fullChromaFormat only after a no, so the two ends of a chain agree
 * on the detour. A format the library has no descriptor for counts as fitting: fullChromaBefore
 * then returns nothing, while formatAfterZscale throws GraphError for want of a name.
 */
#include "engine/core/graph/picture_size_rules.h"

#include "engine/core/graph/graph_assembler.h"

extern "C" {
#include <libavutil/pixdesc.h>
}
#include <algorithm>

namespace kestrel::engine {

namespace {

const AVPixFmtDescriptor* describe(int pixel_format) {
    return pixel_format >= 0 ? av_pix_fmt_desc_get(static_cast<AVPixelFormat>(pixel_format)) : nullptr;
}

bool subsampled(const AVPixFmtDescriptor* d) { return d && (d->log2_chroma_w > 0 || d->log2_chroma_h > 0); }

const char* nameOf(int pixel_format) {
    const char* name = av_get_pix_fmt_name(static_cast<AVPixelFormat>(pixel_format));
    if (!name) throw GraphError("unknown pixel format");
    return name;
}

}  // namespace

bool fitsSubsampling(int width, int height, int pixel_format) {
    const AVPixFmtDescriptor* d = describe(pixel_format);
    if (!subsampled(d)) return true;
    if (width <= 0 || height <= 0) return false;
    // For yuv420p (both shifts 1) 1919x1080 fails, as 1919 % 2 is 1; yuv422p has no vertical
    // shift, so 1920x1079 passes, as 1079 % 1 is 0.
    return width % (1 << d->log2_chroma_w) == 0 && height % (1 << d->log2_chroma_h) == 0;
}

int fullChromaFormat(int pixel_format) {
    const AVPixFmtDescriptor* d = describe(pixel_format);
    if (!subsampled(d)) return pixel_format;
    // The planar YUV formats' names differ only in their layout: yuva420p10le, yuv422p16le, ...
    std::string name = d->name;
    for (const char* layout : {"420", "422", "440", "411", "410"}) {
        const size_t at = name.find(layout);
        if (at == std::string::npos) continue;
        name.replace(at, 3, "444");
        const AVPixelFormat full = av_get_pix_fmt(name.c_str());
        // The new name may belong to no format: yuyv422 becomes yuyv444, which is unknown, and the
        // choice by depth below gives yuv444p.
        if (full != AV_PIX_FMT_NONE) return full;
    }
    // Semi-planar and other layouts: 4:4:4 of the same depth, with alpha where it has one.
    const bool alpha = d->flags & AV_PIX_FMT_FLAG_ALPHA;
    // Depth is rounded up, never down, so no bits are lost on the way: 9 bits go to 10, 14 to 16.
    const int depth = d->comp[0].depth;
    if (depth <= 8) return alpha ? AV_PIX_FMT_YUVA444P : AV_PIX_FMT_YUV444P;
    if (depth <= 10) return alpha ? AV_PIX_FMT_YUVA444P10LE : AV_PIX_FMT_YUV444P10LE;
    if (depth <= 12) return alpha ? AV_PIX_FMT_YUVA444P12LE : AV_PIX_FMT_YUV444P12LE;
    return alpha ? AV_PIX_FMT_YUVA444P16LE : AV_PIX_FMT_YUV444P16LE;
}

std::string fullChromaBefore(int width, int height, int pixel_format) {
    if (fitsSubsampling(width, height, pixel_format)) return {};
    return std::string("format=") + nameOf(fullChromaFormat(pixel_format)) + ",";
}

std::string formatAfterZscale(int width, int height, int pixel_format) {
    const std::string last = std::string("format=") + nameOf(pixel_format);
    if (fitsSubsampling(width, height, pixel_format)) return last;
    return std::string("format=") + nameOf(fullChromaFormat(pixel_format)) + "," + last;
}

int roundDownToStep(int size, int pixel_format, bool vertical) {
    const AVPixFmtDescriptor* d = describe(pixel_format);
    const int step = d ? 1 << (vertical ? d->log2_chroma_h : d->log2_chroma_w) : 1;
    // With a step of 2, 1079 gives 1078. A size below one step gives a whole step (1 gives 2), so
    // the result is never 0.
    return std::max(step, size / step * step);
}

}  // namespace kestrel::engine
