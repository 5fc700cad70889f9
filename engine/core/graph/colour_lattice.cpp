/*
 * Makes a picture that holds the colours of a regular lattice and sends it through a filter chain,
 * so that the output pixels show what the chain does to each colour. The positions keep their
 * meaning only with a chain that treats each pixel by itself and keeps the picture's size.
 */
#include "engine/core/graph/colour_lattice.h"

#include "engine/core/graph/graph_assembler.h"

extern "C" {
#include <libavfilter/buffersink.h>
#include <libavfilter/buffersrc.h>
}

namespace kestrel::engine {

FramePtr colourLatticePicture() {
    FramePtr frame = makeFrame();
    if (!frame) return nullptr;
    frame->format = AV_PIX_FMT_GBRPF32LE;
    frame->width = kLatticeSide;
    frame->height = kLatticeSide;
    // zimg reads its rows 64 bytes at a time: a row less aligned crashes it.
    if (av_frame_get_buffer(frame.get(), 64) < 0) return nullptr;
    constexpr int steps = kLatticeSteps;
    for (int y = 0; y < kLatticeSide; ++y) {
        // The planes of this format lie in the order G, B, R. linesize counts bytes and may
        // include padding, so the row is found in bytes before the cast to float.
        float* g = reinterpret_cast<float*>(frame->data[0] + size_t(y) * frame->linesize[0]);
        float* b = reinterpret_cast<float*>(frame->data[1] + size_t(y) * frame->linesize[1]);
        float* r = reinterpret_cast<float*>(frame->data[2] + size_t(y) * frame->linesize[2]);
        for (int x = 0; x < kLatticeSide; ++x) {
            const int i = y * kLatticeSide + x;
            // x = 70 and y = 1 give i = 582: red step 6, green step 9, blue step 0. Dividing by 63
            // makes the last step exactly 1.
            r[x] = float(i % steps) / (steps - 1);
            g[x] = float(i / steps % steps) / (steps - 1);
            b[x] = float(i / (steps * steps)) / (steps - 1);
        }
    }
    frame->pts = 0;
    // Stated as full-range R'G'B', which the first conversion reads.
    frame->color_range = AVCOL_RANGE_JPEG;
    frame->colorspace = AVCOL_SPC_RGB;
    return frame;
}

FramePtr latticeThroughChain(const FramePtr& lattice, const std::string& chain) {
    try {
        FilterGraphPtr graph(avfilter_graph_alloc());
        if (!graph) return nullptr;
        graph->nb_threads = 1;
        GraphAssembler assembler(graph.get());
        const std::string side = std::to_string(kLatticeSide);
        AVFilterContext* in =
            assembler.add("buffer", {{"video_size", side + "x" + side}, {"pix_fmt", "gbrpf32le"}, {"time_base", "1/1"}});
        AVFilterContext* out = assembler.chain(assembler.chainText(in, chain), "buffersink");
        assembler.configure();
        FramePtr frame = makeFrame();
        // Keeping the reference leaves the caller's lattice usable for another chain. The null
        // frame ends the input, so filters that wait for further frames give out what they hold.
        if (!frame || av_buffersrc_add_frame_flags(in, lattice.get(), AV_BUFFERSRC_FLAG_KEEP_REF) < 0 ||
            av_buffersrc_add_frame_flags(in, nullptr, 0) < 0 || av_buffersink_get_frame(out, frame.get()) < 0)
            return nullptr;
        return frame;
    } catch (const GraphError&) {
        return nullptr;
    }
}

}  // namespace kestrel::engine
