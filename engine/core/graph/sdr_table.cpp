/*
 * Swaps the per-pixel HDR mapping for a colour lookup. The input filter makes R'G'B', haldclut
 * looks it up in the picture from sdrTablePicture, and the output filter makes YUV again. The
 * table comes from running a lattice of colours through sdrFromHdrFilter and stays in a static map
 * for later calls. The lattice, the input filter and the map's key all take matrix and range from
 * the same two helpers, so a new case belongs in those.
 */
#include "engine/core/graph/sdr_table.h"

#include "engine/core/graph/colour_lattice.h"
#include "engine/core/graph/graph_assembler.h"
#include "engine/core/graph/sdr_from_hdr.h"

extern "C" {
#include <libavfilter/buffersink.h>
#include <libavfilter/buffersrc.h>
#include <libavutil/pixdesc.h>
}
#include <map>
#include <mutex>
#include <tuple>

namespace kestrel::engine {

namespace {

// Hald level 8: 64 steps a channel, a 512x512 picture.
constexpr int kSide = kLatticeSide;

// The matrix libswscale converts the source's YUV with: BT.2020's unless it states BT.709.
bool bt709Matrix(const VideoSourceParams& source) { return source.color_space == AVCOL_SPC_BT709; }
bool fullRange(const VideoSourceParams& source) { return source.color_range == AVCOL_RANGE_JPEG; }

// The lattice coded as the source codes its colours (its matrix and range, 16 bits, 4:4:4), put
// through the exact chain, and back to R'G'B' in float.
FramePtr makeTable(const VideoSourceParams& source) {
    FramePtr identity = colourLatticePicture();
    if (!identity) return nullptr;
    VideoSourceParams coded = source;
    // At 4:4:4 any size fits, so the chain adds no full-chroma step. Transfer and primaries stay
    // the source's, since the chain reads them.
    coded.pixel_format = AV_PIX_FMT_YUV444P16LE;
    coded.width = coded.height = kSide;
    const std::string to_source = std::string("zscale=rin=full:m=") + (bt709Matrix(source) ? "bt709" : "bt2020nc") +
                                  ":r=" + (fullRange(source) ? "full" : "limited") + ",format=yuv444p16le,";
    const std::string back_to_rgb = ",zscale=min=bt709:rin=limited:m=gbr:r=full,format=gbrpf32le";
    // The source must be HDR: for any other the middle text is empty and two commas would meet.
    return latticeThroughChain(identity, to_source + sdrFromHdrFilter(coded) + back_to_rgb);
}

}  // namespace

std::string sdrTableInputFilter(const VideoSourceParams& source) {
    return std::string("scale=in_color_matrix=") + (bt709Matrix(source) ? "bt709" : "bt2020") +
           ":in_range=" + (fullRange(source) ? "full" : "limited") + ",format=gbrpf32le";
}

std::string sdrTableOutputFilter(const VideoSourceParams& source) {
    const char* format = av_get_pix_fmt_name(static_cast<AVPixelFormat>(sdrPixelFormat(source.pixel_format)));
    return std::string("scale=out_color_matrix=bt709:out_range=limited,format=") + format +
           ",setparams=range=limited:color_primaries=bt709:color_trc=bt709:colorspace=bt709";
}

FramePtr sdrTablePicture(const VideoSourceParams& source) {
    static std::mutex mutex;
    static std::map<std::tuple<int, int, int, int>, FramePtr> tables;
    // Size and pixel format are left out because makeTable overrides both: a 1080p and a 4K clip
    // with the same colours share one table.
    const auto key = std::make_tuple(source.color_trc, source.color_primaries, int(bt709Matrix(source)), int(fullRange(source)));
    // Held while the table is made, so a second caller waits for it instead of making it again;
    // callers for other sources wait too.
    std::lock_guard lock(mutex);
    FramePtr& table = tables[key];
    // A failed table leaves a null entry, so the next call tries again.
    if (!table) table = makeTable(source);
    if (!table) return nullptr;
    FramePtr copy = makeFrame();
    // The new frame shares the table's pixels with every other caller, so they must not be written
    // to.
    if (!copy || av_frame_ref(copy.get(), table.get()) < 0) return nullptr;
    return copy;
}

}  // namespace kestrel::engine
