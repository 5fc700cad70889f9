#pragma once
// Decoded pictures of a stream made whole before any picture work: an interlaced source's frames
// go in their order through the graph builder's deinterlacer (one picture a frame, each at its
// frame's time), so that a scaled, turned, composed or still picture shows one moment, not two
// fields woven. A picture of a progressive source comes straight from the reader.
#include "engine/core/graph/filter_graph.h"
#include "engine/core/input/frame_reader.h"

#include <cstdint>
#include <memory>

namespace kestrel::engine {

class WholePictureReader {
public:
    // deinterlace: what decideOutputCoding (output_coding.h) says of the path's pictures;
    // picture_a_field: made whole one picture a field (each at its field's moment) instead.
    WholePictureReader(std::unique_ptr<FrameReader> reader, bool deinterlace, bool picture_a_field = false);

    // Whether a path that scales, composes or stills the stream's pictures makes them whole:
    // decideOutputCoding over the stream's own description (no packets read).
    static bool madeWhole(const MediaInput& input, int stream_index);

    bool deinterlaces() const { return deinterlace_; }
    // As FrameReader's: the picture shown at time_us comes next. The deinterlacer starts afresh,
    // so that picture is made from its own fields and the one after it.
    bool seekUs(int64_t time_us);
    // 1 with a picture (at its frame's time), 0 at the end of the stream, negative on an error.
    int next(AVFrame* frame);
    int64_t frameTimeUs(const AVFrame* frame) const { return reader_->frameTimeUs(frame); }

    FrameReader& reader() { return *reader_; }

private:
    bool build(const AVFrame* frame);
    bool fitsGraph(const AVFrame* frame) const;

    std::unique_ptr<FrameReader> reader_;
    bool deinterlace_ = false;
    bool picture_a_field_ = false;
    std::unique_ptr<FilterGraph> graph_;
    int graph_w_ = 0, graph_h_ = 0, graph_format_ = -1;
    bool draining_ = false;   // the graph was told its input ended; it gives what it holds
    bool ended_ = false;      // the reader has no more frames
    FramePtr waiting_ = makeFrame();  // read, not yet handed to the graph
};

}  // namespace kestrel::engine
