#include "engine/player/frame_renderer.h"

#include <cstring>

#include "engine/core/subtitle/subtitle_check.h"
#include "engine/core/graph/effect_chains.h"
#include "engine/core/input/media_input.h"

namespace kestrel::player {

namespace {

engine::PixelRect rectOf(int32_t left, int32_t top, int32_t right, int32_t bottom) {
    return {left, top, right, bottom};
}

std::string fixedText(const char* field, size_t size) { return std::string(field, strnlen(field, size)); }

// A text watermark drawn by the window's callback into a transparent picture of the frame size.
std::shared_ptr<const engine::BgraPicture> drawText(const TextWatermarkRecord& record, PreviewDrawTextCallback draw,
                                                    int width, int height) {
    auto picture = std::make_shared<engine::BgraPicture>();
    picture->width = width;
    picture->height = height;
    picture->pixels.assign(size_t(width) * size_t(height) * 4, 0);
    DrawTextParam param;
    std::memcpy(&param, &record, sizeof param);
    draw(width, height, picture->pixels.data(), param);
    return picture;
}

}  // namespace

engine::VideoSettings toVideoSettings(const PreviewSettings& preview, const engine::SourceShape& shape,
                                      const engine::VideoSourceParams& source) {
    engine::VideoSettings v;
    v.sdr_by_table = true;  // an HDR source played in real time
    v.square_pixels = true;
    v.rotation_deg = engine::normalizedAngle(shape.rotation_deg + preview.rotate_deg);
    v.hflip = preview.hflip;
    v.vflip = preview.vflip;
    // A picture stored mirrored is mirrored back before its turn: after the turn that is a
    // mirror across the axis the turn moved there.
    if (shape.mirrored) {
        bool& axis = (v.rotation_deg == 90 || v.rotation_deg == 270) ? v.vflip : v.hflip;
        axis = !axis;
    }
    v.brightness = preview.brightness;
    v.contrast = preview.contrast;
    v.saturation = preview.saturation;
    for (int id : preview.effects) {
        std::string chain = engine::imageEffectChain(id);
        if (!chain.empty()) v.effect_chains.push_back(std::move(chain));
    }

    for (const VideoWatermarkRecord& r : preview.video_watermarks) {
        engine::Watermark w;
        w.kind = engine::Watermark::Kind::Video;
        w.path = fixedText(r.path, sizeof r.path);
        w.rect = rectOf(r.left, r.top, r.right, r.bottom);
        w.transparency_pct = r.transparency;
        w.start_us = r.start_us;
        w.end_us = r.end_us;
        w.file_start_us = r.file_start_us;
        w.file_end_us = r.file_end_us;
        if (!w.path.empty()) v.watermarks.push_back(std::move(w));
    }
    for (const ImageWatermarkRecord& r : preview.image_watermarks) {
        engine::Watermark w;
        w.kind = engine::Watermark::Kind::Picture;
        w.path = fixedText(r.path, sizeof r.path);
        w.rect = rectOf(r.left, r.top, r.right, r.bottom);
        w.transparency_pct = r.transparency;
        w.start_us = r.start_us;
        w.end_us = r.end_us;
        if (!w.path.empty()) v.watermarks.push_back(std::move(w));
    }
    if (preview.draw_text && !preview.text_watermarks.empty()) {
        engine::PictureGeometry geometry;
        if (engine::computeGeometry(source.width, source.height, v, &geometry, source.sample_aspect)) {
            for (const TextWatermarkRecord& r : preview.text_watermarks) {
                engine::Watermark w;
                w.kind = engine::Watermark::Kind::Text;
                w.start_us = r.start_us;
                w.end_us = r.end_us;
                w.text_picture = drawText(r, preview.draw_text, geometry.turned_width, geometry.turned_height);
                v.watermarks.push_back(std::move(w));
            }
        }
    }
    if (preview.has_subtitle) {
        const SubtitleRecord& r = preview.subtitle;
        engine::SubtitleStyle s;
        s.path = fixedText(r.path, sizeof r.path);
        s.font_file = fixedText(r.font_path, sizeof r.font_path);
        s.font_size_px = r.font_size;
        s.shadow = r.shadow != 0;
        s.colour_rgb0 = r.colour;
        s.has_colour = true;
        s.position_px = r.position;
        // A file the export would refuse is not drawn in the preview either.
        if (!s.path.empty() && engine::checkSubtitleFile(s.path).ok()) v.subtitles.push_back(std::move(s));
    }
    v.output_pixel_format = AV_PIX_FMT_BGRA;
    return v;
}

std::optional<Picture> FrameRenderer::render(const AVFrame* frame, const PreviewSettings& settings, uint64_t version) {
    // Frames reach the renderer out of order after seeks and refreshes, so every picture goes
    // through a graph of its own time: rebuilt when the settings changed, the last one ended or
    // time went back. A graph's time only runs forward: a video watermark's file plays along in
    // it, and a frame pushed after later ones would be laid under the later watermark picture.
    // A graph that works frame by frame has no time of its own and is kept: building one (its
    // scalers above all, and with subtitles the fonts) costs more than decoding a frame, and every
    // seek went back in time.
    const bool wentBack = frame->pts <= graph_last_pts_ && !(graph_ && graph_->holdsNoPastFrames());
    if (!graph_ || version != graph_version_ || wentBack) {
        std::string error;
        graph_ = engine::FilterGraph::buildVideo(
            source_, toVideoSettings(settings, shape_, source_), &error);
        graph_version_ = version;
        if (!graph_) return std::nullopt;
    }
    graph_last_pts_ = frame->pts;
    if (av_frame_ref(in_.get(), frame) < 0) return std::nullopt;
    if (graph_->push(in_.get()) < 0) {
        graph_.reset();
        return std::nullopt;
    }
    av_frame_unref(in_.get());
    int rc = graph_->pull(out_.get());
    if (rc == AVERROR(EAGAIN)) {
        // The graph holds the frame back (it waits for more input): drain it, and build a fresh
        // one for the next frame.
        graph_->push(nullptr);
        rc = graph_->pull(out_.get());
        graph_.reset();
    }
    if (rc < 0) return std::nullopt;
    // Copied out so the graph's buffer goes back to it at once: its pool then never grows while
    // playing, and the picture's buffer outlives a graph made again.
    const AVFrame* f = out_.get();
    std::optional<Picture> picture;
    if (f->format == AV_PIX_FMT_BGRA && f->width > 0 && f->height > 0) picture = pictures_.copyOf(f);
    av_frame_unref(out_.get());
    return picture;
}

}  // namespace kestrel::player
