#include "engine/core/graph/filter_graph.h"

#include "engine/core/timing/range_edges.h"

extern "C" {
#include <libavfilter/buffersink.h>
#include <libavfilter/buffersrc.h>
}
#include <algorithm>
#include <cmath>

namespace kestrel::engine {

VideoSourceParams VideoSourceParams::fromDecoder(const AVCodecContext* decoder, AVRational time_base) {
    VideoSourceParams params;
    params.width = decoder->width;
    params.height = decoder->height;
    params.pixel_format = decoder->pix_fmt;
    params.time_base = time_base;
    params.sample_aspect = decoder->sample_aspect_ratio;
    params.frame_rate = decoder->framerate;
    params.color_space = decoder->colorspace;
    params.color_range = decoder->color_range;
    params.color_primaries = decoder->color_primaries;
    params.color_trc = decoder->color_trc;
    return params;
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
    int64_t end = pts;
    if (cut_end_pts_ != AV_NOPTS_VALUE) end = std::min(end, cut_end_pts_);
    if (input_end_pts_ == AV_NOPTS_VALUE || end > input_end_pts_) input_end_pts_ = end;
}

void FilterGraph::followRate(int64_t cut_start_us, AVRational rate, double speed) {
    if (input_time_base_.num <= 0 || rate.num <= 0 || rate.den <= 0) return;
    output_rate_ = rate;
    speed_ = speed > 0 ? speed : 1.0;
    cut_start_us_ = std::max<int64_t>(cut_start_us, 0);
    first_picture_ = makeFrame();
    if (cut_start_us_ <= 0) return;
    range_start_pts_ = av_rescale_q(cut_start_us_ - kRangeEdgeSlackUs, AV_TIME_BASE_Q, input_time_base_);
    before_start_ = makeFrame();
}

// The output tick a picture falls on, as the graph's setpts and fps filters place it: setpts
// counts from the cut's start and truncates, fps rounds to the nearest tick.
int64_t FilterGraph::tickOf(int64_t pts) const {
    const double start_in_base = cut_start_us_ / 1e6 / av_q2d(input_time_base_);
    const auto shifted = static_cast<int64_t>((double(pts) - start_in_base) / speed_);
    return av_rescale_q_rnd(shifted, input_time_base_, av_inv_q(output_rate_),
                            static_cast<AVRounding>(AV_ROUND_NEAR_INF | AV_ROUND_PASS_MINMAX));
}

int64_t FilterGraph::ptsOfTick(int64_t tick) const {
    const double seconds = double(tick) * av_q2d(av_inv_q(output_rate_)) * speed_ + cut_start_us_ / 1e6;
    return std::llround(seconds / av_q2d(input_time_base_));
}

int FilterGraph::add(AVFrame* frame) {
    noteInputEnd(frame);
    return av_buffersrc_add_frame_flags(source_, frame, 0);
}

// The range's first picture waits for the next one: where both fall on one tick, the fps filter
// would show the second there and never the first, so the first takes the tick before it.
int FilterGraph::addFirstPictureBefore(const AVFrame* next) {
    if (!first_picture_ || !first_picture_->buf[0]) return 0;
    if (next && next->pts != AV_NOPTS_VALUE && first_picture_->pts != AV_NOPTS_VALUE) {
        const int64_t tick = tickOf(first_picture_->pts);
        if (tick >= 1 && tickOf(next->pts) == tick) {
            const int64_t earlier = ptsOfTick(tick - 1);
            if (tickOf(earlier) == tick - 1) first_picture_->pts = earlier;
        }
    }
    const int rc = add(first_picture_.get());
    av_frame_unref(first_picture_.get());
    return rc;
}

int FilterGraph::push(AVFrame* frame) {
    if (!source_) return AVERROR(EINVAL);
    if (!frame) {
        if (ended_) return 0;
        ended_ = true;
        int rc = addFirstPictureBefore(nullptr);
        if (rc < 0) return rc;
        // No picture starts inside the range (it lies inside the showing of a held picture): the
        // one shown at its start fills it, from the start.
        if (!picture_in_range_ && before_start_ && before_start_->buf[0]) {
            before_start_->pts = av_rescale_q(cut_start_us_, AV_TIME_BASE_Q, input_time_base_);
            rc = add(before_start_.get());
            if (rc < 0) return rc;
        }
        // The buffer source would end at the last frame's start, and the fps filter, which fills
        // output ticks up to the end, would then leave that frame out.
        if (input_end_pts_ != AV_NOPTS_VALUE) return av_buffersrc_close(source_, input_end_pts_, 0);
        return av_buffersrc_add_frame_flags(source_, nullptr, 0);
    }
    // Pictures before the range are left out (the latest kept back, for a range that holds no
    // picture start).
    if (range_start_pts_ != AV_NOPTS_VALUE && frame->pts != AV_NOPTS_VALUE && frame->pts < range_start_pts_) {
        av_frame_unref(before_start_.get());
        av_frame_move_ref(before_start_.get(), frame);
        return 0;
    }
    if (frame->nb_samples == 0 && cut_end_pts_ != AV_NOPTS_VALUE && frame->pts != AV_NOPTS_VALUE &&
        frame->pts >= cut_end_pts_ - av_rescale_q(kRangeEdgeSlackUs, AV_TIME_BASE_Q, input_time_base_)) {
        // A picture shown at or after the cut's end (a B-frame's reference, decoded before the
        // end): the trim would end the graph at its time, and the frame rate filter would fill
        // the ticks up to it with the range's last picture. It only says where that one ends.
        noteNextPictureAt(frame->pts);
        av_frame_unref(frame);
        return 0;
    }
    if (first_picture_ && !picture_in_range_) {
        picture_in_range_ = true;
        if (before_start_) av_frame_unref(before_start_.get());
        av_frame_move_ref(first_picture_.get(), frame);
        return 0;
    }
    const int rc = addFirstPictureBefore(frame);
    if (rc < 0) return rc;
    return add(frame);
}

int FilterGraph::pull(AVFrame* frame) { return av_buffersink_get_frame(sink_, frame); }

AVRational FilterGraph::outputTimeBase() const { return av_buffersink_get_time_base(sink_); }
AVRational FilterGraph::outputFrameRate() const { return av_buffersink_get_frame_rate(sink_); }
AVRational FilterGraph::outputSampleAspect() const { return av_buffersink_get_sample_aspect_ratio(sink_); }
int FilterGraph::outputWidth() const { return av_buffersink_get_w(sink_); }
int FilterGraph::outputHeight() const { return av_buffersink_get_h(sink_); }
int FilterGraph::outputFormat() const { return av_buffersink_get_format(sink_); }
int FilterGraph::outputSampleRate() const { return av_buffersink_get_sample_rate(sink_); }
int FilterGraph::outputChannelLayout(AVChannelLayout* layout) const { return av_buffersink_get_ch_layout(sink_, layout); }

}  // namespace kestrel::engine
