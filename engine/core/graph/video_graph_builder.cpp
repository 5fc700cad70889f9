#include "engine/core/graph/filter_graph.h"
#include "engine/core/subtitle/font_family.h"
#include "engine/core/subtitle/single_font_folder.h"
#include "engine/core/graph/graph_assembler.h"
#include "engine/core/graph/hdr_from_sdr.h"
#include "engine/core/graph/matrix_change.h"
#include "engine/core/graph/sdr_from_hdr.h"
#include "engine/core/graph/sdr_table.h"
#include "engine/core/timing/range_edges.h"
#include "engine/core/input/media_input.h"
#include "engine/core/input/source_shape.h"
#include "engine/core/output/output_coding.h"
#include "engine/core/subtitle/subtitle_charset.h"
#include "engine/core/graph/text_overlay_picture.h"
#include "engine/core/output/output_coding.h"
#include "engine/core/timing/video_layer_time.h"

extern "C" {
#include <libavfilter/buffersrc.h>
#include <libavutil/pixdesc.h>
}
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <new>
#include <utility>
#include <vector>

namespace kestrel::engine {

bool computeGeometry(int source_width, int source_height, const VideoSettings& settings, PictureGeometry* out,
                     AVRational sample_aspect) {
    if (settings.square_pixels) {
        source_width = squarePixelWidth(source_width, sample_aspect);
        sample_aspect = AVRational{1, 1};
    }
    int angle = normalizedAngle(settings.rotation_deg);
    bool swap = angle == 90 || angle == 270;
    out->turned_width = swap ? source_height : source_width;
    out->turned_height = swap ? source_width : source_height;
    const CropMargins& c = settings.crop;
    if (c.left < 0 || c.top < 0 || c.right < 0 || c.bottom < 0) return false;
    int cropped_w = out->turned_width - c.left - c.right;
    int cropped_h = out->turned_height - c.top - c.bottom;
    if (cropped_w <= 0 || cropped_h <= 0) return false;
    out->output_width = settings.out_width > 0 ? settings.out_width : cropped_w;
    out->output_height = settings.out_height > 0 ? settings.out_height : cropped_h;
    if (settings.even_size) {
        out->output_width = std::max(2, out->output_width & ~1);
        out->output_height = std::max(2, out->output_height & ~1);
    }
    out->picture_width = out->output_width;
    out->picture_height = out->output_height;
    out->picture_x = out->picture_y = 0;
    if (settings.fit_in_box && settings.out_width > 0 && settings.out_height > 0) {
        // The shape the viewer sees: pixels of another shape turn with the picture.
        double pixel = sample_aspect.num > 0 && sample_aspect.den > 0 ? av_q2d(sample_aspect) : 1.0;
        if (swap) pixel = 1.0 / pixel;
        const double shown_w = cropped_w * pixel, shown_h = cropped_h;
        const double scale = std::min(out->output_width / shown_w, out->output_height / shown_h);
        int w = std::min(out->output_width, static_cast<int>(std::lround(shown_w * scale)));
        int h = std::min(out->output_height, static_cast<int>(std::lround(shown_h * scale)));
        // A bar of a pixel or two is rounding, not a shape: the picture takes the whole box.
        if (out->output_width - w <= 2) w = out->output_width;
        if (out->output_height - h <= 2) h = out->output_height;
        if (settings.even_size) {
            w = std::max(2, w & ~1);
            h = std::max(2, h & ~1);
        }
        out->picture_width = std::max(1, w);
        out->picture_height = std::max(1, h);
        out->picture_x = (out->output_width - out->picture_width) / 2;
        out->picture_y = (out->output_height - out->picture_height) / 2;
        if (settings.even_size) {
            out->picture_x &= ~1;
            out->picture_y &= ~1;
        }
    }
    return true;
}

namespace {

std::string ratio(AVRational r) { return std::to_string(r.num) + "/" + std::to_string(r.den); }

// Where the settings' coordinates (watermark frame) land in the output picture.
struct CoordinateMap {
    double scale_x = 1, scale_y = 1;      // watermark frame -> turned picture
    double crop_x = 0, crop_y = 0;        // in turned pixels
    double out_x = 1, out_y = 1;          // cropped turned picture -> output

    double x(double wx) const { return (wx * scale_x - crop_x) * out_x; }
    double y(double wy) const { return (wy * scale_y - crop_y) * out_y; }
};

// Blending happens in the main picture's own format family, so frames are never converted to
// RGB and back for a watermark; only the layer is converted, once for a still one.
struct OverlayFormat {
    const char* overlay_option;        // the overlay filter's `format`
    AVPixelFormat layer = AV_PIX_FMT_NONE;  // YUV with alpha the layer is converted to; NONE: left to the graph
};

OverlayFormat overlayFormatFor(int pixel_format) {
    const AVPixFmtDescriptor* d = av_pix_fmt_desc_get(static_cast<AVPixelFormat>(pixel_format));
    if (!d) return {"auto"};
    if (d->flags & AV_PIX_FMT_FLAG_RGB) return {(d->flags & AV_PIX_FMT_FLAG_PLANAR) ? "gbrp" : "rgb"};
    if (d->nb_components < 3 || (d->flags & (AV_PIX_FMT_FLAG_HWACCEL | AV_PIX_FMT_FLAG_PAL))) return {"auto"};
    const int depth = d->comp[0].depth;
    const int w = d->log2_chroma_w, h = d->log2_chroma_h;
    if (depth == 8) {
        if (w == 1 && h == 1) return {"yuv420", AV_PIX_FMT_YUVA420P};
        if (w == 1 && h == 0) return {"yuv422", AV_PIX_FMT_YUVA422P};
        if (w == 0 && h == 0) return {"yuv444", AV_PIX_FMT_YUVA444P};
    } else if (depth == 10) {
        if (w == 1 && h == 1) return {"yuv420p10", AV_PIX_FMT_YUVA420P10};
        if (w == 1 && h == 0) return {"yuv422p10", AV_PIX_FMT_YUVA422P10};
    }
    return {"auto"};
}

}  // namespace

class VideoGraphBuilder {
public:
    VideoGraphBuilder(FilterGraph& graph, const VideoSourceParams& source, const VideoSettings& settings)
        : graph_(graph), asm_(graph.graph_.get()), source_(source), settings_(settings),
          shown_(shownSource(source, settings)) {}

    void build() {
        if (exactRgbOutput()) {
            // Packed RGB from YUV takes libswscale's table path unless chroma is interpolated at
            // full width; that path is off by a few levels, so a near-black channel of a flat
            // colour comes out black (a picture or GIF then differs from what the source holds).
            av_freep(&graph_.graph_->scale_sws_opts);
            graph_.graph_->scale_sws_opts = av_strdup((std::string("flags=") + kExactRgbScaleFlags).c_str());
            if (!graph_.graph_->scale_sws_opts) throw GraphError("out of memory");
        }
        if (!computeGeometry(source_.width, source_.height, settings_, &geometry_, source_.sample_aspect))
            throw GraphError("the crop leaves no picture");
        makeCoordinateMap();
        overlay_format_ = overlayFormatFor(shown_.pixel_format);
        AVFilterContext* cur = addSource();
        if (settings_.cut_end_us > 0) {
            // The pictures that start before the range's end (range_edges.h), with the slack for
            // times a container rounded. The pictures before its start are left out as they come
            // (FilterGraph::push): the range may start inside the showing of the one before it.
            cur = asm_.chain(cur, "trim", {{"end", number((settings_.cut_end_us - kRangeEdgeSlackUs) / 1e6)}});
        }
        if (settings_.deinterlace) cur = asm_.chainText(cur, deinterlaceFilter(settings_.picture_a_field, settings_.marked_field_order));
        // Everything after works on the picture as SDR shows it: effects, colour and the marks
        // drawn over it are then the same as on any SDR source.
        if (mapsToSdr(source_, settings_)) cur = addSdr(cur);
        else cur = addSourceMatrix(cur);
        cur = addSquarePixels(cur);
        cur = addRotation(cur);
        if (settings_.hflip) cur = asm_.chain(cur, "hflip");
        if (settings_.vflip) cur = asm_.chain(cur, "vflip");
        cur = addCropAndScale(cur);
        // An HDR picture kept as HDR takes its colour edits as the preview shows them, on its
        // SDR picture, and goes back into its own light after them.
        const bool edited_in_sdr = editsInSourceLight(source_, settings_) && editsColours();
        if (edited_in_sdr) cur = asm_.chainText(cur, sdrFromHdrFilter(atPictureSize(), sdrEditPixelFormat(source_.pixel_format)));
        cur = addColour(cur);
        for (const std::string& effect : settings_.effect_chains)
            if (!effect.empty()) cur = asm_.chainText(cur, effect);
        if (edited_in_sdr) cur = addBackToSourceLight(cur);
        AVFilterContext* before_marks = cur;
        for (const Watermark& mark : settings_.watermarks) cur = addWatermark(cur, mark);
        if (cur != before_marks) cur = addEndAfterOverlay(cur);
        for (const SubtitleStyle& subtitle : settings_.subtitles) cur = addSubtitle(cur, subtitle);
        cur = addBoxPadding(cur);
        cur = addStoredShape(cur);
        cur = addTiming(cur);
        if (settings_.output_pixel_format >= 0) {
            const char* name = av_get_pix_fmt_name(static_cast<AVPixelFormat>(settings_.output_pixel_format));
            if (!name) throw GraphError("unknown pixel format");
            cur = addOutputMatrix(cur);
            cur = addPlanarRgbStep(cur);
            cur = asm_.chain(cur, "format", {{"pix_fmts", name}});
        }
        graph_.sink_ = asm_.chain(cur, "buffersink");
        asm_.configure();
        for (auto& [ctx, frame] : still_pictures_) {
            if (av_buffersrc_add_frame_flags(ctx, frame.get(), 0) < 0 || av_buffersrc_add_frame_flags(ctx, nullptr, 0) < 0)
                throw GraphError("cannot hand the text picture to the graph");
        }
    }

private:
    void makeCoordinateMap() {
        const PictureGeometry& g = geometry_;
        int wf_w = settings_.watermark_frame_width > 0 ? settings_.watermark_frame_width : g.turned_width;
        int wf_h = settings_.watermark_frame_height > 0 ? settings_.watermark_frame_height : g.turned_height;
        map_.scale_x = double(g.turned_width) / wf_w;
        map_.scale_y = double(g.turned_height) / wf_h;
        map_.crop_x = settings_.crop.left;
        map_.crop_y = settings_.crop.top;
        map_.out_x = double(g.picture_width) / (g.turned_width - settings_.crop.left - settings_.crop.right);
        map_.out_y = double(g.picture_height) / (g.turned_height - settings_.crop.top - settings_.crop.bottom);
    }

    AVFilterContext* addSource() {
        const char* format = av_get_pix_fmt_name(static_cast<AVPixelFormat>(source_.pixel_format));
        if (!format || source_.width <= 0 || source_.height <= 0) throw GraphError("bad video source parameters");
        FilterOptions options = {{"video_size", std::to_string(source_.width) + "x" + std::to_string(source_.height)},
                                 {"pix_fmt", format},
                                 {"time_base", ratio(source_.time_base)}};
        if (source_.sample_aspect.num > 0 && source_.sample_aspect.den > 0)
            options.push_back({"pixel_aspect", ratio(source_.sample_aspect)});
        if (source_.frame_rate.num > 0 && source_.frame_rate.den > 0)
            options.push_back({"frame_rate", ratio(source_.frame_rate)});
        graph_.source_ = asm_.add("buffer", options);
        return graph_.source_;
    }

    // The frames marked with the matrix the source is read with: a frame that states none would
    // be made RGB (or scaled into another matrix) with libswscale's BT.601 at any size.
    AVFilterContext* addSourceMatrix(AVFilterContext* cur) {
        const int space = source_.color_space;
        const char* name = space >= 0 && space != AVCOL_SPC_UNSPECIFIED && space != AVCOL_SPC_RGB
                               ? av_color_space_name(static_cast<AVColorSpace>(space))
                               : nullptr;
        return name ? asm_.chain(cur, "setparams", {{"colorspace", name}}) : cur;
    }

    AVFilterContext* addSdr(AVFilterContext* cur) {
        FramePtr table = settings_.sdr_by_table ? sdrTablePicture(source_) : nullptr;
        if (!table) return asm_.chainText(cur, sdrFromHdrFilter(source_));
        AVFilterContext* clut = asm_.add("buffer", {{"video_size", std::to_string(table->width) + "x" + std::to_string(table->height)},
                                                    {"pix_fmt", av_get_pix_fmt_name(static_cast<AVPixelFormat>(table->format))},
                                                    {"time_base", "1/1"}});
        still_pictures_.emplace_back(clut, std::move(table));
        AVFilterContext* lookup = asm_.add("haldclut", {{"interp", "tetrahedral"}});
        asm_.link(asm_.chainText(cur, sdrTableInputFilter(source_)), 0, lookup, 0);
        asm_.link(clut, 0, lookup, 1);
        return asm_.chainText(lookup, sdrTableOutputFilter(source_));
    }

    // The source as its pictures are once turned, cropped and scaled.
    VideoSourceParams atPictureSize() const {
        VideoSourceParams params = source_;
        params.width = geometry_.picture_width;
        params.height = geometry_.picture_height;
        return params;
    }

    bool editsColours() const {
        if (settings_.brightness != 0 || settings_.contrast != 0 || settings_.saturation != 0) return true;
        return std::any_of(settings_.effect_chains.begin(), settings_.effect_chains.end(),
                           [](const std::string& chain) { return !chain.empty(); });
    }

    AVFilterContext* addBackToSourceLight(AVFilterContext* cur) {
        FramePtr table = hdrFromSdrTablePicture(source_);
        if (!table) throw GraphError("cannot make the table back to the source's colours");
        AVFilterContext* clut = asm_.add("buffer", {{"video_size", std::to_string(table->width) + "x" + std::to_string(table->height)},
                                                    {"pix_fmt", av_get_pix_fmt_name(static_cast<AVPixelFormat>(table->format))},
                                                    {"time_base", "1/1"}});
        still_pictures_.emplace_back(clut, std::move(table));
        AVFilterContext* lookup = asm_.add("haldclut", {{"interp", "tetrahedral"}});
        asm_.link(asm_.chainText(cur, hdrTableInputFilter()), 0, lookup, 0);
        asm_.link(clut, 0, lookup, 1);
        return asm_.chainText(lookup, hdrTableOutputFilter(source_));
    }

    AVFilterContext* addSquarePixels(AVFilterContext* cur) {
        const AVRational sar = source_.sample_aspect;
        if (!settings_.square_pixels || sar.num <= 0 || sar.den <= 0 || sar.num == sar.den) return cur;
        cur = chainResize(cur, {{"w", std::to_string(squarePixelWidth(source_.width, sar))},
                                        {"h", std::to_string(source_.height)}});
        return asm_.chain(cur, "setsar", {{"sar", "1"}});
    }

    // Rows keep their place (only the width changes with the pixel shape), so the fields of an
    // interlaced picture stay apart.
    AVFilterContext* addStoredShape(AVFilterContext* cur) {
        if (settings_.stored_width <= 0 || settings_.stored_height <= 0) return cur;
        if (geometry_.output_width != settings_.stored_width || geometry_.output_height != settings_.stored_height)
            cur = chainResize(cur, {{"w", std::to_string(settings_.stored_width)}, {"h", std::to_string(settings_.stored_height)}});
        const AVRational sar = settings_.stored_sample_aspect;
        return asm_.chain(cur, "setsar", {{"sar", sar.num > 0 && sar.den > 0 ? ratio(sar) : std::string("1")}});
    }

    AVFilterContext* addRotation(AVFilterContext* cur) {
        int angle = normalizedAngle(settings_.rotation_deg);
        switch (angle) {
        case 0: return cur;
        case 90: return asm_.chain(cur, "transpose", {{"dir", "clock"}});
        case 270: return asm_.chain(cur, "transpose", {{"dir", "cclock"}});
        case 180: return asm_.chain(asm_.chain(cur, "hflip"), "vflip");
        default: return asm_.chain(cur, "rotate", {{"angle", number(angle * M_PI / 180.0)}});
        }
    }

    // Crop to the user's rectangle, then to the picture size (scaled, or cropped by one pixel
    // when only an even size is asked).
    AVFilterContext* addCropAndScale(AVFilterContext* cur) {
        const PictureGeometry& g = geometry_;
        const CropMargins& c = settings_.crop;
        int cropped_w = g.turned_width - c.left - c.right;
        int cropped_h = g.turned_height - c.top - c.bottom;
        if (!c.isZero()) {
            cur = asm_.chain(cur, "crop", {{"w", std::to_string(cropped_w)},
                                           {"h", std::to_string(cropped_h)},
                                           {"x", std::to_string(c.left)},
                                           {"y", std::to_string(c.top)},
                                           {"exact", "1"}});
        }
        bool resized = settings_.out_width > 0 || settings_.out_height > 0;
        if (resized) {
            if (g.picture_width != cropped_w || g.picture_height != cropped_h)
                cur = chainResize(cur, {{"w", std::to_string(g.picture_width)}, {"h", std::to_string(g.picture_height)}});
            cur = asm_.chain(cur, "setsar", {{"sar", "1"}});
        } else if (g.output_width != cropped_w || g.output_height != cropped_h) {
            cur = asm_.chain(cur, "crop", {{"w", std::to_string(g.output_width)}, {"h", std::to_string(g.output_height)},
                                           {"x", "0"}, {"y", "0"}, {"exact", "1"}});
        }
        return cur;
    }

    AVFilterContext* addColour(AVFilterContext* cur) {
        if (settings_.brightness == 0 && settings_.contrast == 0 && settings_.saturation == 0) return cur;
        double brightness = std::clamp(settings_.brightness, -255, 255) / 255.0;
        double contrast = 1.0 + std::clamp(settings_.contrast, -100, 100) / 100.0;
        double saturation = 1.0 + std::clamp(settings_.saturation, -100, 100) / 100.0;
        return asm_.chain(cur, "eq", {{"brightness", number(brightness)},
                                      {"contrast", number(contrast)},
                                      {"saturation", number(saturation)}});
    }

    AVFilterContext* addWatermark(AVFilterContext* cur, const Watermark& mark) {
        AVFilterContext* layer = nullptr;
        int x = 0, y = 0;
        if (mark.kind == Watermark::Kind::Text) {
            if (!mark.text_picture || mark.text_picture->width <= 0 || mark.text_picture->height <= 0 ||
                mark.text_picture->pixels.size() < size_t(mark.text_picture->width) * mark.text_picture->height * 4)
                return cur;
            PlacedPicture placed;
            try {
                placed = fitTextPicture(*mark.text_picture, textPictureCrop(*mark.text_picture), geometry_.picture_width,
                                        geometry_.picture_height);
            } catch (const std::bad_alloc&) {
                throw GraphError("out of memory");
            }
            if (!placed.frame) return cur;  // nothing of it shows
            const int layer_width = placed.frame->width, layer_height = placed.frame->height;
            layer = asm_.add("buffer", {{"video_size", std::to_string(placed.frame->width) + "x" + std::to_string(placed.frame->height)},
                                        {"pix_fmt", "bgra"},
                                        {"time_base", "1/1000000"}});
            still_pictures_.emplace_back(layer, std::move(placed.frame));
            layer = addLayerConversion(layer, layer_width, layer_height);
            x = placed.x;
            y = placed.y;
        } else {
            if (mark.path.empty()) return cur;
            int left = static_cast<int>(std::lround(map_.x(mark.rect.left)));
            int top = static_cast<int>(std::lround(map_.y(mark.rect.top)));
            int width = static_cast<int>(std::lround(map_.x(mark.rect.right))) - left;
            int height = static_cast<int>(std::lround(map_.y(mark.rect.bottom))) - top;
            if (width <= 0 || height <= 0) return cur;
            // The layer is drawn as a player shows its file: turned, mirrored, square pixels.
            std::string error;
            const std::unique_ptr<MediaInput> file = MediaInput::open(mark.path, &error);
            if (!file || file->bestVideoStream() < 0)
                throw GraphError("cannot read the watermark " + mark.path + (error.empty() ? "" : ": " + error));
            const SourceShape shape = describeSource(*file, file->bestVideoStream());
            FilterOptions movie = {{"filename", mark.path}};
            // Which picture shows when: video_layer_time.h, the rule the editor's overlay follows too.
            const VideoLayerTime time =
                videoLayerTime(*file, mark.start_us, mark.end_us, mark.file_start_us, mark.file_end_us);
            if (mark.kind == Watermark::Kind::Video && time.range_start_us > 0)
                movie.push_back({"seek_point", number(time.range_start_us / 1e6)});
            layer = asm_.add("movie", movie);
            if (mark.kind == Watermark::Kind::Video) {
                // The seek lands on the key frame before the range: the pictures up to it are
                // dropped here. The movie source keeps the file's own times; the range's first
                // picture is laid at the window's start and the others follow in their own time.
                FilterOptions trim;
                const int64_t file_zero_us = file->startTimeUs();
                if (time.range_start_us > 0)
                    trim.push_back({"start", number((file_zero_us + time.range_start_us - kRangeEdgeSlackUs) / 1e6)});
                if (time.range_end_us > 0)
                    trim.push_back({"end", number((file_zero_us + time.range_end_us - kRangeEdgeSlackUs) / 1e6)});
                if (!trim.empty()) layer = asm_.chain(layer, "trim", trim);
                layer = asm_.chain(layer, "setpts", {{"expr", "PTS-STARTPTS+" + number(time.start_us / 1e6) + "/TB"}});
            }
            if (const std::string upright = uprightFilterChain(shape); !upright.empty()) layer = asm_.chainText(layer, upright);
            layer = chainScale(layer, {{"w", std::to_string(width)}, {"h", std::to_string(height)}});
            layer = asm_.chain(layer, "setsar", {{"sar", "1"}});
            layer = asm_.chain(layer, "format", {{"pix_fmts", "rgba"}});
            if (mark.transparency_pct > 0) {
                double opacity = 1.0 - std::clamp(mark.transparency_pct, 0, 100) / 100.0;
                layer = asm_.chain(layer, "colorchannelmixer", {{"aa", number(opacity)}});
            }
            layer = addLayerConversion(layer, width, height);
            x = left;
            y = top;
        }
        // Outside its time window the layer is moved off the picture. The overlay's `enable` is
        // re-read on every frame taken from either input, so a still layer's own time (0) would
        // decide for the first frame of a fresh graph, as after every seek of the preview.
        const std::string shown = timeWindowExpression(mark.start_us, mark.end_us);
        AVFilterContext* overlay = asm_.add("overlay", {{"x", "if(" + shown + "," + std::to_string(x) + ",main_w)"},
                                                        {"y", std::to_string(y)},
                                                        {"format", overlay_format_.overlay_option},
                                                        {"eof_action", mark.kind == Watermark::Kind::Video ? "pass" : "repeat"}});
        asm_.link(cur, 0, overlay, 0);
        asm_.link(layer, 0, overlay, 1);
        return overlay;
    }

    // An overlay ends its output without an end time, and the frame-rate filter, which fills
    // its ticks up to the end, would then leave out the last picture. A copy of that picture one
    // source frame later marks where the end lies; the frame-rate filter stops before it.
    AVFilterContext* addEndAfterOverlay(AVFilterContext* cur) {
        const bool rate_follows = settings_.frame_rate.num > 0 && settings_.frame_rate.den > 0;
        const bool source_rate_known = source_.frame_rate.num > 0 && source_.frame_rate.den > 0;
        if (!rate_follows || !source_rate_known) return cur;
        return asm_.chain(cur, "tpad", {{"stop", "1"}, {"stop_mode", "clone"}});
    }

    // The part of a full-frame text picture that the crop keeps, in the picture's pixels.
    PixelBox textPictureCrop(const BgraPicture& picture) const {
        const CropMargins& c = settings_.crop;
        if (c.isZero()) return {0, 0, picture.width, picture.height};
        const double sx = 1.0 / map_.scale_x, sy = 1.0 / map_.scale_y;
        const int cropped_w = geometry_.turned_width - c.left - c.right;
        const int cropped_h = geometry_.turned_height - c.top - c.bottom;
        return {int(std::lround(c.left * sx)), int(std::lround(c.top * sy)), int(std::lround(cropped_w * sx)),
                int(std::lround(cropped_h * sy))};
    }

    static constexpr const char* kExactRgbScaleFlags = "bicubic+accurate_rnd+full_chroma_int";

    bool exactRgbOutput() const {
        const AVPixFmtDescriptor* d = settings_.output_pixel_format >= 0
                                          ? av_pix_fmt_desc_get(static_cast<AVPixelFormat>(settings_.output_pixel_format))
                                          : nullptr;
        return d && (d->flags & AV_PIX_FMT_FLAG_RGB) && !(d->flags & AV_PIX_FMT_FLAG_PLANAR) &&
               settings_.exact_rgb;
    }

    // Whether the YUV pictures are to be taken into another matrix, the one a player reads the
    // output with (an HD source in an SD file that states none).
    bool changesMatrix() const {
        return settings_.output_matrix >= 0 && !isRgbFormat(settings_.output_pixel_format) &&
               !isRgbFormat(shown_.pixel_format) && !sameMatrix(shown_.color_space, settings_.output_matrix);
    }

    // The matrix change made in the scale that changes the picture's size, from the picture's own
    // detail: made after it, on the smaller picture, an edge between two colours turned their
    // chroma into a line of a third (a yellow row under a cyan one took 16 levels of blue). The
    // frames then state the new matrix, for the conversions after it.
    AVFilterContext* chainMatrixChangingResize(AVFilterContext* from, FilterOptions options) {
        const char* range = shown_.color_range == AVCOL_RANGE_JPEG ? "pc" : "tv";
        options.insert(options.end(), {{"in_color_matrix", scaleMatrixName(shown_.color_space)},
                                       {"out_color_matrix", scaleMatrixName(settings_.output_matrix)},
                                       {"in_range", range},
                                       {"out_range", range},
                                       {"flags", "bicubic+accurate_rnd+full_chroma_int"}});
        AVFilterContext* cur = asm_.chain(from, "scale", options);
        pictures_matrix_ = settings_.output_matrix;
        return asm_.chain(cur, "setparams", {{"colorspace", av_color_space_name(static_cast<AVColorSpace>(pictures_matrix_))}});
    }

    // The finished pictures in the matrix a player reads the output with, where no size change
    // took them there. RGB pictures are made YUV in it (libswscale's own is BT.601).
    AVFilterContext* addOutputMatrix(AVFilterContext* cur) {
        if (settings_.output_matrix < 0 || isRgbFormat(settings_.output_pixel_format)) return cur;
        if (isRgbFormat(shown_.pixel_format)) {
            if (sameMatrix(settings_.output_matrix, AVCOL_SPC_SMPTE170M)) return cur;
            return asm_.chain(cur, "scale", {{"out_color_matrix", scaleMatrixName(settings_.output_matrix)},
                                             {"out_range", settings_.output_range == AVCOL_RANGE_JPEG ? "pc" : "tv"}});
        }
        const bool stored = settings_.stored_width > 0 && settings_.stored_height > 0;
        const int width = stored ? settings_.stored_width : geometry_.output_width;
        const int height = stored ? settings_.stored_height : geometry_.output_height;
        const std::string change = matrixChangeFilter(pictures_matrix_, -1, settings_.output_matrix, settings_.output_range,
                                                      width, height, shown_.pixel_format);
        pictures_matrix_ = settings_.output_matrix;
        return change.empty() ? cur : asm_.chainText(cur, change);
    }

    static bool isRgbFormat(int format) {
        const AVPixFmtDescriptor* d = av_pix_fmt_desc_get(static_cast<AVPixelFormat>(format));
        return d && (d->flags & AV_PIX_FMT_FLAG_RGB);
    }

    // Packed RGB is made from YUV by way of planar RGB, which it is a reordering of: libswscale's
    // own path to packed RGB reads colours from tables that leave them a level or two dark (75 %
    // bars 190 for 191), and its exact packed path costs twice the planar one. A picture kept as
    // RGB, or resized (its chroma is sampled afresh then), takes chroma interpolated at full
    // width; one at its own size that goes back to YUV or to the screen takes each chroma sample
    // as stored, as that path did, and a way back to YUV undoes it. A real-time preview keeps
    // the direct path: the exact one costs some 25 ms a 4K picture, for 1 to 3 levels.
    AVFilterContext* addPlanarRgbStep(AVFilterContext* cur) {
        if (settings_.sdr_by_table) return cur;
        const AVPixFmtDescriptor* d = av_pix_fmt_desc_get(static_cast<AVPixelFormat>(settings_.output_pixel_format));
        if (!d || !(d->flags & AV_PIX_FMT_FLAG_RGB) || (d->flags & (AV_PIX_FMT_FLAG_PLANAR | AV_PIX_FMT_FLAG_PAL)) ||
            d->comp[0].depth != 8)
            return cur;
        if (!exactRgbOutput() && !resized_) cur = asm_.chain(cur, "scale", {{"flags", "neighbor"}});
        return asm_.chain(cur, "format", {{"pix_fmts", (d->flags & AV_PIX_FMT_FLAG_ALPHA) ? "gbrap" : "gbrp"}});
    }

    // A size change of the picture itself (not of a mark laid over it).
    AVFilterContext* chainResize(AVFilterContext* from, FilterOptions options) {
        resized_ = true;
        if (changesMatrix() && sameMatrix(pictures_matrix_, shown_.color_space))
            return chainMatrixChangingResize(from, std::move(options));
        return chainScale(from, std::move(options));
    }

    // A size change that also converts to the output's format, exactly where the output asks it.
    AVFilterContext* chainScale(AVFilterContext* from, FilterOptions options) {
        if (exactRgbOutput()) options.push_back({"flags", kExactRgbScaleFlags});
        return asm_.chain(from, "scale", options);
    }

    // A layer in RGB with alpha goes to the main picture's YUV with alpha, with the source's
    // matrix and range so that its colours land where they would on an RGB blend.
    AVFilterContext* addLayerConversion(AVFilterContext* layer, int width, int height) {
        if (overlay_format_.layer == AV_PIX_FMT_NONE) return layer;
        // A mark drawn for SDR goes into an HDR picture at its reference white, not at the code
        // values of SDR's white (the brightest light the format holds).
        if (editsInSourceLight(source_, settings_))
            return asm_.chainText(layer, hdrMarkFilter(source_, overlay_format_.layer, width, height));
        const bool bt709 = pictures_matrix_ == AVCOL_SPC_BT709;
        const bool full_range = shown_.color_range == AVCOL_RANGE_JPEG;
        layer = asm_.chain(layer, "scale", {{"out_color_matrix", bt709 ? "bt709" : "bt601"},
                                            {"out_range", full_range ? "full" : "limited"}});
        return asm_.chain(layer, "format", {{"pix_fmts", av_get_pix_fmt_name(overlay_format_.layer)}});
    }

    AVFilterContext* addSubtitle(AVFilterContext* cur, const SubtitleStyle& style) {
        if (style.path.empty()) return cur;
        FilterOptions options = {{"filename", style.path}};
        std::string charset = subtitleCharacterEncoding(style.path);
        if (!charset.empty()) options.push_back({"charenc", charset});
        std::string force;
        auto append = [&force](const std::string& item) { force += (force.empty() ? "" : ",") + item; };
        if (!style.font_file.empty()) {
            // A folder of the chosen font alone: libass loads every file of the folder it is given.
            options.push_back({"fontsdir", singleFontFolder(style.font_file)});
            std::string family = fontFamilyName(style.font_file);
            if (!family.empty()) append("FontName=" + family);
        }
        std::string ext = std::filesystem::path(style.path).extension().string();
        std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return char(std::tolower(c)); });
        if (ext == ".srt") {
            // Text subtitles are laid out on a 384x288 script canvas spread over the output picture;
            // sizes here are video pixels of the watermark frame.
            double output_rows_per_frame_row = map_.scale_y * map_.out_y;
            double script_scale = 288.0 / geometry_.picture_height;
            if (style.font_size_px > 0)
                append("Fontsize=" + std::to_string(std::lround(style.font_size_px * output_rows_per_frame_row * script_scale)));
            append(std::string("Shadow=") + (style.shadow ? "1" : "0"));
            if (style.has_colour) {
                uint32_t c = style.colour_rgb0;
                char colour[32];
                std::snprintf(colour, sizeof colour, "&H00%02X%02X%02X", (c >> 8) & 0xFF, (c >> 16) & 0xFF, (c >> 24) & 0xFF);
                append(std::string("PrimaryColour=") + colour);
                append(std::string("BackColour=") + colour);
            }
            if (style.position_px >= 0) {
                // The caption's top sits position_px below the top. libass takes a forced Alignment
                // in its own VALIGN_* | HALIGN_* coding, not the numpad one of ass style lines.
                constexpr int kLibassTopCentre = 4 | 2;
                append("Alignment=" + std::to_string(kLibassTopCentre));
                append("MarginV=" + std::to_string(std::lround(std::max(0.0, map_.y(style.position_px)) * script_scale)));
            }
        }
        if (!force.empty()) options.push_back({"force_style", force});
        if (editsInSourceLight(source_, settings_) && overlay_format_.layer != AV_PIX_FMT_NONE) return addCaptionLayer(cur, options);
        return asm_.chain(cur, "subtitles", options);
    }

    // The captions drawn on a clear picture of the frame's size and times, then laid over the
    // frame as a mark.
    AVFilterContext* addCaptionLayer(AVFilterContext* cur, FilterOptions subtitle_options) {
        AVFilterContext* split = asm_.add("split", {{"outputs", "2"}});
        asm_.link(cur, 0, split, 0);
        AVFilterContext* clear = asm_.add("format", {{"pix_fmts", "rgba"}});
        asm_.link(split, 1, clear, 0);
        AVFilterContext* layer = asm_.chain(clear, "colorchannelmixer", {{"rr", "0"}, {"gg", "0"}, {"bb", "0"}, {"aa", "0"}});
        subtitle_options.push_back({"alpha", "1"});
        layer = addLayerConversion(asm_.chain(layer, "subtitles", subtitle_options), geometry_.picture_width,
                                   geometry_.picture_height);
        AVFilterContext* overlay = asm_.add("overlay", {{"format", overlay_format_.overlay_option}, {"eof_action", "pass"}});
        asm_.link(split, 0, overlay, 0);
        asm_.link(layer, 0, overlay, 1);
        return overlay;
    }

    // The picture fitted into a box of another shape: the rest of the box is black.
    AVFilterContext* addBoxPadding(AVFilterContext* cur) {
        const PictureGeometry& g = geometry_;
        if (g.picture_width == g.output_width && g.picture_height == g.output_height) return cur;
        return asm_.chain(cur, "pad", {{"w", std::to_string(g.output_width)},
                                       {"h", std::to_string(g.output_height)},
                                       {"x", std::to_string(g.picture_x)},
                                       {"y", std::to_string(g.picture_y)},
                                       {"color", "black"}});
    }

    AVFilterContext* addTiming(AVFilterContext* cur) {
        double speed = settings_.speed > 0 ? settings_.speed : 1.0;
        if (settings_.cut_start_us != 0 || speed != 1.0) {
            std::string expr = "(PTS-" + number(settings_.cut_start_us / 1e6) + "/TB)/" + number(speed);
            cur = asm_.chain(cur, "setpts", {{"expr", expr}});
        }
        if (rateFollows()) cur = asm_.chain(cur, "fps", {{"fps", ratio(settings_.frame_rate)}});
        return cur;
    }

    bool rateFollows() const { return settings_.frame_rate.num > 0 && settings_.frame_rate.den > 0; }

    FilterGraph& graph_;
    GraphAssembler asm_;
    const VideoSourceParams& source_;
    const VideoSettings& settings_;
    const VideoSourceParams shown_;   // the source as the steps after the SDR mapping see it
    PictureGeometry geometry_;
    bool resized_ = false;  // the picture itself changes size (chainResize)
    int pictures_matrix_ = shown_.color_space;  // the matrix the YUV pictures are in at this step
    CoordinateMap map_;
    OverlayFormat overlay_format_{"auto"};
    std::vector<std::pair<AVFilterContext*, FramePtr>> still_pictures_;
};

std::unique_ptr<FilterGraph> FilterGraph::buildVideo(const VideoSourceParams& source, const VideoSettings& settings,
                                                     std::string* error) {
    std::unique_ptr<FilterGraph> graph(new FilterGraph());
    graph->graph_.reset(avfilter_graph_alloc());
    if (!graph->graph_) return nullptr;
    try {
        VideoGraphBuilder(*graph, source, settings).build();
        graph->setInputClock(source.time_base, source.frame_rate, settings.cut_end_us);
        graph->startRangeAt(settings.cut_start_us);
        if (settings.frame_rate.num > 0 && settings.frame_rate.den > 0) graph->followRate();
    } catch (const GraphError& e) {
        if (error) *error = e.what();
        return nullptr;
    }
    return graph;
}

}  // namespace kestrel::engine
