#pragma once
// Makes decoded pictures what a player shows of their source (source_shape.h): scaled to square
// pixels, mirrored and turned, so what is written stands as the preview shows it (no rotation
// tag is written). Pictures already upright pass through. An output coded as its source keeps
// the stored size and pixel shape instead; interlaced pictures whose fields the output cannot
// keep are made whole first (output_coding.h), one picture a frame or one a field.
#include "engine/core/graph/filter_graph.h"
#include "engine/core/input/source_shape.h"

#include <functional>
#include <memory>

namespace kestrel::editing {

// What is done to the pictures besides turning them upright.
struct PictureWork {
    bool stored_shape = false;  // written at the stored size and pixel shape (coded as the source)
    bool deinterlace = false;   // interlaced frames made whole, one picture per frame
    bool picture_a_field = false;  // with deinterlace: one picture a field, each at its field's moment
    // The field order the file states for its pictures (source_coding.h): a decoder that marks
    // none (HEVC's, where only the container states the fields) leaves the deinterlacer to take
    // them as whole; they are marked with it.
    AVFieldOrder stated_fields = AV_FIELD_UNKNOWN;
    // The colours the file states (sdr_from_hdr.h takeStreamColours): an HDR source's pictures
    // are shown as BT.709 SDR, unless its colours are kept (coded as the source).
    engine::VideoSourceParams stated_colours;
    bool keeps_colours = false;
};

class UprightPictures {
public:
    // Takes a picture and when it is shown (µs); false stops.
    using Take = std::function<bool(const AVFrame* picture, int64_t time_us)>;

    // even_size: the written size is rounded down to even (4:2:0 encoders).
    explicit UprightPictures(const engine::SourceShape& shape, PictureWork work = {}, bool even_size = false);

    // Size of the written picture (square pixels, or the stored size and pixel shape).
    int width() const { return width_; }
    int height() const { return height_; }
    // Hands every upright picture made from frame (whose time is time_us) to take; false when
    // the picture cannot be turned or take refuses it. A deinterlaced picture comes out one
    // frame later: it is made with the frame after it.
    bool put(const AVFrame* frame, int64_t time_us, const Take& take);
    // Hands over the pictures still held for the frames after them (deinterlacing), as at the
    // end of the frames; the next put starts afresh.
    bool finish(const Take& take);
    // Whether pictures are made with the frames beside them: a run of frames cut out of a longer
    // one is then best put with one frame on either side.
    bool usesNeighbours() const { return settings_.deinterlace; }

private:
    bool rebuild(const AVFrame* frame);
    bool passesThrough() const;
    bool pullAll(const Take& take);

    engine::SourceShape shape_;
    bool stored_shape_ = false;
    AVFieldOrder stated_fields_ = AV_FIELD_UNKNOWN;
    engine::VideoSourceParams colours_;
    engine::VideoSettings settings_;
    int width_ = 0, height_ = 0;
    std::unique_ptr<engine::FilterGraph> graph_;
    int graph_w_ = 0, graph_h_ = 0, graph_format_ = -1;
    engine::FramePtr input_ = engine::makeFrame();
    engine::FramePtr turned_ = engine::makeFrame();
};

}  // namespace kestrel::editing
