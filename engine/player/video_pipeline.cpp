/*
 * Turns the video stream into rendered pictures, one per call. Decoded frames enter recent_, whose
 * last entry is the newest frame the reader gave, so replaying from replay_from_ and then decoding
 * continues without a gap. Settings are read anew at each render, which lets a kept frame be drawn
 * again after a change.
 */
#include "engine/player/video_pipeline.h"

#include <algorithm>

namespace kestrel::player {

std::unique_ptr<VideoPipeline> VideoPipeline::open(std::unique_ptr<engine::MediaInput> input,
                                                   std::shared_ptr<SettingsStore> settings, std::string* error) {
    std::unique_ptr<VideoPipeline> p(new VideoPipeline);
    p->settings_ = std::move(settings);
    p->input_ = std::move(input);
    if (!p->input_) {
        if (error) *error = "no input";
        return nullptr;
    }
    p->stream_index_ = p->input_->bestVideoStream();
    if (p->stream_index_ < 0) {
        if (error) *error = "no video stream";
        return nullptr;
    }
    std::unique_ptr<engine::FrameReader> reader =
        engine::FrameReader::open(*p->input_, p->stream_index_, error, engine::PictureBuffers::SharedPool);
    if (!reader) return nullptr;
    // A player shows an interlaced source's pictures whole, as every scaled picture is made.
    p->reader_ = std::make_unique<engine::WholePictureReader>(
        std::move(reader), engine::WholePictureReader::madeWhole(*p->input_, p->stream_index_));
    const AVStream* stream = p->input_->stream(p->stream_index_);
    // Falls back to r_frame_rate when no average is known. A rate of 30000/1001 gives 33367 us a
    // frame; with neither rate the default of 40000 stays.
    const AVRational rate = stream->avg_frame_rate.num > 0 ? stream->avg_frame_rate : stream->r_frame_rate;
    if (rate.num > 0 && rate.den > 0) p->nominal_frame_us_ = av_rescale(1000000, rate.den, rate.num);
    // The picture is shown as a player shows it, from the one description of the source.
    const engine::SourceShape shape = engine::describeSource(*p->input_, p->stream_index_);
    // The time base is microseconds because renderRecent() writes start_us into each frame's pts.
    engine::VideoSourceParams params = engine::VideoSourceParams::fromDecoder(
        p->reader_->reader().decoder().context(), AVRational{1, 1000000}, shape.sample_aspect);
    params.frame_rate = rate;
    p->renderer_ = std::make_unique<FrameRenderer>(params, shape);
    return p;
}

VideoPipeline::~VideoPipeline() = default;

int64_t VideoPipeline::frameDurationUs(const AVFrame* frame) const {
    if (frame->pkt_duration > 0) {
        const AVRational tb = input_->stream(stream_index_)->time_base;
        return av_rescale_q(frame->pkt_duration, tb, AVRational{1, 1000000});
    }
    return nominal_frame_us_;
}

std::optional<Picture> VideoPipeline::seekTo(int64_t target_us) {
    target_us = std::max<int64_t>(0, target_us);
    // A target inside the frames decoded lately needs no new decoding.
    for (size_t i = 0; i < recent_.size(); ++i) {
        const RecentFrame& r = recent_[i];
        // The end is exclusive: a frame at 80000 lasting 40000 covers up to 119999, and 120000
        // belongs to the next one.
        if (r.start_us <= target_us && target_us < r.start_us + r.duration_us) {
            // Later kept frames are replayed first, since the reader already stands past them.
            replay_from_ = i + 1;
            return renderRecent(i);
        }
    }
    // Kept frames must adjoin the reader's position, which is about to move.
    recent_.clear();
    recent_bytes_ = 0;
    replay_from_ = 0;
    if (!reader_->seekUs(target_us)) {
        // Files that cannot seek still play from the start.
        if (target_us != 0) return std::nullopt;
    }
    return decodeNext();
}

std::optional<Picture> VideoPipeline::next() {
    if (replay_from_ < recent_.size()) return renderRecent(replay_from_++);
    return decodeNext();
}

std::optional<Picture> VideoPipeline::decodeNext() {
    if (stop_) return std::nullopt;
    engine::FramePtr frame = engine::makeFrame();
    if (reader_->next(frame.get()) <= 0) return std::nullopt;
    RecentFrame r;
    // A frame without a time starts where the previous one ends, or at 0 when none is kept.
    r.start_us = frame->pts == AV_NOPTS_VALUE ? (recent_.empty() ? 0 : recent_.back().start_us + recent_.back().duration_us)
                                              : reader_->frameTimeUs(frame.get());
    r.duration_us = frameDurationUs(frame.get());
    for (const AVBufferRef* buffer : frame->buf)
        if (buffer) r.bytes += buffer->size;
    r.frame = std::move(frame);
    recent_bytes_ += r.bytes;
    recent_.push_back(std::move(r));
    // Drops the oldest until both bounds hold, but keeps the newest, which is rendered below. With
    // frames of 12441600 bytes four fit in 50331648, and a fifth evicts the first.
    while (recent_.size() > 1 && (recent_.size() > kRecentFrames || recent_bytes_ > kRecentBytes)) {
        recent_bytes_ -= recent_.front().bytes;
        recent_.pop_front();
    }
    // Nothing is left to replay, so next() decodes again.
    replay_from_ = recent_.size();
    return renderRecent(recent_.size() - 1);
}

std::optional<Picture> VideoPipeline::renderRecent(size_t index) {
    const RecentFrame& r = recent_[index];
    uint64_t version = 0;
    // Settings and version are taken together so the renderer's rebuild check matches what it
    // draws.
    const PreviewSettings settings = settings_->snapshot(&version);
    // The graph reads times on the file time line in microseconds.
    engine::FramePtr timed = engine::makeFrame();
    // A second reference takes the new pts, leaving the kept frame's own untouched.
    if (av_frame_ref(timed.get(), r.frame.get()) < 0) return std::nullopt;
    timed->pts = r.start_us;
    std::optional<Picture> picture = renderer_->render(timed.get(), settings, version);
    if (!picture) return std::nullopt;
    picture->pts_us = r.start_us;
    picture->duration_us = r.duration_us;
    picture->settings_version = version;
    return picture;
}

}  // namespace kestrel::player
