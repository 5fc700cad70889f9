#include "engine/core/graph/filter_graph.h"

#include "engine/core/input/shown_matrix.h"
#include "engine/core/input/source_coding.h"
#include "engine/core/timing/range_edges.h"

extern "C" {
#include <libavfilter/buffersink.h>
#include <libavfilter/buffersrc.h>
}
#include <algorithm>
#include <iterator>
#include <string_view>

namespace kestrel::engine {

VideoSourceParams VideoSourceParams::fromDecoder(const AVCodecContext* decoder, AVRational time_base, AVRational sample_aspect) {
    VideoSourceParams params;
    params.width = decoder->width;
    params.height = decoder->height;
    params.pixel_format = decoder->pix_fmt;
    params.time_base = time_base;
    params.sample_aspect = sample_aspect;
    params.frame_rate = decoder->framerate;
    params.color_space =
        matrixAsShown(decoder->colorspace, decoder->pix_fmt, decoder->color_trc, decoder->width, decoder->height);
    params.color_range = decoder->color_range;
    params.color_primaries = decoder->color_primaries;
    params.color_trc = decoder->color_trc;
    return params;
}

VideoSourceParams VideoSourceParams::fromColours(const SourceColours& colours) {
    VideoSourceParams source;
    source.pixel_format = colours.pixel_format;
    source.color_space = colours.matrix;
    source.color_range = colours.range;
    source.color_primaries = colours.primaries;
    source.color_trc = colours.transfer;
    return source;
}

AudioSourceParams AudioSourceParams::fromDecoder(const AVCodecContext* decoder, AVRational time_base) {
    AudioSourceParams params;
    params.sample_rate = decoder->sample_rate;
    params.sample_format = decoder->sample_fmt;
    av_channel_layout_copy(&params.layout, &decoder->ch_layout);
    if (params.layout.order == AV_CHANNEL_ORDER_UNSPEC)
        av_channel_layout_default(&params.layout, decoder->ch_layout.nb_channels);
    params.time_base = time_base;
    return params;
}

AudioSourceParams& AudioSourceParams::operator=(const AudioSourceParams& other) {
    if (this == &other) return *this;
    sample_rate = other.sample_rate;
    sample_format = other.sample_format;
    time_base = other.time_base;
    av_channel_layout_uninit(&layout);
    av_channel_layout_copy(&layout, &other.layout);
    return *this;
}

void FilterGraph::setInputClock(AVRational time_base, AVRational frame_rate, int64_t cut_end_us) {
    if (time_base.num <= 0 || time_base.den <= 0) return;
    input_time_base_ = time_base;
    if (frame_rate.num > 0 && frame_rate.den > 0) input_frame_rate_ = frame_rate;
    if (cut_end_us > 0) cut_end_pts_ = av_rescale_q(cut_end_us, AV_TIME_BASE_Q, time_base);
}

// Where the input ends so far: a video frame lasts as long as the gap before it (or one frame
// at the source rate), a sound frame as its samples. Packet durations are not used: callers
// may put frames on another time line without them.
void FilterGraph::noteInputEnd(const AVFrame* frame) {
    if (frame->pts == AV_NOPTS_VALUE || input_time_base_.num <= 0) return;
    int64_t length = 0;
    if (frame->nb_samples > 0 && frame->sample_rate > 0)
        length = av_rescale_q(frame->nb_samples, AVRational{1, frame->sample_rate}, input_time_base_);
    else if (last_pts_ != AV_NOPTS_VALUE && frame->pts > last_pts_)
        length = frame->pts - last_pts_;
    else if (input_frame_rate_.num > 0)
        length = av_rescale_q(1, av_inv_q(input_frame_rate_), input_time_base_);
    last_pts_ = frame->pts;
    int64_t end = frame->pts + length;
    if (cut_end_pts_ != AV_NOPTS_VALUE) end = std::min(end, std::max(frame->pts, cut_end_pts_));
    if (input_end_pts_ == AV_NOPTS_VALUE || end > input_end_pts_) input_end_pts_ = end;
}

void FilterGraph::noteNextPictureAt(int64_t pts) {
    if (pts == AV_NOPTS_VALUE) return;
    if (next_picture_pts_ == AV_NOPTS_VALUE || pts < next_picture_pts_) next_picture_pts_ = pts;
}

void FilterGraph::startRangeAt(int64_t cut_start_us) {
    if (input_time_base_.num <= 0) return;
    cut_start_pts_ = av_rescale_q(std::max<int64_t>(cut_start_us, 0), AV_TIME_BASE_Q, input_time_base_);
    range_start_ = RangeStartPictures(cut_start_us);
}

void FilterGraph::followRate() { rate_follows_ = input_time_base_.num > 0; }

int FilterGraph::add(AVFrame* frame) {
    noteInputEnd(frame);
    return av_buffersrc_add_frame_flags(source_, frame, 0);
}

int FilterGraph::push(AVFrame* frame) {
    if (!source_) return AVERROR(EINVAL);
    if (!frame) {
        if (ended_) return 0;
        ended_ = true;
        // No picture starts inside the range (it lies inside the showing of a held picture): the
        // one shown at its start fills it, from the start.
        if (range_start_.onlyBefore() && before_start_->buf[0]) {
            before_start_->pts = cut_start_pts_;
            picture_shift_ = 0;
            const int rc = add(before_start_.get());
            if (rc < 0) return rc;
        }
        // The pictures decoded last end where the next one (shown after the cut's end) starts.
        if (next_picture_pts_ != AV_NOPTS_VALUE) {
            int64_t end = next_picture_pts_ - (picture_shift_ == AV_NOPTS_VALUE ? 0 : picture_shift_);
            if (cut_end_pts_ != AV_NOPTS_VALUE) end = std::min(end, cut_end_pts_);
            if (input_end_pts_ == AV_NOPTS_VALUE || end > input_end_pts_) input_end_pts_ = end;
        }
        // The buffer source would end at the last frame's start, and the fps filter, which fills
        // output ticks up to the end, would then leave that frame out.
        if (input_end_pts_ != AV_NOPTS_VALUE) return av_buffersrc_close(source_, input_end_pts_, 0);
        return av_buffersrc_add_frame_flags(source_, nullptr, 0);
    }
    if (frame->nb_samples > 0 || frame->pts == AV_NOPTS_VALUE) return add(frame);
    if (cut_end_pts_ != AV_NOPTS_VALUE &&
        frame->pts >= cut_end_pts_ - av_rescale_q(kRangeEdgeSlackUs, AV_TIME_BASE_Q, input_time_base_)) {
        // A picture shown at or after the cut's end (a B-frame's reference, decoded before the
        // end): the trim would end the graph at its time, and the frame rate filter would fill
        // the ticks up to it with the range's last picture. It only says where that one ends.
        noteNextPictureAt(frame->pts);
        av_frame_unref(frame);
        return 0;
    }
    const int64_t picture_us = input_time_base_.num > 0 ? av_rescale_q(frame->pts, input_time_base_, AV_TIME_BASE_Q) : 0;
    switch (range_start_.take(picture_us)) {
        case RangeStartPictures::Shown::Before:
            av_frame_unref(before_start_.get());
            av_frame_move_ref(before_start_.get(), frame);
            return 0;
        case RangeStartPictures::Shown::KeptFirst: {
            // The range starts inside the showing of the picture kept back: it is shown from the
            // start until this one.
            before_start_->pts = cut_start_pts_;
            picture_shift_ = 0;
            const int rc = add(before_start_.get());
            av_frame_unref(before_start_.get());
            if (rc < 0) return rc;
            break;
        }
        case RangeStartPictures::Shown::First:
        case RangeStartPictures::Shown::Inside:
            av_frame_unref(before_start_.get());
            // Made at a frame rate, the ticks count from the range's first picture, which starts
            // where the range does: a picture a little after the start is not passed over for the
            // next one on its tick, and the range's length in ticks is taken from there.
            if (picture_shift_ == AV_NOPTS_VALUE) picture_shift_ = rate_follows_ ? frame->pts - cut_start_pts_ : 0;
            break;
    }
    if (picture_shift_ != AV_NOPTS_VALUE) frame->pts -= picture_shift_;
    return add(frame);
}

int FilterGraph::pull(AVFrame* frame) { return av_buffersink_get_frame(sink_, frame); }

bool FilterGraph::holdsNoPastFrames() const {
    // Filters known to work frame by frame (subtitles draw what the frame's time shows); anything
    // else (a temporal denoiser, an overlay whose layer plays along, a trim) may hold time, so the
    // answer is no.
    static constexpr std::string_view kFrameByFrame[] = {"buffer", "buffersink", "scale", "format",    "setsar",
                                                         "transpose", "hflip",   "vflip", "rotate",    "crop",
                                                         "pad",    "eq",         "null",  "subtitles", "zscale",
                                                         "tonemap", "setparams"};
    if (!graph_ || !source_ || cut_end_pts_ != AV_NOPTS_VALUE || rate_follows_) return false;
    for (unsigned i = 0; i < graph_->nb_filters; ++i) {
        const std::string_view name = graph_->filters[i]->filter->name;
        if (std::find(std::begin(kFrameByFrame), std::end(kFrameByFrame), name) == std::end(kFrameByFrame)) return false;
    }
    return true;
}

AVRational FilterGraph::outputTimeBase() const { return av_buffersink_get_time_base(sink_); }
AVRational FilterGraph::outputFrameRate() const { return av_buffersink_get_frame_rate(sink_); }
AVRational FilterGraph::outputSampleAspect() const { return av_buffersink_get_sample_aspect_ratio(sink_); }
int FilterGraph::outputWidth() const { return av_buffersink_get_w(sink_); }
int FilterGraph::outputHeight() const { return av_buffersink_get_h(sink_); }
int FilterGraph::outputFormat() const { return av_buffersink_get_format(sink_); }
int FilterGraph::outputSampleRate() const { return av_buffersink_get_sample_rate(sink_); }
int FilterGraph::outputChannelLayout(AVChannelLayout* layout) const { return av_buffersink_get_ch_layout(sink_, layout); }

}  // namespace kestrel::engine
