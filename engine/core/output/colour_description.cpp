/*
 * Works out the matrix, range, primaries and transfer that go with the pictures an encoder gets.
 * One path starts from a single source: outputColours derives the description from its parameters
 * and the output pixel format, and with a destination given passes it through coloursAsRead, which
 * swaps in the matrix a player will use. The other, composedColours, merges several sources.
 * Values are FFmpeg's enum numbers held as int, and a negative source value counts as not stated.
 */
#include "engine/core/output/colour_description.h"

#include "engine/core/graph/matrix_change.h"

extern "C" {
#include <libavformat/avformat.h>
#include <libavutil/pixdesc.h>
}
#include <cstring>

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
    // A source whose pixel format is unknown (negative) is treated like RGB. A full range set
    // above for the output format stays; otherwise the range is limited.
    if (source.pixel_format < 0 || isRgb(source.pixel_format)) {
        out.space = AVCOL_SPC_SMPTE170M;
        if (!out.range) out.range = AVCOL_RANGE_MPEG;
        return out;
    }
    if (source.color_space >= 0 && source.color_space != AVCOL_SPC_RGB) out.space = source.color_space;
    if (source.color_primaries >= 0) out.primaries = source.color_primaries;
    if (source.color_trc >= 0) out.transfer = source.color_trc;
    if (!out.range) {
        // A full-range source that gets here goes to a format outside the J list, so its range is
        // limited whatever color_range says: YUVJ420P to YUV420P gives AVCOL_RANGE_MPEG.
        if (isFullRangeFormat(source.pixel_format)) out.range = AVCOL_RANGE_MPEG;   // converted down
        else if (source.color_range > 0) out.range = source.color_range;
    }
    return out;
}

namespace {

bool containerNamed(const AVOutputFormat* container, std::initializer_list<const char*> names) {
    if (!container || !container->name) return false;
    for (const char* name : names)
        if (std::strcmp(container->name, name) == 0) return true;
    return false;
}

// Zero fails too: it is RGB in the matrix enum and reserved in the other two.
bool stated(int value, int unspecified) { return value > 0 && value != unspecified; }

}  // namespace

bool statesColours(const OutputPictures& where, const ColourDescription& colours) {
    switch (where.codec) {
    case AV_CODEC_ID_H264:
    case AV_CODEC_ID_HEVC:
    case AV_CODEC_ID_MPEG2VIDEO:
    case AV_CODEC_ID_VP9:
    case AV_CODEC_ID_AV1: return true;
    default: break;
    }
    if (containerNamed(where.container, {"matroska", "webm"})) return true;
    return containerNamed(where.container, {"mp4", "mov"}) && stated(colours.space, AVCOL_SPC_UNSPECIFIED) &&
           stated(colours.primaries, AVCOL_PRI_UNSPECIFIED) && stated(colours.transfer, AVCOL_TRC_UNSPECIFIED);
}

int matrixAsRead(const OutputPictures& where, const ColourDescription& colours) {
    if (where.codec == AV_CODEC_ID_MJPEG) return AVCOL_SPC_BT470BG;
    if (statesColours(where, colours)) return colours.space;
    return isHighDefinition(where.width, where.height) ? AVCOL_SPC_BT709 : AVCOL_SPC_SMPTE170M;
}

ColourDescription coloursAsRead(const OutputPictures& where, ColourDescription colours) {
    const int read = matrixAsRead(where, colours);
    // Where sameMatrix finds the two alike, the value already in the description stays, so an
    // equivalent matrix isn't renamed.
    if (!sameMatrix(read, colours.space)) colours.space = read;
    return colours;
}

ColourDescription outputColours(const VideoSourceParams& source, int output_pixel_format, const OutputPictures& where) {
    const ColourDescription out = outputColours(source, output_pixel_format);
    // RGB or unknown output has no YUV matrix to correct, so it skips the guess by picture size
    // that could otherwise give it one.
    if (output_pixel_format < 0 || isRgb(output_pixel_format)) return out;
    return coloursAsRead(where, out);
}

ColourDescription composedColours(const std::vector<VideoSourceParams>& shown_sources, int width, int height) {
    // The one value the sources that state it agree on; unspecified where none does, -1 where they differ.
    auto agreed = [&](auto field, int unspecified, int also_unstated) {
        int found = unspecified;
        for (const VideoSourceParams& s : shown_sources) {
            const int v = s.*field;
            // Sources that state nothing have no vote: BT.709, unspecified, BT.709 still gives
            // BT.709.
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
    // Differing primaries or transfer become unspecified. A matrix of -1 is left as it is, since
    // madeByConverter rejects it below and the picture size then decides.
    if (out.primaries < 0) out.primaries = AVCOL_PRI_UNSPECIFIED;
    if (out.transfer < 0) out.transfer = AVCOL_TRC_UNSPECIFIED;
    // RGB pictures alone (photos): the converter's BT.601, as outputColours states for them.
    if (out.space == AVCOL_SPC_UNSPECIFIED) out.space = AVCOL_SPC_SMPTE170M;
    // Sources that state no matrix have SMPTE 170M by now, so they keep it even in HD. Replaced
    // are a disagreement and an agreed matrix that madeByConverter doesn't list: one BT.709 and
    // one SMPTE 170M source give -1, then BT.709 in an HD picture.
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
