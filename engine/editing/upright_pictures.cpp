#include "engine/editing/upright_pictures.h"

namespace kestrel::editing {

UprightPictures::UprightPictures(const engine::SourceShape& shape, bool even_size)
    : shape_(shape), settings_(engine::uprightSettings(shape)) {
    settings_.even_size = even_size;
    engine::PictureGeometry geometry;
    if (engine::computeGeometry(shape.coded_width, shape.coded_height, settings_, &geometry, shape.sample_aspect)) {
        width_ = geometry.output_width;
        height_ = geometry.output_height;
    }
}

bool UprightPictures::passesThrough() const {
    return shape_.isUpright() && width_ == shape_.coded_width && height_ == shape_.coded_height;
}

bool UprightPictures::rebuild(const AVFrame* frame) {
    engine::VideoSourceParams params;
    params.width = frame->width;
    params.height = frame->height;
    params.pixel_format = frame->format;
    params.time_base = AVRational{1, 1000000};
    // The pixel shape is the source's, whatever a decoder left on the frame.
    params.sample_aspect = shape_.sample_aspect;
    graph_ = engine::FilterGraph::buildVideo(params, settings_);
    if (!graph_) return false;
    graph_w_ = frame->width, graph_h_ = frame->height, graph_format_ = frame->format;
    return true;
}

bool UprightPictures::put(const AVFrame* frame, int64_t time_us, const std::function<bool(const AVFrame*)>& take) {
    if (passesThrough()) return take(frame);
    if (!graph_ || graph_w_ != frame->width || graph_h_ != frame->height || graph_format_ != frame->format)
        if (!rebuild(frame)) return false;
    av_frame_unref(input_.get());
    if (av_frame_ref(input_.get(), frame) < 0) return false;
    input_->pts = time_us;
    input_->sample_aspect_ratio = shape_.sample_aspect;
    if (graph_->push(input_.get()) < 0) return false;
    for (;;) {
        av_frame_unref(turned_.get());
        int rc = graph_->pull(turned_.get());
        if (rc == AVERROR(EAGAIN)) return true;
        if (rc < 0) return false;
        if (!take(turned_.get())) return false;
    }
}

}  // namespace kestrel::editing
