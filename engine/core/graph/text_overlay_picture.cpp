/*
 * Turns a premultiplied watermark picture into a small straight-alpha BGRA frame and the place
 * where it goes. The asked box is trimmed to the picture, cropped, scaled if its size differs from
 * the output's, and cut down to what shows. That last box is measured after scaling, because
 * bicubic filtering moves the edges and the position has to be in output pixels. Failed
 * allocations throw std::bad_alloc, while an empty box or a fully transparent picture gives a null
 * frame.
 */
#include "engine/core/graph/text_overlay_picture.h"

#include <algorithm>
#include <new>

namespace kestrel::engine {

namespace {

FramePtr bgraFrame(int width, int height) {
    FramePtr frame = makeFrame();
    if (!frame) throw std::bad_alloc();
    frame->format = AV_PIX_FMT_BGRA;
    frame->width = width;
    frame->height = height;
    // Format and size have to be set first, as the buffer is laid out from them. Rows may be
    // padded, so code here steps by linesize, not by width * 4.
    if (av_frame_get_buffer(frame.get(), 0) < 0) throw std::bad_alloc();
    return frame;
}

// Straight alpha again: the overlay blends straight colour exactly; premultiplied blending in YUV
// would not be.
FramePtr straightAlphaCrop(const BgraPicture& picture, const PixelBox& box) {
    FramePtr frame = bgraFrame(box.width, box.height);
    for (int y = 0; y < box.height; ++y) {
        // The picture's rows are packed without padding, unlike the frame's. The cast to size_t
        // keeps the product from overflowing int.
        const uint8_t* src = picture.pixels.data() + (size_t(box.y + y) * picture.width + box.x) * 4;
        uint8_t* dst = frame->data[0] + size_t(y) * frame->linesize[0];
        for (int x = 0; x < box.width; ++x, src += 4, dst += 4) {
            const int a = src[3];
            // Adding a / 2 rounds to nearest: 64 at alpha 128 gives (16320 + 64) / 128 = 128. A
            // channel above its alpha would pass 255 and is capped; alpha 0 would divide by zero
            // and gives black.
            for (int k = 0; k < 3; ++k) dst[k] = a == 0 ? 0 : uint8_t(std::min(255, (src[k] * 255 + a / 2) / a));
            dst[3] = uint8_t(a);
        }
    }
    return frame;
}

FramePtr scaled(const AVFrame& in, int width, int height) {
    SwsPtr sws(sws_getContext(in.width, in.height, AV_PIX_FMT_BGRA, width, height, AV_PIX_FMT_BGRA, SWS_BICUBIC,
                              nullptr, nullptr, nullptr));
    if (!sws) throw std::bad_alloc();
    FramePtr out = bgraFrame(width, height);
    sws_scale(sws.get(), in.data, in.linesize, 0, in.height, out->data, out->linesize);
    return out;
}

// The smallest box holding every pixel with alpha, its corner moved to even coordinates; empty
// when all is transparent.
PixelBox visibleBox(const AVFrame& frame) {
    int left = frame.width, right = -1, top = frame.height, bottom = -1;
    for (int y = 0; y < frame.height; ++y) {
        const uint8_t* row = frame.data[0] + size_t(y) * frame.linesize[0];
        for (int x = 0; x < frame.width; ++x) {
            if (row[x * 4 + 3] == 0) continue;
            left = std::min(left, x);
            right = std::max(right, x);
            top = std::min(top, y);
            bottom = std::max(bottom, y);
        }
    }
    // right keeps its starting -1 only if no pixel had alpha.
    if (right < 0) return {};
    // Rounding down only widens the box, so no visible pixel is lost: columns 5 to 9 give left 4
    // and width 9 + 1 - 4 = 6. The width itself may be odd.
    left &= ~1;
    top &= ~1;
    return {left, top, right + 1 - left, bottom + 1 - top};
}

}  // namespace

PlacedPicture fitTextPicture(const BgraPicture& picture, const PixelBox& from, int out_width, int out_height) {
    PlacedPicture placed;
    PixelBox box = from;
    box.x = std::clamp(box.x, 0, picture.width);
    box.y = std::clamp(box.y, 0, picture.height);
    // A box rounded past the edge is trimmed so the crop reads inside the picture: x 51 and width
    // 51 in a picture 101 wide leave 50. A box wholly outside ends at zero or less and returns
    // below.
    box.width = std::min(box.width, picture.width - box.x);
    box.height = std::min(box.height, picture.height - box.y);
    if (box.width <= 0 || box.height <= 0 || out_width <= 0 || out_height <= 0) return placed;
    FramePtr fitted = straightAlphaCrop(picture, box);
    if (box.width != out_width || box.height != out_height) fitted = scaled(*fitted, out_width, out_height);
    const PixelBox shown = visibleBox(*fitted);
    if (shown.width <= 0) return placed;
    placed.frame = bgraFrame(shown.width, shown.height);
    // Copied row by row because the two frames' linesizes can differ.
    for (int y = 0; y < shown.height; ++y)
        std::copy_n(fitted->data[0] + size_t(shown.y + y) * fitted->linesize[0] + shown.x * 4, shown.width * 4,
                    placed.frame->data[0] + size_t(y) * placed.frame->linesize[0]);
    placed.frame->pts = 0;
    placed.x = shown.x;
    placed.y = shown.y;
    return placed;
}

}  // namespace kestrel::engine
