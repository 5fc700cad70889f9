#include "engine/core/graph/colour_lattice.h"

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
        float* g = reinterpret_cast<float*>(frame->data[0] + size_t(y) * frame->linesize[0]);
        float* b = reinterpret_cast<float*>(frame->data[1] + size_t(y) * frame->linesize[1]);
        float* r = reinterpret_cast<float*>(frame->data[2] + size_t(y) * frame->linesize[2]);
        for (int x = 0; x < kLatticeSide; ++x) {
            const int i = y * kLatticeSide + x;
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

}  // namespace kestrel::engine
