/*
 * Composes one moment of a plan into a canvas, either in YUV 4:2:0 by plain copying or in BGRA by
 * blending. A render first finds the visible layers with their renderers and places, then settles
 * the canvas format for all of them at once, since the format goes into the shape each renderer is
 * asked for. The pictures are decoded side by side and laid bottom first. Renderers and face
 * trackers stay in maps keyed by media id from one call to the next until prune drops them, and
 * the failure flags, once set, stay set for the compositor's life.
 */
#include "engine/editing/compositor.h"

#include "engine/core/timing/frame_rate.h"
#include "engine/editing/lookup_filter.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace kestrel::editing {

namespace {

// Four zeros mean that no rectangle was set. A rectangle without area elsewhere, such as 0.2 on
// all four sides, is not empty here and makes placeLayer return false.
bool isEmpty(const SLIDE_RECT& r) { return r.left == 0 && r.top == 0 && r.right == 0 && r.bottom == 0; }

// Sides are fractions of the picture or canvas, held to 0..1, with NaN and infinities turned into
// 0. Their order is not mended: a left beyond the right passes through, and placeLayer refuses it
// by its width.
SLIDE_RECT wholeWhenEmpty(SLIDE_RECT r) {
    if (isEmpty(r)) return SLIDE_RECT{0, 0, 1, 1};
    auto clamp01 = [](float v) { return std::clamp(std::isfinite(v) ? v : 0.0f, 0.0f, 1.0f); };
    return SLIDE_RECT{clamp01(r.left), clamp01(r.top), clamp01(r.right), clamp01(r.bottom)};
}

// Straight-alpha "over" of a BGRA picture onto the opaque canvas.
void blend(const uint8_t* pixels, int stride, int width, int height, int x0, int y0, Canvas* canvas) {
    for (int y = 0; y < height; ++y) {
        int cy = y0 + y;
        if (cy < 0 || cy >= canvas->height) continue;
        const uint8_t* src = pixels + static_cast<size_t>(y) * stride;
        uint8_t* dst = canvas->bgra.data() + static_cast<size_t>(cy) * canvas->width * 4;
        // Most pictures are opaque: their visible part of the row is copied as it is.
        const int first = std::max(0, -x0), end = std::min(width, canvas->width - x0);
        // The visible columns are [first, end). With x0 = -3, a width of 10 and a canvas 5 wide,
        // first is 3 and end is 8, so source columns 3 to 7 land on canvas columns 0 to 4.
        if (first >= end) continue;
        bool opaque = true;
        // Only the visible part of the row decides, and the scan stops at the first pixel that is
        // not fully opaque.
        for (int x = first; x < end && opaque; ++x) opaque = src[x * 4 + 3] == 255;
        if (opaque) {
            std::memcpy(dst + static_cast<size_t>(x0 + first) * 4, src + static_cast<size_t>(first) * 4,
                        static_cast<size_t>(end - first) * 4);
            continue;
        }
        for (int x = 0; x < width; ++x) {
            int cx = x0 + x;
            if (cx < 0 || cx >= canvas->width) continue;
            const uint8_t* s = src + x * 4;
            uint8_t* d = dst + cx * 4;
            unsigned a = s[3];
            if (a == 255) {
                d[0] = s[0], d[1] = s[1], d[2] = s[2], d[3] = 255;
            } else if (a != 0) {
                // Straight alpha over a canvas that may itself be translucent.
                const unsigned below = d[3] * (255 - a) / 255, out = a + below;
                // Alpha 128 over an opaque pixel gives below = 127 and out = 255, so 200 over 100
                // becomes (25600 + 12700 + 127) / 255 = 150. Over a fully transparent pixel below
                // is 0 and the source colour comes through unchanged. A zero alpha never gets
                // here, so out is at least 1 and the division is defined.
                for (int k = 0; k < 3; ++k) d[k] = static_cast<uint8_t>((s[k] * a + d[k] * below + out / 2) / out);
                d[3] = static_cast<uint8_t>(out);
            }
        }
    }
}

// An opaque YUV 4:2:0 picture copied into the canvas's planes; the caller checked that it lies
// inside on even coordinates.
void copyYuv(const AVFrame* picture, int x0, int y0, Canvas* canvas) {
    uint8_t* planes[3];
    int strides[3];
    canvas->yuvPlanes(planes, strides);
    for (int p = 0; p < 3; ++p) {
        // The U and V planes have half the width and height, so sizes and offsets are halved for
        // them. This is exact only for even numbers, which is why evenInside must have held.
        const int shift = p == 0 ? 0 : 1;
        const int w = picture->width >> shift, h = picture->height >> shift;
        for (int y = 0; y < h; ++y)
            std::memcpy(planes[p] + static_cast<size_t>((y0 >> shift) + y) * strides[p] + (x0 >> shift),
                        picture->data[p] + static_cast<size_t>(y) * picture->linesize[p], static_cast<size_t>(w));
    }
}

// In luma pixels; fillBlackAround halves the values for the U and V planes.
struct PlaneRect {
    int x, y, width, height;
};

// Black in limited range (as the BGRA canvas's black converts to), painted only where no
// picture is laid: a split screen whose cells fill the frame is never painted twice.
void fillBlackAround(const std::vector<PlaneRect>& laid, Canvas* canvas) {
    uint8_t* planes[3];
    int strides[3];
    canvas->yuvPlanes(planes, strides);
    std::vector<std::pair<int, int>> spans;  // [begin, end) of the row covered by pictures
    for (int p = 0; p < 3; ++p) {
        const int shift = p == 0 ? 0 : 1;
        const int width = canvas->width >> shift, height = canvas->height >> shift;
        const uint8_t black = p == 0 ? 16 : 128;
        for (int y = 0; y < height; ++y) {
            spans.clear();
            for (const PlaneRect& r : laid)
                if (y >= r.y >> shift && y < (r.y + r.height) >> shift)
                    spans.emplace_back(r.x >> shift, (r.x + r.width) >> shift);
            // Sorted by their left ends, the spans can be swept once from left to right.
            std::sort(spans.begin(), spans.end());
            uint8_t* row = planes[p] + static_cast<size_t>(y) * strides[p];
            int x = 0;
            for (const auto& [begin, end] : spans) {
                if (begin > x) std::memset(row + x, black, static_cast<size_t>(begin - x));
                // The maximum keeps a span lying inside an earlier one from moving x back. In a
                // row of 10 with spans [0,6), [2,4) and [8,10), x stays at 6 after the second,
                // only columns 6 and 7 are painted, and nothing is left for the tail.
                x = std::max(x, end);
            }
            if (x < width) std::memset(row + x, black, static_cast<size_t>(width - x));
        }
    }
}

// Whether a rectangle has a picture's shape but for the rounding of its sides to whole (or to
// even) pixels: the picture brought to the rectangle's width is within a pixel of its height, or
// the other way round. Fitted, such a picture would be shrunk on its other side as well, blurring
// every column, between black edges a pixel wide; it fills the rectangle instead, stretched by
// under a pixel.
bool sameShapeWithinAPixel(int picture_width, int picture_height, int width, int height) {
    // The tiny excess lets a difference of exactly one pixel pass despite floating-point error. A
    // 1920x1080 picture in an 853x480 rectangle would be 479.81 high at that width, so it fills
    // it; a 640x480 one would be 639.75 high there, or 640 wide at full height, so it is fitted.
    constexpr double kPixel = 1.0 + 1e-9;
    const double height_at_width = double(width) * picture_height / picture_width;
    const double width_at_height = double(height) * picture_width / picture_height;
    return std::abs(height_at_width - height) <= kPixel || std::abs(width_at_height - width) <= kPixel;
}

// The precondition of copyYuv: with even position and size, each edge of the picture falls between
// whole chroma samples, and nothing is written outside the planes.
bool evenInside(const LayerPlacement& place, int canvas_width, int canvas_height) {
    const LayerShape& s = place.shape;
    return place.x >= 0 && place.y >= 0 && place.x % 2 == 0 && place.y % 2 == 0 && s.out_width % 2 == 0 &&
           s.out_height % 2 == 0 && place.x + s.out_width <= canvas_width && place.y + s.out_height <= canvas_height;
}

}  // namespace

// The planes lie back to back: a 4x2 canvas has 8 bytes of Y, then U at offset 8 and V at offset
// 10. The buffer must already have its size, and the pointers go stale when yuv is resized.
void Canvas::yuvPlanes(uint8_t* data[3], int linesize[3]) {
    const size_t luma = static_cast<size_t>(width) * height;
    data[0] = yuv.data();
    data[1] = data[0] + luma;
    data[2] = data[1] + luma / 4;
    linesize[0] = width;
    linesize[1] = linesize[2] = width / 2;
}

void mirrorBeforeTurn(int turn_deg, bool* hflip, bool* vflip) {
    // A quarter turn carries the left-right axis to the top-bottom one.
    const int angle = engine::normalizedAngle(turn_deg);
    // The flip is toggled, not set, so that a mirrored file and a layer flip on the same axis
    // cancel out.
    if (angle == 90 || angle == 270) *vflip = !*vflip;
    else *hflip = !*hflip;
}

// The picture is turned first, then clipped, then fitted into the show rectangle, so clip
// fractions refer to the picture as it is seen upright. On false, out may be partly filled and
// must not be used.
bool placeLayer(const LayerPlan& layer, int source_width, int source_height, int file_rotation_deg, bool file_mirrored,
                int canvas_width, int canvas_height, LayerPlacement* out) {
    if (source_width <= 0 || source_height <= 0 || canvas_width <= 0 || canvas_height <= 0) return false;
    LayerShape& shape = out->shape;
    shape.rotation_deg = engine::normalizedAngle(file_rotation_deg + layer.rotate_deg);
    shape.hflip = layer.flip == 1 || layer.flip == 3;
    shape.vflip = layer.flip == 2 || layer.flip == 3;
    if (file_mirrored) mirrorBeforeTurn(shape.rotation_deg, &shape.hflip, &shape.vflip);
    bool swap = shape.rotation_deg == 90 || shape.rotation_deg == 270;
    // Size after the turn: a 1920x1080 source turned by 90 degrees is clipped as 1080x1920.
    int tw = swap ? source_height : source_width;
    int th = swap ? source_width : source_height;

    SLIDE_RECT clip = wholeWhenEmpty(layer.clip);
    // Each edge is rounded, not the width, so neighbouring clips meet without a gap or an overlap:
    // halves of a 1919 wide picture are 0 to 960 and 960 to 1919.
    int cl = static_cast<int>(std::lround(clip.left * tw)), cr = static_cast<int>(std::lround(clip.right * tw));
    int ct = static_cast<int>(std::lround(clip.top * th)), cb = static_cast<int>(std::lround(clip.bottom * th));
    if (cr - cl <= 0 || cb - ct <= 0) return false;
    shape.crop = engine::CropMargins{cl, ct, tw - cr, th - cb};

    SLIDE_RECT show = wholeWhenEmpty(layer.show);
    // Edges are rounded one by one here too, so that cells of a split screen share them: thirds of
    // a 1000 wide canvas meet at 333 and 667.
    int x0 = static_cast<int>(std::lround(show.left * canvas_width));
    int x1 = static_cast<int>(std::lround(show.right * canvas_width));
    int y0 = static_cast<int>(std::lround(show.top * canvas_height));
    int y1 = static_cast<int>(std::lround(show.bottom * canvas_height));
    int w = x1 - x0, h = y1 - y0;
    if (w <= 0 || h <= 0) return false;
    // Modes 0 and 1 both keep the aspect; with any other value the picture is stretched over the
    // whole rectangle.
    if ((layer.display_mode == 0 || layer.display_mode == 1) && !sameShapeWithinAPixel(cr - cl, cb - ct, w, h)) {
        // Fit the clipped picture inside the show rectangle, aspect kept, centred.
        double aspect = double(cr - cl) / double(cb - ct);
        // Full width is tried first. In a 600x600 rectangle a 1600x800 picture becomes 600x300,
        // moved down by 150; a 400x800 one would be 1200 high, so it is held to 600 and becomes
        // 300 wide, moved right by 150.
        int fw = w, fh = static_cast<int>(std::lround(w / aspect));
        if (fh > h) {
            fh = h;
            fw = static_cast<int>(std::lround(h * aspect));
        }
        // A very long, thin picture can round to a side of 0, which is no size to scale to.
        fw = std::max(1, fw), fh = std::max(1, fh);
        x0 += (w - fw) / 2;
        y0 += (h - fh) / 2;
        w = fw, h = fh;
    }
    out->x = x0;
    out->y = y0;
    shape.out_width = w;
    shape.out_height = h;
    if (!layer.lookup_path.empty()) shape.lookup_chain = lookupFilterChain(layer.lookup_path);
    return true;
}

LayerRenderer* Compositor::rendererFor(const LayerPlan& layer, AVRational shown_rate) {
    auto it = renderers_.find(layer.media_id);
    // The path is compared as well, so a media id that now names another file gets a new renderer.
    // A failed open is stored as a null renderer and is not tried again on each frame. The shown
    // rate takes effect only when a file is opened.
    if (it == renderers_.end() || it->second.path != layer.path) {
        Entry entry{layer.path, LayerRenderer::open(layer.path, nullptr, engine::DecoderThreads::PerCore, shown_rate)};
        entry.picture_unreadable = !entry.renderer && LayerRenderer::holdsUnreadablePicture(layer.path);
        it = renderers_.insert_or_assign(layer.media_id, std::move(entry)).first;
    }
    return it->second.renderer.get();
}

void Compositor::render(const CompositionPlan& plan, int64_t t_us, Canvas* canvas, bool allow_yuv) {
    canvas->width = plan.width;
    canvas->height = plan.height;
    const size_t pixels = static_cast<size_t>(plan.width) * plan.height;
    // Lives for one call only: path points into the plan, and renderer is owned by renderers_.
    struct Visible {
        LayerRenderer* renderer;
        const std::string* path;
        LayerPlacement place;
        int64_t source_us;
        uint64_t media_id;
        BeautySettings beauty;
        const AVFrame* picture = nullptr;
    };
    std::vector<Visible> visible;
    const AVRational shown_rate = engine::frameRateFromDouble(plan.fps);
    for (const LayerPlan& layer : plan.layers) {
        if (!layer.visibleAt(t_us)) continue;
        LayerRenderer* renderer = rendererFor(layer, shown_rate);
        // A file that failed to open without holding an unreadable picture is left out silently
        // and does not count as a failure.
        if (!renderer) {
            // A picture that cannot be read would be left black: the export fails instead.
            if (renderers_[layer.media_id].picture_unreadable) noteUnreadable(layer.path);
            continue;
        }
        LayerPlacement place;
        if (!placeLayer(layer, renderer->width(), renderer->height(), renderer->fileRotationDeg(),
                        renderer->fileMirrored(), plan.width, plan.height, &place))
            continue;
        place.shape.sdr_by_table = canvas->for_preview;
        visible.push_back(Visible{renderer, &layer.path, place, layer.sourceTimeUs(t_us), layer.media_id, layer.beauty});
    }
    // Opaque pictures on even positions only replace what is under them, so they can be laid
    // in the encoder's YUV as they are; anything to blend or retouch is drawn in BGRA.
    canvas->is_yuv = allow_yuv && plan.width % 2 == 0 && plan.height % 2 == 0 &&
                     std::all_of(visible.begin(), visible.end(), [&](const Visible& v) {
                         // One layer that fails this test sends the whole canvas to BGRA. With no
                         // visible layer the test holds, and the moment becomes a black YUV
                         // picture.
                         return v.renderer->opaque() && !v.beauty.any() && evenInside(v.place, plan.width, plan.height) &&
                                (canvas->yuv_matrix == AVCOL_SPC_UNSPECIFIED || v.renderer->matrix() == canvas->yuv_matrix);
                     });
    if (canvas->is_yuv) {
        // One and a half bytes a pixel: a full Y plane and two quarter-size planes.
        canvas->yuv.resize(pixels + pixels / 2);
        for (Visible& v : visible) v.place.shape.pixel_format = AV_PIX_FMT_YUV420P;
    } else {
        canvas->bgra.resize(pixels * 4);
        for (Visible& v : visible) v.place.shape.exact_rgb = canvas->exact_rgb;
        // The background is transparent only if the output keeps alpha and some visible layer is
        // translucent; otherwise it is opaque black.
        const bool translucent = canvas->keep_alpha && std::any_of(visible.begin(), visible.end(), [](const Visible& v) {
                                     return !v.renderer->opaque();
                                 });
        const uint8_t background[4] = {0, 0, 0, uint8_t(translucent ? 0 : 255)};
        uint32_t fill = 0;
        // Copying the four bytes into a word keeps the order B, G, R, A in memory on any machine.
        // The fill is needed on every call because a reused canvas still holds its last picture.
        std::memcpy(&fill, background, 4);
        uint32_t* words = reinterpret_cast<uint32_t*>(canvas->bgra.data());
        std::fill(words, words + pixels, fill);
    }
    // Every layer has a renderer of its own (one per media), so a split screen decodes and scales
    // its pictures side by side; they are laid onto the canvas in stacking order afterwards.
    layer_workers_.runEach(visible.size(), [&visible](size_t i) {
        visible[i].picture = visible[i].renderer->pictureAt(visible[i].source_us, visible[i].place.shape);
    });
    // The same test decides what counts as laid and what is copied, so a picture that is missing
    // or of another format or size leaves black in its place, not old canvas content.
    auto laidAsIs = [](const AVFrame* p, const LayerShape& shape) {
        return p && p->format == AV_PIX_FMT_YUV420P && p->width == shape.out_width && p->height == shape.out_height;
    };
    if (canvas->is_yuv) {
        std::vector<PlaneRect> laid;
        for (const Visible& v : visible)
            if (laidAsIs(v.picture, v.place.shape))
                laid.push_back(PlaneRect{v.place.x, v.place.y, v.place.shape.out_width, v.place.shape.out_height});
        fillBlackAround(laid, canvas);
    }
    for (size_t i = 0; i < visible.size(); ++i) {
        const AVFrame* p = visible[i].picture;
        // Asked before the check for a picture, so that a file cut short is noticed even when it
        // gave none this time.
        met_early_end_ = met_early_end_ || visible[i].renderer->metEarlyEnd();
        if (!p) {
            // A renderer that has decoded something before is not reported; its layer is merely
            // absent at this moment.
            if (!visible[i].renderer->decodedAny()) noteUnreadable(*visible[i].path);
            continue;
        }
        if (canvas->is_yuv) {
            if (laidAsIs(p, visible[i].place.shape)) copyYuv(p, visible[i].place.x, visible[i].place.y, canvas);
        } else if (visible[i].beauty.any()) {
            // The retouching works on a copy, so the renderer's own frame, which may be shown
            // again, stays as decoded.
            std::vector<uint8_t>& copy = retouched(visible[i].media_id, p, visible[i].source_us, visible[i].beauty);
            blend(copy.data(), p->width * 4, p->width, p->height, visible[i].place.x, visible[i].place.y, canvas);
        } else {
            blend(p->data[0], p->linesize[0], p->width, p->height, visible[i].place.x, visible[i].place.y, canvas);
        }
    }
}

// The result belongs to the media's entry and is overwritten by the next call for the same media,
// so it must be blended before then.
std::vector<uint8_t>& Compositor::retouched(uint64_t media_id, const AVFrame* picture, int64_t source_us,
                                            const BeautySettings& beauty) {
    std::unique_ptr<Retouch>& entry = retouch_[media_id];
    if (!entry) entry = std::make_unique<Retouch>(face_detection_);
    const int w = picture->width, h = picture->height;
    entry->bgra.resize(static_cast<size_t>(w) * h * 4);
    // Copied row by row because the frame's rows may be padded, while the copy is packed at w * 4
    // bytes, the stride given to the tracker and to applyBeauty.
    for (int y = 0; y < h; ++y)
        std::memcpy(entry->bgra.data() + static_cast<size_t>(y) * w * 4, picture->data[0] + static_cast<size_t>(y) * picture->linesize[0],
                    static_cast<size_t>(w) * 4);
    // The tracker gets the time in the source, not on the output time line.
    std::vector<FaceShape> faces = entry->tracker.track(entry->bgra.data(), w, h, w * 4, source_us);
    applyBeauty(entry->bgra.data(), w, h, w * 4, faces, beauty);
    return entry->bgra;
}

void Compositor::noteUnreadable(const std::string& path) {
    // Only the first path is kept, so the failure message names the file that failed first.
    if (!showed_unreadable_) unreadable_path_ = path;
    showed_unreadable_ = true;
}

// Matches by media id alone; a changed path under the same id is left to rendererFor.
void Compositor::prune(const CompositionPlan& plan) {
    for (auto it = renderers_.begin(); it != renderers_.end();) {
        bool used = std::any_of(plan.layers.begin(), plan.layers.end(),
                                [&](const LayerPlan& l) { return l.media_id == it->first; });
        // erase returns the next entry, which keeps the loop valid while entries are removed.
        it = used ? std::next(it) : renderers_.erase(it);
    }
    for (auto it = retouch_.begin(); it != retouch_.end();) {
        // The tracker and its copy also go when the media stays but its beauty settings are off;
        // turning them on again starts a new tracker.
        bool used = std::any_of(plan.layers.begin(), plan.layers.end(),
                                [&](const LayerPlan& l) { return l.media_id == it->first && l.beauty.any(); });
        it = used ? std::next(it) : retouch_.erase(it);
    }
}

}  // namespace kestrel::editing
