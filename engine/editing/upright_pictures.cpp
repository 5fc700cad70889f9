/*
 * Sends decoded pictures through a filter graph built on the first one that needs it and rebuilt
 * when the size or pixel format changes. put hands a picture straight to take when it needs no
 * work; otherwise it pushes a reference stamped in microseconds and pulls out whatever is ready.
 * When deinterlacing, finish has to follow the last put, or pictures still held in the graph are
 * not handed over.
 */
#include "engine/editing/upright_pictures.h"

#include "engine/core/graph/sdr_from_hdr.h"

namespace kestrel::editing {

UprightPictures::UprightPictures(const engine::SourceShape& shape, PictureWork work, bool even_size)
    : shape_(shape), stored_shape_(work.stored_shape), stated_fields_(work.stated_fields), colours_(work.stated_colours),
      settings_(work.stored_shape ? engine::VideoSettings{} : engine::uprightSettings(shape)) {
    settings_.even_size = even_size;
    settings_.keep_source_colours = work.keeps_colours;
    settings_.deinterlace = work.deinterlace;
    settings_.picture_a_field = work.deinterlace && work.picture_a_field;
    engine::PictureGeometry geometry;
    if (engine::computeGeometry(shape.coded_width, shape.coded_height, settings_, &geometry, shape.sample_aspect)) {
        width_ = geometry.output_width;
        height_ = geometry.output_height;
    }
}

bool UprightPictures::passesThrough() const {
    // Deinterlacing and mapping to SDR change the pixels even where the size stays the same, so
    // the size test alone is not enough.
    if (settings_.deinterlace || engine::mapsToSdr(colours_, settings_)) return false;
    return (stored_shape_ || shape_.isUpright()) && width_ == shape_.coded_width && height_ == shape_.coded_height;
}

bool UprightPictures::rebuild(const AVFrame* frame) {
    engine::VideoSourceParams params = colours_;
    params.width = frame->width;
    params.height = frame->height;
    params.pixel_format = frame->format;
    // Matches the microsecond pts that put stamps on each picture.
    params.time_base = AVRational{1, 1000000};
    // The pixel shape is the source's, whatever a decoder left on the frame.
    params.sample_aspect = shape_.sample_aspect;
    graph_ = engine::FilterGraph::buildVideo(params, settings_);
    if (!graph_) return false;
    graph_w_ = frame->width, graph_h_ = frame->height, graph_format_ = frame->format;
    return true;
}

bool UprightPictures::pullAll(const Take& take) {
    for (;;) {
        av_frame_unref(turned_.get());
        int rc = graph_->pull(turned_.get());
        // EAGAIN means the graph wants another picture, EOF that it is drained; neither is a
        // failure.
        if (rc == AVERROR(EAGAIN) || rc == AVERROR_EOF) return true;
        if (rc < 0) return false;
        // A deinterlacer counts in half the frames' time base.
        const int64_t time_us = av_rescale_q(turned_->pts, graph_->outputTimeBase(), AVRational{1, 1000000});
        // With an output time base of 1/2000000, a pts of 80000 reaches take as 40000.
        if (!take(turned_.get(), time_us)) return false;
    }
}

bool UprightPictures::put(const AVFrame* frame, int64_t time_us, const Take& take) {
    if (passesThrough()) return take(frame, time_us);
    if (!graph_ || graph_w_ != frame->width || graph_h_ != frame->height || graph_format_ != frame->format)
        if (!rebuild(frame)) return false;
    av_frame_unref(input_.get());
    // The new reference shares the pixels but has its own properties, so the caller's frame keeps
    // its time and field marks.
    if (av_frame_ref(input_.get(), frame) < 0) return false;
    input_->pts = time_us;
    input_->sample_aspect_ratio = shape_.sample_aspect;
    // A frame the decoder marked as interlaced keeps its own field order.
    if (settings_.deinterlace && !input_->interlaced_frame &&
        (stated_fields_ == AV_FIELD_TT || stated_fields_ == AV_FIELD_BB || stated_fields_ == AV_FIELD_TB ||
         stated_fields_ == AV_FIELD_BT)) {
        input_->interlaced_frame = 1;
        input_->top_field_first = stated_fields_ == AV_FIELD_TT || stated_fields_ == AV_FIELD_TB;
    }
    if (graph_->push(input_.get()) < 0) return false;
    return pullAll(take);
}

bool UprightPictures::finish(const Take& take) {
    // Graphs that hold no picture back are kept for the next run of frames.
    if (!settings_.deinterlace || !graph_) return true;
    // A null frame ends the stream and releases the held pictures; the graph takes no more after
    // that, so it is dropped even on failure.
    const bool pushed = graph_->push(nullptr) >= 0;
    const bool pulled = pushed && pullAll(take);
    graph_.reset();
    return pulled;
}

}  // namespace kestrel::editing
