#pragma once
// Turns decoded frames into preview pictures through the engine's filter-graph builder, with
// the settings the window gave. The graph is rebuilt only when the settings change.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "engine/core/ff_handles.h"
#include "engine/core/graph/filter_graph.h"
#include "engine/core/render_settings.h"
#include "engine/core/input/source_shape.h"
#include "engine/player/picture.h"
#include "engine/player/picture_pool.h"
#include "engine/player/preview_settings.h"

namespace kestrel::player {

// The engine settings that show what the preview settings ask of a source of that shape: the
// picture a player shows (square pixels, upright), then the user's turns and flips. Text
// watermarks are drawn here through the draw-text callback.
engine::VideoSettings toVideoSettings(const PreviewSettings& preview, const engine::SourceShape& shape,
                                      const engine::VideoSourceParams& source);

class FrameRenderer {
public:
    FrameRenderer(const engine::VideoSourceParams& source, const engine::SourceShape& shape)
        : source_(source), shape_(shape) {}

    // The frame (time on the file time line, in the source time base) with the settings applied.
    std::optional<Picture> render(const AVFrame* frame, const PreviewSettings& settings, uint64_t version);

private:
    engine::VideoSourceParams source_;
    engine::SourceShape shape_;
    std::unique_ptr<engine::FilterGraph> graph_;
    uint64_t graph_version_ = ~uint64_t(0);
    int64_t graph_last_pts_ = INT64_MIN;  // the latest frame the graph was given
    engine::FramePtr in_ = engine::makeFrame();
    engine::FramePtr out_ = engine::makeFrame();
    PicturePool pictures_;
};

}  // namespace kestrel::player
