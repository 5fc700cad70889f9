#include "engine/core/graph/whole_picture_reader.h"

#include "engine/core/input/source_coding.h"
#include "engine/core/output/output_coding.h"

namespace kestrel::engine {

WholePictureReader::WholePictureReader(std::unique_ptr<FrameReader> reader, bool deinterlace, bool picture_a_field)
    : reader_(std::move(reader)), deinterlace_(deinterlace), picture_a_field_(deinterlace && picture_a_field) {}

bool WholePictureReader::madeWhole(const MediaInput& input, int stream_index) {
    // The ask of a path whose lines do not reach an encoder where they were.
    return decideOutputCoding(describePictureCoding(input, stream_index), CodingAsk{}).deinterlace;
}

bool WholePictureReader::seekUs(int64_t time_us) {
    if (deinterlace_) {
        graph_.reset();
        draining_ = ended_ = false;
        av_frame_unref(waiting_.get());
    }
    return reader_->seekUs(time_us);
}

bool WholePictureReader::fitsGraph(const AVFrame* frame) const {
    return frame->width == graph_w_ && frame->height == graph_h_ && frame->format == graph_format_;
}

bool WholePictureReader::build(const AVFrame* frame) {
    // The frames keep their own times in the stream's time base, so frameTimeUs reads them as
    // it reads the reader's.
    VideoSourceParams params = VideoSourceParams::fromDecoder(reader_->decoder().context(), reader_->stream()->time_base,
                                                              reader_->shownSampleAspect());
    params.width = frame->width;
    params.height = frame->height;
    params.pixel_format = frame->format;
    VideoSettings settings;
    settings.deinterlace = true;
    // Frames that carry no fields of their own take the order the stream states.
    const AVCodecParameters* par = reader_->stream()->codecpar;
    if (!framesCarryFields(par->codec_id) && par->field_order != AV_FIELD_UNKNOWN && par->field_order != AV_FIELD_PROGRESSIVE)
        settings.marked_field_order = par->field_order == AV_FIELD_TT || par->field_order == AV_FIELD_TB ? AV_FIELD_TT : AV_FIELD_BB;
    settings.picture_a_field = picture_a_field_;
    // Only the fields are made whole here: the graph the pictures go through next shows them
    // (an HDR one as SDR, once).
    settings.keep_source_colours = true;
    graph_ = FilterGraph::buildVideo(params, settings);
    if (!graph_) return false;
    graph_w_ = frame->width;
    graph_h_ = frame->height;
    graph_format_ = frame->format;
    draining_ = false;
    return true;
}

int WholePictureReader::next(AVFrame* frame) {
    if (!deinterlace_) return reader_->next(frame);
    for (;;) {
        if (graph_) {
            // The deinterlacer gives a frame's picture once it has the frame after it.
            const int rc = graph_->pull(frame);
            if (rc == 0) {
                // The deinterlacer counts time in half the input's steps: back on the stream's.
                if (frame->pts != AV_NOPTS_VALUE)
                    frame->pts = av_rescale_q(frame->pts, graph_->outputTimeBase(), reader_->stream()->time_base);
                return 1;
            }
            if (rc == AVERROR_EOF) graph_.reset();
            else if (rc != AVERROR(EAGAIN) || draining_) return rc == AVERROR(EAGAIN) ? AVERROR_BUG : rc;
        }
        if (!waiting_->buf[0]) {
            if (ended_) return 0;
            const int rc = reader_->next(waiting_.get());
            if (rc < 0) return rc;
            if (rc == 0) {
                ended_ = true;
                if (graph_) {
                    draining_ = true;
                    if (graph_->push(nullptr) < 0) return AVERROR_BUG;
                }
                continue;
            }
        }
        if (graph_ && !fitsGraph(waiting_.get())) {
            // A frame of another size or format: the pictures of the old graph come first.
            draining_ = true;
            if (graph_->push(nullptr) < 0) return AVERROR_BUG;
            continue;
        }
        if (!graph_ && !build(waiting_.get())) return AVERROR(EINVAL);
        const int rc = graph_->push(waiting_.get());
        av_frame_unref(waiting_.get());
        if (rc < 0) return rc;
    }
}

}  // namespace kestrel::engine
