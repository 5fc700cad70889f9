#include "engine/core/join/join_clip_feeder.h"

#include "engine/core/timing/range_edges.h"

extern "C" {
#include <libavutil/samplefmt.h>
}
#include <algorithm>

namespace kestrel::engine {

int JoinClipFeeder::start(std::string* error) {
    started_ = true;
    lanes_[0].stream = source_.video_stream;
    lanes_[0].range_start = RangeStartPictures(source_.start_us);
    lanes_[1].stream = source_.audio_stream;
    for (Lane& lane : lanes_) {
        if (lane.stream < 0) {
            lane.finished = true;
            continue;
        }
        lane.decoder = StreamDecoder::open(source_.input->stream(lane.stream), error);
        if (!lane.decoder) return -1;
    }
    // Sound alone is decoded from a little before the range (range_edges.h); frames before the
    // range are left out as they come, and the graph trims the one that holds its start.
    const bool sound_alone = source_.video_stream < 0 && source_.audio_stream >= 0;
    const int64_t seek_us = std::max<int64_t>(source_.start_us - (sound_alone ? kSoundPrerollUs : 0), 0);
    if (!source_.input->seekUs(seek_us)) source_.input->seekUs(0);
    return 0;
}

void JoinClipFeeder::admit(Lane& lane, Kind kind, FramePtr frame) {
    MediaInput& input = *source_.input;
    int64_t time_us = input.toFileTimeUs(lane.stream, frame->pts);
    if (kind == Kind::Audio) {
        // Decoders of some formats leave gaps in the stamps; continue from the previous frame.
        if (time_us == AV_NOPTS_VALUE) time_us = lane.next_audio_us;
        if (time_us == AV_NOPTS_VALUE) time_us = source_.start_us;
        const int rate = frame->sample_rate > 0 ? frame->sample_rate : 1;
        lane.next_audio_us = time_us + av_rescale(frame->nb_samples, 1000000, rate);
        if (lane.next_audio_us <= source_.start_us) return;
    } else if (time_us == AV_NOPTS_VALUE) {
        return;
    }
    const int64_t offset_us = time_us - source_.start_us;
    // Pictures that start inside the range, as every engine takes a range (range_edges.h).
    const int64_t slack_us = kind == Kind::Video ? kRangeEdgeSlackUs : 0;
    if (offset_us >= source_.lengthUs() - slack_us) {
        lane.finished = true;
        // No picture starts inside the range: the one on screen at its start fills it.
        if (kind == Kind::Video && lane.before_start) lane.ready.push_back(std::move(lane.before_start));
        return;
    }
    frame->pts = kind == Kind::Video ? std::max<int64_t>(offset_us, 0) : offset_us;
    frame->time_base = AVRational{1, 1000000};
    if (kind == Kind::Video) {
        switch (lane.range_start.take(time_us)) {
            case RangeStartPictures::Shown::Before:
                // Kept for a range that starts inside its showing (pictures_on_screen.h).
                lane.before_start = std::move(frame);
                return;
            case RangeStartPictures::Shown::KeptFirst:
                // The range starts inside the showing of the picture kept back: shown from the
                // start until this one.
                if (lane.before_start) lane.ready.push_back(std::move(lane.before_start));
                break;
            case RangeStartPictures::Shown::First:
            case RangeStartPictures::Shown::Inside:
                break;
        }
        lane.before_start.reset();
    }
    lane.ready.push_back(std::move(frame));
}

int JoinClipFeeder::receiveFrames(Lane& lane, std::string* error) {
    const Kind kind = &lane == &lanes_[0] ? Kind::Video : Kind::Audio;
    while (true) {
        FramePtr frame = makeFrame();
        const int rc = lane.decoder->receive(frame.get());
        if (rc == AVERROR(EAGAIN)) return 0;
        if (rc == AVERROR_EOF) {
            lane.decoder_drained = true;
            return 0;
        }
        if (rc < 0) {
            *error = "cannot decode " + source_.clip.path + ": " + ffErrorText(rc);
            return rc;
        }
        ++lane.frames_decoded;
        if (!lane.finished) admit(lane, kind, std::move(frame));
    }
}

int JoinClipFeeder::decodePacket(Lane& lane, const AVPacket* packet, std::string* error) {
    ++lane.packets_sent;
    int sent = lane.decoder->send(packet);
    while (sent == AVERROR(EAGAIN)) {
        if (const int got = receiveFrames(lane, error); got < 0) return got;
        sent = lane.decoder->send(packet);
    }
    // A damaged packet is skipped, as players do; a file that is damaged throughout ends
    // with too few frames rather than with made-up ones.
    return receiveFrames(lane, error);
}

// The demuxer has ended and the lane's packets are decoded: what its decoder still holds, then
// what the range shows at its end.
int JoinClipFeeder::finish(Lane& lane, std::string* error) {
    if (lane.decoder && !lane.decoder_drained) {
        lane.decoder->send(nullptr);
        if (const int rc = receiveFrames(lane, error); rc < 0) return rc;
        lane.decoder_drained = true;
    }
    if (lane.before_start) {  // the range starts after the last picture: show that one
        lane.before_start->pts = 0;
        lane.ready.push_back(std::move(lane.before_start));
    }
    lane.finished = true;
    // Packets that gave not one frame: the stream cannot be decoded, and a join of nothing from
    // it would be no join of the clip.
    if (lane.packets_sent > 0 && lane.frames_decoded == 0) {
        const bool video = &lane == &lanes_[0];
        *error = std::string(video ? "no picture" : "no sound") + " could be decoded from " + source_.clip.path;
        return AVERROR_INVALIDDATA;
    }
    return 0;
}

// Reads one packet for the asked lane (or ends it at the end of the file): one read before
// while the other stream was asked for, else the next of the file; a packet of the other stream
// waits, still coded, for that one to be asked for.
int JoinClipFeeder::readMore(Lane& asked, std::string* error) {
    // Far more than the seconds of coded sound and picture a file stores between its two
    // streams; a file that parts them further is read too far ahead to join.
    constexpr int64_t kMostWaitingBytes = 256LL << 20;
    if (!asked.waiting.empty()) {
        PacketPtr packet = std::move(asked.waiting.front());
        asked.waiting.pop_front();
        asked.waiting_bytes -= packet->size;
        return decodePacket(asked, packet.get(), error);
    }
    if (demux_ended_) return finish(asked, error);
    const int rc = source_.input->readPacket(packet_.get());
    if (rc == AVERROR_EOF) {
        demux_ended_ = true;
        return 0;
    }
    if (rc < 0) {
        *error = "cannot read " + source_.clip.path + ": " + ffErrorText(rc);
        return rc;
    }
    int result = 0;
    for (Lane& lane : lanes_) {
        if (lane.stream != packet_->stream_index || lane.finished) continue;
        if (&lane == &asked) {
            result = decodePacket(lane, packet_.get(), error);
            break;
        }
        if (lane.waiting_bytes + packet_->size > kMostWaitingBytes) {
            *error = "the picture and sound of " + source_.clip.path + " are stored too far apart to be read together";
            result = AVERROR(ENOMEM);
            break;
        }
        PacketPtr kept = makePacket();
        av_packet_move_ref(kept.get(), packet_.get());
        lane.waiting_bytes += kept->size;
        lane.waiting.push_back(std::move(kept));
        break;
    }
    av_packet_unref(packet_.get());
    return result;
}

int JoinClipFeeder::silence(Lane& lane, AVFrame* frame) {
    const AVCodecContext* ctx = lane.decoder->context();
    frame->format = ctx->sample_fmt;
    frame->sample_rate = ctx->sample_rate;
    frame->nb_samples = 1;
    if (const int rc = av_channel_layout_copy(&frame->ch_layout, &ctx->ch_layout); rc < 0) return rc;
    if (const int rc = av_frame_get_buffer(frame, 0); rc < 0) return rc;
    av_samples_set_silence(frame->extended_data, 0, 1, frame->ch_layout.nb_channels, AVSampleFormat(frame->format));
    frame->pts = 0;
    frame->time_base = AVRational{1, 1000000};
    return 0;
}

void JoinClipFeeder::releaseWhenDone() {
    for (Lane& lane : lanes_) {
        if (lane.finished && lane.ready.empty()) {
            lane.decoder.reset();
            lane.waiting.clear();
            lane.waiting_bytes = 0;
        }
    }
}

int JoinClipFeeder::next(Kind kind, AVFrame* frame, std::string* error) {
    if (!started_) {
        if (start(error) < 0) return -1;
    }
    Lane& lane = lanes_[static_cast<int>(kind)];
    while (lane.ready.empty()) {
        if (lane.finished && kind == Kind::Audio && lane.frames_given == 0 && lane.decoder) {
            // The sound ends before the range: silence from its start, which the graph pads to
            // its end (a stream closed before its first frame gives the graph nothing to pad).
            if (const int rc = silence(lane, frame); rc < 0) {
                *error = "cannot make silence for " + source_.clip.path + ": " + ffErrorText(rc);
                return rc;
            }
            ++lane.frames_given;
            return 1;
        }
        if (lane.finished) {
            releaseWhenDone();
            return 0;
        }
        if (const int rc = readMore(lane, error); rc < 0) return rc;
    }
    av_frame_move_ref(frame, lane.ready.front().get());
    lane.ready.pop_front();
    ++lane.frames_given;
    return 1;
}

}  // namespace kestrel::engine
