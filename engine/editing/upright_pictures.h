#pragma once
// Makes decoded pictures what a player shows of their source (source_shape.h): scaled to square
// pixels, mirrored and turned, so what is written stands as the preview shows it (no rotation
// tag is written). Pictures already upright pass through.
#include "engine/core/graph/filter_graph.h"
#include "engine/core/input/source_shape.h"

#include <functional>
#include <memory>

namespace kestrel::editing {

class UprightPictures {
public:
    // even_size: the written size is rounded down to even (4:2:0 encoders).
    explicit UprightPictures(const engine::SourceShape& shape, bool even_size = false);

    // Size of the written picture (square pixels).
    int width() const { return width_; }
    int height() const { return height_; }
    // Hands every upright picture made from frame (whose time is time_us) to take; false when
    // the picture cannot be turned or take refuses it.
    bool put(const AVFrame* frame, int64_t time_us, const std::function<bool(const AVFrame*)>& take);

private:
    bool rebuild(const AVFrame* frame);
    bool passesThrough() const;

    engine::SourceShape shape_;
    engine::VideoSettings settings_;
    int width_ = 0, height_ = 0;
    std::unique_ptr<engine::FilterGraph> graph_;
    int graph_w_ = 0, graph_h_ = 0, graph_format_ = -1;
    engine::FramePtr input_ = engine::makeFrame();
    engine::FramePtr turned_ = engine::makeFrame();
};

}  // namespace kestrel::editing
