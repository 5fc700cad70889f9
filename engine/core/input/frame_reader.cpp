#include "engine/core/input/frame_reader.h"

#include "engine/core/input/source_shape.h"
#include "engine/core/timing/range_edges.h"

namespace kestrel::engine {

std::unique_ptr<FrameReader> FrameReader::open(MediaInput& input, int stream_index, std::string* error,
                                               PictureBuffers buffers, DecoderThreads threads,
                                               DamagedPictures damaged) {
    std::unique_ptr<FrameReader> reader(new FrameReader(input, stream_index));
    reader->decoder_ = StreamDecoder::open(input.stream(stream_index), error, buffers, threads, damaged);
    if (!reader->decoder_) return nullptr;
    reader->decoder_->countFrames(input.countedPictureLength(stream_index));
    return reader;
}

bool FrameReader::seekUs(int64_t time_us) {
    if (!input_.seekUs(time_us)) return false;
    restartAfterSeek(time_us);
    return true;
}

int64_t FrameReader::seekToKeyFrameFromUs(int64_t time_us) {
    const int64_t key_us = input_.seekToKeyFrameFromUs(time_us);
    if (key_us != AV_NOPTS_VALUE) restartAfterSeek(INT64_MIN);
    return key_us;
}

void FrameReader::restartAfterSeek(int64_t target_us) {
    decoder_->flush();
    demux_ended_ = false;
    ends_early_ = false;
    target_us_ = target_us;
    av_frame_unref(last_dropped_.get());
    av_frame_unref(next_.get());
}

AVRational FrameReader::shownSampleAspect() const { return engine::shownSampleAspect(input_, stream_index_); }

int64_t FrameReader::frameTimeUs(const AVFrame* frame) const {
    return input_.toFileTimeUs(stream_index_, frame->pts);
}

int FrameReader::decodeOne(AVFrame* frame) {
    for (;;) {
        int rc = decoder_->receive(frame);
        if (rc == 0) return 1;
        // The pictures before a file's cut come out first; then the cut is said, not an end.
        // A decoder error there comes from the packet the cut split.
        if (rc == AVERROR_EOF || (rc != AVERROR(EAGAIN) && ends_early_)) return ends_early_ ? MediaInput::kEndsEarly : 0;
        if (rc != AVERROR(EAGAIN)) return rc;
        if (demux_ended_) return ends_early_ ? MediaInput::kEndsEarly : 0;
        rc = input_.readPacket(packet_.get());
        if (rc < 0) {
            demux_ended_ = true;
            ends_early_ = rc == MediaInput::kEndsEarly;
            decoder_->send(nullptr);
            continue;
        }
        if (packet_->stream_index == stream_index_) {
            rc = decoder_->send(packet_.get());
            // A damaged packet is skipped, as players do; EAGAIN cannot happen after a receive.
            (void)rc;
        }
        av_packet_unref(packet_.get());
    }
}

int FrameReader::pictureAtTarget(AVFrame* frame) {
    for (;;) {
        av_frame_unref(frame);
        const int rc = decodeOne(frame);
        if (rc <= 0) {
            // The target lies past the last picture: that one is shown there.
            target_us_ = INT64_MIN;
            if (rc < 0 || !last_dropped_->buf[0]) return rc;
            av_frame_move_ref(frame, last_dropped_.get());
            return 1;
        }
        if (frame->pts == AV_NOPTS_VALUE) {
            target_us_ = INT64_MIN;
            return 1;
        }
        // A picture stamped within the slack after the target starts at it (times rounded by
        // the container).
        if (frameTimeUs(frame) > target_us_ + kRangeEdgeSlackUs) {
            target_us_ = INT64_MIN;
            if (!last_dropped_->buf[0]) return 1;  // the first picture stands for earlier times
            av_frame_move_ref(next_.get(), frame);
            av_frame_move_ref(frame, last_dropped_.get());
            return 1;
        }
        av_frame_unref(last_dropped_.get());
        av_frame_move_ref(last_dropped_.get(), frame);
    }
}

int FrameReader::next(AVFrame* frame) {
    if (next_->buf[0]) {
        av_frame_unref(frame);
        av_frame_move_ref(frame, next_.get());
        return 1;
    }
    if (target_us_ != INT64_MIN && stream()->codecpar->codec_type == AVMEDIA_TYPE_VIDEO) return pictureAtTarget(frame);
    for (;;) {
        av_frame_unref(frame);
        int rc = decodeOne(frame);
        if (rc == 0 && target_us_ != INT64_MIN && last_dropped_->buf[0]) {
            // A target past the last frame shows the last frame.
            av_frame_move_ref(frame, last_dropped_.get());
            target_us_ = INT64_MIN;
            return 1;
        }
        if (rc <= 0) return rc;
        if (target_us_ == INT64_MIN || frame->pts == AV_NOPTS_VALUE) return 1;
        int64_t start_us = frameTimeUs(frame);
        int64_t duration_us = av_rescale_q(frame->pkt_duration > 0 ? frame->pkt_duration : 0, decoder_->timeBase(), AV_TIME_BASE_Q);
        if (start_us + duration_us > target_us_ || (duration_us == 0 && start_us >= target_us_)) {
            target_us_ = INT64_MIN;
            av_frame_unref(last_dropped_.get());
            return 1;
        }
        av_frame_unref(last_dropped_.get());
        av_frame_move_ref(last_dropped_.get(), frame);
    }
}

}  // namespace kestrel::engine
