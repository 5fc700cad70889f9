#include "engine/core/graph/hdr_from_sdr.h"

#include "engine/core/graph/colour_lattice.h"
#include "engine/core/graph/graph_assembler.h"
#include "engine/core/graph/picture_size_rules.h"
#include "engine/core/graph/sdr_from_hdr.h"

extern "C" {
#include <libavfilter/buffersink.h>
#include <libavfilter/buffersrc.h>
#include <libavutil/pixdesc.h>
}
#include <algorithm>
#include <map>
#include <mutex>
#include <tuple>

namespace kestrel::engine {

namespace {

// Hald level 8: 64 steps a channel, a 512x512 picture.
constexpr int kSide = kLatticeSide;

// The tone mapping of sdrFromHdrFilter (libavfilter's tonemap, mobius): linear below its knee,
// then bent so that the peak lands on SDR white. The peak is what tonemap reads of a picture
// stating a content light of 1000 cd/m2, or none, in units of the reference white's linear 1.0.
constexpr float kKnee = 0.3f;
constexpr double kPeak = 10.0;

struct Mobius {
    float a, b, scale;
    Mobius() {
        const float j = kKnee;
        a = float(-j * j * (kPeak - 1.0) / (j * j - 2.0 * j + kPeak));
        b = float((j * j - 2.0 * j * kPeak + kPeak) / std::max(kPeak - 1.0, 1e-6));
        scale = (b * b + 2.0f * b * j + j * j) / (b - a);
    }
    float forward(float in) const { return in <= kKnee ? in : scale * (in + a) / (in + b); }
    float inverse(float out) const { return out <= kKnee ? out : (out * b - scale * a) / (scale - out); }
};

bool fullRange(const VideoSourceParams& source) { return source.color_range == AVCOL_RANGE_JPEG; }

// Linear light (BT.709 primaries) as the tone mapping left it, taken back to what it mapped.
// The mapping first mixes a colour brighter than kDesaturateAbove toward its luma (BT.2020's
// weights, the source's matrix the frames state), then scales it by the curve of its brightest
// component; each step is undone in turn. Nothing comes back brighter than the edit's peak.
constexpr float kDesaturateAbove = 2.0f;
constexpr float kLuma[3] = {0.2627f, 0.6780f, 0.0593f};

void undoToneMapping(AVFrame& frame) {
    static const Mobius curve;
    const float peak = float(kHdrEditPeakNits / kHdrReferenceWhiteNits);
    const float top = curve.forward(peak);
    for (int y = 0; y < frame.height; ++y) {
        // gbrp: green, blue, red
        float* g = reinterpret_cast<float*>(frame.data[0] + size_t(y) * frame.linesize[0]);
        float* b = reinterpret_cast<float*>(frame.data[1] + size_t(y) * frame.linesize[1]);
        float* r = reinterpret_cast<float*>(frame.data[2] + size_t(y) * frame.linesize[2]);
        for (int x = 0; x < frame.width; ++x) {
            float rgb[3] = {std::max(0.0f, r[x]), std::max(0.0f, g[x]), std::max(0.0f, b[x])};
            const float brightest = std::max({rgb[0], rgb[1], rgb[2]});
            if (brightest <= kKnee) continue;
            const float light = brightest >= top ? peak : curve.inverse(brightest);
            for (float& v : rgb) v *= light / brightest;
            const float luma = kLuma[0] * rgb[0] + kLuma[1] * rgb[1] + kLuma[2] * rgb[2];
            if (luma > kDesaturateAbove) {
                // mixed = v (1 - o) + luma o with o = (luma - 2) / luma; the luma stays.
                const float keep = kDesaturateAbove / luma;
                for (float& v : rgb) v = std::clamp((v - (luma - kDesaturateAbove)) / keep, 0.0f, peak);
            }
            r[x] = rgb[0];
            g[x] = rgb[1];
            b[x] = rgb[2];
        }
    }
}

FramePtr makeTable(const VideoSourceParams& source) {
    const FramePtr identity = colourLatticePicture();
    if (!identity) return nullptr;
    FramePtr linear = latticeThroughChain(identity, "zscale=tin=bt709:pin=bt709:min=gbr:rin=full:t=linear:p=bt709:m=gbr:r=full:npl=" +
                                                 std::to_string(int(kHdrReferenceWhiteNits)) + ",format=gbrpf32le");
    if (!linear || av_frame_make_writable(linear.get()) < 0) return nullptr;
    undoToneMapping(*linear);
    linear->color_trc = AVCOL_TRC_LINEAR;
    linear->color_primaries = AVCOL_PRI_BT709;
    return latticeThroughChain(linear, std::string("zscale=tin=linear:pin=bt709:min=gbr:rin=full:t=") + hdrTransferName(source.color_trc) +
                                    ":p=" + hdrPrimariesName(source.color_primaries) +
                                    ":m=gbr:r=full:npl=" + std::to_string(int(kHdrReferenceWhiteNits)) + ",format=gbrpf32le");
}

std::string stated(const VideoSourceParams& source) {
    return std::string("setparams=range=") + (fullRange(source) ? "full" : "limited") +
           ":color_primaries=" + hdrPrimariesName(source.color_primaries) + ":color_trc=" + hdrTransferName(source.color_trc) +
           ":colorspace=" + hdrMatrixName(source.color_space);
}

}  // namespace

bool editsInSourceLight(const VideoSourceParams& source, const VideoSettings& settings) {
    return settings.keep_source_colours && showsHdr(source);
}

int sdrEditPixelFormat(int source_pixel_format) {
    switch (sdrPixelFormat(source_pixel_format)) {
    case AV_PIX_FMT_YUV444P: return AV_PIX_FMT_YUV444P16LE;
    case AV_PIX_FMT_YUV422P: return AV_PIX_FMT_YUV422P16LE;
    default: return AV_PIX_FMT_YUV420P16LE;
    }
}

std::string hdrTableInputFilter() { return "scale=in_color_matrix=bt709:in_range=limited,format=gbrpf32le"; }

std::string hdrTableOutputFilter(const VideoSourceParams& source) {
    const char* format = av_get_pix_fmt_name(static_cast<AVPixelFormat>(source.pixel_format));
    if (!format) throw GraphError("unknown pixel format");
    const bool bt709 = source.color_space == AVCOL_SPC_BT709;
    return std::string("scale=out_color_matrix=") + (bt709 ? "bt709" : "bt2020") + ":out_range=" +
           (fullRange(source) ? "full" : "limited") + ",format=" + format + "," + stated(source);
}

FramePtr hdrFromSdrTablePicture(const VideoSourceParams& source) {
    static std::mutex mutex;
    static std::map<std::tuple<int, int>, FramePtr> tables;
    std::lock_guard lock(mutex);
    FramePtr& table = tables[std::make_tuple(source.color_trc, source.color_primaries)];
    if (!table) table = makeTable(source);
    if (!table) return nullptr;
    FramePtr copy = makeFrame();
    if (!copy || av_frame_ref(copy.get(), table.get()) < 0) return nullptr;
    return copy;
}

std::string hdrMarkFilter(const VideoSourceParams& source, int layer_pixel_format, int layer_width, int layer_height) {
    return std::string("zscale=tin=bt709:pin=bt709:min=gbr:rin=full:t=") + hdrTransferName(source.color_trc) +
           ":p=" + hdrPrimariesName(source.color_primaries) + ":m=" + hdrMatrixName(source.color_space) +
           ":r=" + (fullRange(source) ? "full" : "limited") + ":npl=" + std::to_string(int(kHdrReferenceWhiteNits)) +
           "," + formatAfterZscale(layer_width, layer_height, layer_pixel_format) + "," + stated(source);
}

}  // namespace kestrel::engine
