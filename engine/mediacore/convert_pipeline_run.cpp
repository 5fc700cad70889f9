// The packet loop of a convert run and its draining at the end.
#include "engine/mediacore/convert_pipeline.h"

#include "engine/core/input/source_fault.h"
#include "engine/core/input/source_shape.h"
#include "engine/core/output/container_codecs.h"
#include "engine/core/timing/range_edges.h"

#include <algorithm>
#include <filesystem>

namespace kestrel::mediacore {

using namespace kestrel::engine;

ResultCode ConvertPipeline::run(const std::string& input_path, const std::string& write_path) {
    if (stopped_()) return ResultCode::Stopped;
    ResultCode rc = prepare(input_path, write_path);
    if (rc != ResultCode::Ok) return rc;
    if (const int header = output_->writeHeader(); header < 0) return headerFailure(header);
    rc = mainLoop();
    if (rc != ResultCode::Ok) return rc;
    // Read to its end, a file holds nothing of the range asked, which it states it reaches: the
    // rest cannot be read (a recording whose rest was never written, another file's bytes spliced
    // on). Its last picture is no hold to draw over the range. (Pictures timed by count carry no
    // times to tell.)
    const int video = input_->bestVideoStream();
    const bool timed = video < 0 || input_->countedPictureLength(video) == 0;
    if (read_to_the_end_ && timed && read_end_us_ != INT64_MIN && settings_.cut_set && settings_.cut_start_us > 0 &&
        read_end_us_ <= settings_.cut_start_us && input_->durationUs() > settings_.cut_start_us)
        return ResultCode::DecodeFailed;
    for (Lane* lane : {&video_, &audio_}) {
        if (lane->out_index < 0) continue;
        rc = finishLane(*lane);
        if (rc != ResultCode::Ok) return rc;
        if (stopped_()) return ResultCode::Stopped;
    }
    rc = writeHeldVideo();
    if (rc != ResultCode::Ok) return rc;
    // Nothing written from a source that decodes nothing is the file's fault, not the range's.
    if (!video_.wrote && !audio_.wrote) {
        const ResultCode fault = sourceFault(input_path);
        return fault == ResultCode::Ok ? ResultCode::EmptyRange : fault;
    }
    // The source's picture was asked for and none came out (undecodable or lost frames): a
    // sound-only file is not what was asked.
    if (video_.out_index >= 0 && !video_.wrote) return ResultCode::DecodeFailed;
    if (const int finished = output_->finish(); finished < 0) return writeFailure(finished);
    return ResultCode::Ok;
}

// A source stream no decoder opens (a codec FFmpeg knows by name only, or keeps experimental):
// named, as its data is not damaged.
ResultCode ConvertPipeline::undecodable(int source_index) {
    // A decoder that is there but refuses the stream: its header is damaged, said as damage.
    if (decoderRefusesSetUp(input_->stream(source_index))) return ResultCode::DecodeFailed;
    refused_ = StreamRefusal{};
    refused_.cause = StreamRefusal::NoDecoder;
    refused_.source_index = source_index;
    const AVCodecParameters* coded = input_->stream(source_index)->codecpar;
    refused_.type = coded->codec_type;
    refused_.codec = avcodec_get_name(coded->codec_id);
    refused_.number = numberOfItsKind(source_index);
    return ResultCode::DecodeFailed;
}

int ConvertPipeline::numberOfItsKind(int source_index) const {
    // Players list a file's tracks of each kind from 1: the same count names it.
    int number = 0;
    const AVMediaType type = input_->stream(source_index)->codecpar->codec_type;
    for (int i = 0; i <= source_index; ++i)
        if (input_->stream(i)->codecpar->codec_type == type) ++number;
    return number;
}

// A header the muxer refuses names a stream the container cannot hold (FLV takes one sound
// stream, MP4 no Vorbis...); one that could not be written is a write fault like any other.
ResultCode ConvertPipeline::headerFailure(int averror) {
    if (writeFailure(averror) == ResultCode::DiskFull || averror == AVERROR(EIO)) return writeFailure(averror);
    const int refused = output_->refusedStream();
    if (refused < 0) return ResultCode::WriteFailed;
    refused_.cause = StreamRefusal::FileType;
    refused_.output_index = refused;
    // The refused output stream stands for the source stream it was made from.
    std::vector<const Lane*> lanes{&video_, &audio_};
    for (const Lane& more : more_sound_) lanes.push_back(&more);
    for (const Lane* lane : lanes)
        if (lane->out_index == refused) refused_.source_index = lane->in_index;
    const AVCodecParameters* coded = output_->streamParameters(refused);
    refused_.type = coded->codec_type;
    if (refused_.source_index >= 0) refused_.number = numberOfItsKind(refused_.source_index);
    refused_.codec = avcodec_get_name(coded->codec_id);
    // The file type as the user chose it: the final name's extension.
    const std::string extension = std::filesystem::path(settings_.output_path).extension().string();
    refused_.format = extension.size() > 1 ? extension.substr(1) : output_->format()->name;
    return ResultCode::EncoderMissing;
}

ConvertPipeline::Lane* ConvertPipeline::laneOf(int stream_index) {
    if (stream_index == video_.in_index) return &video_;
    if (stream_index == audio_.in_index) return &audio_;
    for (Lane& more : more_sound_)
        if (more.in_index == stream_index) return &more;
    return nullptr;
}

ResultCode ConvertPipeline::mainLoop() {
    // Decoded sound alone starts a little early: an MP3 frame takes part of its bits from the
    // frames before it, and the graph trims to the sample.
    const bool sound_preroll = video_.out_index < 0 && audio_.out_index >= 0 && !audio_.copy;
    if (cut_start_us_ > 0) input_->seekUs(std::max<int64_t>(cut_start_us_ - (sound_preroll ? kSoundPrerollUs : 0), 0));
    else input_->seekUs(0);
    for (;;) {
        if (stopped_()) return ResultCode::Stopped;
        bool video_needs = video_.out_index >= 0 && !video_.input_done;
        bool audio_needs = audio_.out_index >= 0 && !audio_.input_done;
        for (const Lane& more : more_sound_) audio_needs = audio_needs || !more.input_done;
        if (!video_needs && !audio_needs) break;
        if (capReached()) break;
        int rc = input_->readPacket(packet_.get());
        // A file cut short lacks what its index promises: the range cannot be written whole.
        if (rc == MediaInput::kEndsEarly) return ResultCode::SourceCutShort;
        if (rc < 0) {  // the end, or a damaged tail: keep what was read
            read_to_the_end_ = true;
            break;
        }
        noteReadEnd(packet_.get());
        Lane* lane = laneOf(packet_->stream_index);
        if (lane && lane->out_index >= 0 && !lane->input_done) {
            int64_t pts = packet_->pts != AV_NOPTS_VALUE ? packet_->pts : packet_->dts;
            int64_t at_us = input_->toFileTimeUs(packet_->stream_index, pts);
            if (pastTheCap(*lane, at_us)) {
                lane->input_done = true;
                av_packet_unref(packet_.get());
                continue;
            }
            // Pictures timed by count tell how far the run is only once decoded.
            if (range_us_ > 0 && at_us != AV_NOPTS_VALUE) progress_(std::max(0.0, double(at_us - cut_start_us_) / range_us_));
            else if (range_us_ > 0 && input_->countedPictureLength(lane->in_index) > 0) progress_(double(lane->reached_us) / range_us_);
            ResultCode handled = handlePacket(*lane, packet_.get());
            if (handled != ResultCode::Ok) {
                av_packet_unref(packet_.get());
                return handled;
            }
        }
        av_packet_unref(packet_.get());
        // Sound made from music alone keeps pace with the picture, for an interleaved file.
        if (audio_.in_index < 0 && audio_.graph && video_.out_index >= 0) {
            ResultCode paced = drainGraph(audio_, video_.reached_us + 500000);
            if (paced != ResultCode::Ok) return paced;
        }
    }
    return ResultCode::Ok;
}

void ConvertPipeline::noteReadEnd(const AVPacket* packet) {
    const int64_t ts = packet->pts != AV_NOPTS_VALUE ? packet->pts : packet->dts;
    if (ts == AV_NOPTS_VALUE) return;
    const AVStream* st = input_->stream(packet->stream_index);
    const int64_t at_us = input_->toFileTimeUs(packet->stream_index, ts);
    read_end_us_ = std::max(read_end_us_, at_us + av_rescale_q(std::max<int64_t>(packet->duration, 0), st->time_base, AV_TIME_BASE_Q));
}

// Whether the size cap ends the run now. Copied pictures stored out of order may end on one
// decoded ahead of pictures shown before it: the run then goes on for those (and for the sound
// up to where the pictures end), so the piece holds every picture up to its last one.
bool ConvertPipeline::capReached() {
    if (settings_.limit_bytes <= 0 || capped_ || output_->bytesWritten() < settings_.limit_bytes) return false;
    if (!video_.copy || video_.out_index < 0 || video_.last_shown_us == AV_NOPTS_VALUE) return true;
    capped_ = true;
    return false;
}

bool ConvertPipeline::pastTheCap(const Lane& lane, int64_t at_us) const {
    if (!capped_ || at_us == AV_NOPTS_VALUE) return false;
    return &lane == &video_ ? at_us > video_.last_shown_us : at_us >= video_.shown_end_us;
}

ResultCode ConvertPipeline::handlePacket(Lane& lane, AVPacket* packet) {
    if (&lane == &video_ && smart_cut_) return smartCutPacket(packet);
    if (cutHasEnd() && packet->dts != AV_NOPTS_VALUE) {
        // Frames are shown no earlier than they are decoded: past the end, nothing more is needed.
        if (input_->toFileTimeUs(lane.in_index, packet->dts) >= cut_end_us_) {
            lane.input_done = true;
            // The pictures decoded so far last until this one is shown (a hold across the end).
            if (&lane == &video_ && lane.graph && packet->pts != AV_NOPTS_VALUE)
                lane.graph->noteNextPictureAt(packet->pts - lane.start_offset);
            return ResultCode::Ok;
        }
    }
    return lane.copy ? copyPacket(lane, packet) : decodeAndFilter(lane, packet);
}

SmartCutVideo::Writer ConvertPipeline::smartCutWriter() {
    return [this](AVPacket* packet, AVRational time_base) { return writeVideo(packet, time_base); };
}

ResultCode ConvertPipeline::smartCutPacket(AVPacket* packet) {
    ResultCode rc = smart_cut_->handle(packet, smartCutWriter());
    video_.reached_us = smart_cut_->reachedUs();
    video_.wrote = smart_cut_->wrote();
    if (smart_cut_->done()) video_.input_done = true;
    return rc;
}

ResultCode ConvertPipeline::copyPacket(Lane& lane, AVPacket* packet) {
    const AVStream* st = input_->stream(lane.in_index);
    int64_t pts = packet->pts != AV_NOPTS_VALUE ? packet->pts : packet->dts;
    int64_t at_us = input_->toFileTimeUs(lane.in_index, pts);
    int64_t duration_us = av_rescale_q(packet->duration, st->time_base, AV_TIME_BASE_Q);
    bool is_video = st->codecpar->codec_type == AVMEDIA_TYPE_VIDEO;
    // Video starts on the key frame at the cut. Uncompressed sound is cut to the sample; other
    // sound in whole packets, the ones at the edges trimmed by the container or kept by where
    // their middle lies (range_edges.h).
    if (at_us != AV_NOPTS_VALUE) {
        const int64_t end_us = cutHasEnd() ? cut_end_us_ : 0;
        if (is_video) {
            if (at_us < cut_start_us_ - 1000 && !copies_hidden_start_) return ResultCode::Ok;
            if (cutHasEnd() && at_us >= cut_end_us_ - kRangeEdgeSlackUs) return ResultCode::Ok;
        } else if (soundCopiesToTheSample(st->codecpar)) {
            if (!trimSoundPacketToRange(packet, st, at_us, cut_start_us_, end_us)) return ResultCode::Ok;
        } else if (!keepCopiedSoundPacket(packet, st, at_us, duration_us, cut_start_us_, end_us,
                                          containerTrimsSound(output_->format()), !settings_.piece_of_join)) {
            return ResultCode::Ok;
        }
        at_us = input_->toFileTimeUs(lane.in_index, packet->pts != AV_NOPTS_VALUE ? packet->pts : packet->dts);
        duration_us = av_rescale_q(packet->duration, st->time_base, AV_TIME_BASE_Q);
    }
    int64_t offset = input_->fromFileTimeUs(lane.in_index, cut_start_us_);
    // SBR sound is not started inside a frame (sbrSound): a first frame from before the range
    // (nearer its start than the next) starts at it, the sound later by less than half a frame.
    if (!is_video && !lane.wrote && cut_start_us_ > 0 && packet->pts != AV_NOPTS_VALUE && sbrSound(st->codecpar) &&
        containerTrimsSound(output_->format()) && !settings_.piece_of_join)
        lane.stamp_shift = std::max<int64_t>(offset - packet->pts, 0);
    offset -= lane.stamp_shift;
    if (packet->pts != AV_NOPTS_VALUE) packet->pts -= offset;
    if (packet->dts != AV_NOPTS_VALUE) packet->dts -= offset;
    if (at_us != AV_NOPTS_VALUE) {
        lane.reached_us = std::max(lane.reached_us, at_us - cut_start_us_);
        lane.last_shown_us = lane.last_shown_us == AV_NOPTS_VALUE ? at_us : std::max(lane.last_shown_us, at_us);
        const int64_t end_us = at_us + std::max<int64_t>(duration_us, 0);
        lane.shown_end_us = lane.shown_end_us == AV_NOPTS_VALUE ? end_us : std::max(lane.shown_end_us, end_us);
    }
    const int written = &lane == &video_ ? writeVideo(packet, st->time_base) : output_->write(packet, lane.out_index, st->time_base);
    if (written < 0) return writeFailure(written);
    lane.wrote = true;
    return ResultCode::Ok;
}

ResultCode ConvertPipeline::decodeAndFilter(Lane& lane, const AVPacket* packet) {
    int rc = lane.decoder->send(packet);
    if (rc < 0 && rc != AVERROR(EAGAIN) && rc != AVERROR_EOF && packet) return ResultCode::Ok;  // damaged packet: skipped
    for (;;) {
        rc = lane.decoder->receive(frame_.get());
        if (rc == AVERROR(EAGAIN) || rc == AVERROR_EOF) break;
        if (rc < 0) continue;  // a frame that cannot be decoded is left out, as players do
        if (frame_->pts != AV_NOPTS_VALUE) frame_->pts -= lane.start_offset;
        AVFrame* input = lane.conformer ? lane.conformer->conform(frame_.get()) : frame_.get();
        if (!input || lane.graph->push(input) < 0) {
            av_frame_unref(frame_.get());
            return ResultCode::FilterFailed;
        }
        av_frame_unref(frame_.get());
        ResultCode drained = drainGraph(lane, INT64_MAX);
        if (drained != ResultCode::Ok) return drained;
    }
    return ResultCode::Ok;
}

ResultCode ConvertPipeline::drainGraph(Lane& lane, int64_t until_us) {
    while (!lane.graph_done && lane.reached_us < until_us) {
        int rc = lane.graph->pull(filtered_.get());
        if (rc == AVERROR(EAGAIN)) break;
        if (rc == AVERROR_EOF) {
            lane.graph_done = true;
            break;
        }
        if (rc < 0) return ResultCode::FilterFailed;
        ResultCode encoded = encodeFrame(lane, filtered_.get());
        av_frame_unref(filtered_.get());
        if (encoded != ResultCode::Ok) return encoded;
        if (stopped_()) return ResultCode::Stopped;
    }
    return ResultCode::Ok;
}

ResultCode ConvertPipeline::encodeFrame(Lane& lane, AVFrame* frame) {
    AVCodecContext* enc = lane.encoder->context();
    if (frame && &lane == &video_) {
        av_frame_unref(last_coded_.get());
        if (av_frame_ref(last_coded_.get(), frame) < 0) return ResultCode::EncodeFailed;
    }
    if (frame) {
        AVRational from = lane.graph->outputTimeBase();
        if (frame->pts != AV_NOPTS_VALUE) {
            lane.reached_us = std::max(lane.reached_us, av_rescale_q(frame->pts, from, AV_TIME_BASE_Q));
            frame->pts = av_rescale_q(frame->pts, from, enc->time_base);
        }
        frame->pict_type = AV_PICTURE_TYPE_NONE;  // the encoder places its own key frames
        // Fields kept: every picture carries the stream's field order (x264 takes it from each
        // picture), whatever the filters left on it.
        if (enc->codec_type == AVMEDIA_TYPE_VIDEO && (enc->field_order == AV_FIELD_TT || enc->field_order == AV_FIELD_BB)) {
            frame->interlaced_frame = 1;
            frame->top_field_first = enc->field_order == AV_FIELD_TT ? 1 : 0;
        }
    }
    int rc = lane.encoder->send(frame);
    if (rc < 0 && rc != AVERROR_EOF) return ResultCode::EncodeFailed;
    for (;;) {
        rc = lane.encoder->receive(encoded_.get());
        if (rc == AVERROR(EAGAIN) || rc == AVERROR_EOF) break;
        if (rc < 0) return ResultCode::EncodeFailed;
        rc = &lane == &video_ ? writeVideo(encoded_.get(), enc->time_base) : output_->write(encoded_.get(), lane.out_index, enc->time_base);
        av_packet_unref(encoded_.get());
        if (rc < 0) return writeFailure(rc);
        lane.wrote = true;
    }
    return ResultCode::Ok;
}

ResultCode ConvertPipeline::finishLane(Lane& lane) {
    if (&lane == &video_ && smart_cut_) {
        ResultCode rc = smart_cut_->finish(smartCutWriter());
        video_.wrote = smart_cut_->wrote();
        return rc;
    }
    if (lane.copy) return ResultCode::Ok;
    if (lane.decoder) {
        ResultCode rc = decodeAndFilter(lane, nullptr);
        if (rc != ResultCode::Ok) return rc;
        if (lane.graph->push(nullptr) < 0) return ResultCode::FilterFailed;
    }
    ResultCode rc = drainGraph(lane, INT64_MAX);
    if (rc != ResultCode::Ok) return rc;
    if (&lane == &video_) {
        rc = codeHeldPictureAtTheEnd(lane);
        if (rc != ResultCode::Ok) return rc;
    }
    return encodeFrame(lane, nullptr);
}

// A container that cannot say how long a picture lasts gives the last one a usual picture length
// (Matroska), or none: where the range's last picture is held to the range's end, it is coded
// once more a usual picture length before the end, so that it is on screen to the end there too.
ResultCode ConvertPipeline::codeHeldPictureAtTheEnd(Lane& lane) {
    if (!last_coded_->buf[0] || last_coded_->pts == AV_NOPTS_VALUE || statesPictureDurations(output_->format()))
        return ResultCode::Ok;
    // Only where the range's end is known: no size cap ends the piece early.
    if (settings_.limit_bytes > 0 || range_us_ <= 0) return ResultCode::Ok;
    const AVRational time_base = lane.graph->outputTimeBase();
    const double speed = settings_.speed > 0 ? settings_.speed : 1.0;
    const int64_t end = av_rescale_q(static_cast<int64_t>(double(range_us_) / speed), AV_TIME_BASE_Q, time_base);
    const int64_t step = usualPictureLength(time_base);
    // A picture at the usual rate keeps its own length, as in writeHeldVideo.
    if (step <= 0 || end - last_coded_->pts < 2 * step) return ResultCode::Ok;
    FramePtr again = makeFrame();
    if (av_frame_ref(again.get(), last_coded_.get()) < 0) return ResultCode::EncodeFailed;
    again->pts = end - step;
    return encodeFrame(lane, again.get());
}

// The last picture is shown to the end of the range, as the sound is: a picture held across
// the cut end (a variable-rate source), or one after which the source's pictures stop (a
// recording with a gap, a picture track shorter than its sound), lasts until then. The last
// video packet waits until the next one comes, so that at the end its duration can be set.
int ConvertPipeline::writeVideo(AVPacket* packet, AVRational time_base) {
    int rc = 0;
    if (held_video_ && held_video_->data) {
        if (held_video_->pts != AV_NOPTS_VALUE)
            latest_shown_us_ = std::max(latest_shown_us_, av_rescale_q(held_video_->pts, held_time_base_, AV_TIME_BASE_Q));
        // Our encoder's packets come without durations: where it codes pictures in the order
        // they are shown, each lasts until the next one (a held one for its whole hold).
        const bool shown_order = video_.encoder && video_.encoder->context()->max_b_frames == 0;
        if (shown_order && held_video_->duration <= 0 && held_video_->pts != AV_NOPTS_VALUE && packet->pts != AV_NOPTS_VALUE)
            held_video_->duration = std::max<int64_t>(av_rescale_q(packet->pts, time_base, held_time_base_) - held_video_->pts, 0);
        rc = output_->write(held_video_.get(), video_.out_index, held_time_base_);
    }
    if (!held_video_) held_video_ = makePacket();
    av_packet_unref(held_video_.get());
    if (rc >= 0) rc = av_packet_ref(held_video_.get(), packet);
    held_time_base_ = time_base;
    if (rc >= 0) video_.wrote = true;
    return rc;
}

// How long a picture of the output usually lasts, in time_base, from its frame rate; 0 when
// unknown. Copied pictures last as the source's usually do (its nominal rate): a variable-rate
// clip copied into Matroska states its average as every picture's length, which would draw a
// range's last picture out past its end.
int64_t ConvertPipeline::usualPictureLength(AVRational time_base) const {
    AVRational rate = video_.graph ? video_.graph->outputFrameRate() : AVRational{0, 1};
    if ((rate.num <= 0 || rate.den <= 0) && video_.in_index >= 0) rate = nominalRate(*input_, video_.in_index);
    if (rate.num <= 0 || rate.den <= 0) {
        const AVStream* st = input_->stream(video_.in_index);
        rate = st && st->avg_frame_rate.num > 0 && st->avg_frame_rate.den > 0 ? st->avg_frame_rate : AVRational{0, 1};
    }
    if (rate.num <= 0 || rate.den <= 0) return std::max<int64_t>(held_video_->duration, 0);
    return av_rescale_q(1, av_inv_q(rate), time_base);
}

ResultCode ConvertPipeline::writeHeldVideo() {
    if (!held_video_ || !held_video_->data) return ResultCode::Ok;
    // Only where the range's end is known: a cut (or a picture coded again) that no size cap
    // ended early.
    const bool whole_copy = video_.copy && cut_start_us_ == 0 && cut_end_us_ == 0;
    if (!whole_copy && settings_.limit_bytes <= 0 && range_us_ > 0 && held_video_->pts != AV_NOPTS_VALUE) {
        const double speed = settings_.speed > 0 ? settings_.speed : 1.0;
        const int64_t end = av_rescale_q(static_cast<int64_t>(double(range_us_) / speed), AV_TIME_BASE_Q, held_time_base_);
        // A picture at the usual rate keeps its own length, so the file's frame rate stays as
        // it is: only one held across the end is cut there, and only a picture shown last that
        // stops more than a picture before the end, or that the source holds across the end (a
        // hold in a variable-rate source, less than two average picture lengths in), is drawn
        // out to it. With B-frames the packet written last may show an earlier picture: its
        // length then reaches the end, as containers end a stream at its latest showing.
        const int64_t step = usualPictureLength(held_time_base_);
        const int64_t pts = held_video_->pts, to_end = end - pts;
        const bool shown_last = av_rescale_q(pts, held_time_base_, AV_TIME_BASE_Q) >= latest_shown_us_;
        const int64_t latest = shown_last ? pts : av_rescale_q(latest_shown_us_, AV_TIME_BASE_Q, held_time_base_);
        const int64_t latest_to_end = end - latest;
        const bool held_across = shown_last && held_video_->duration > 0 && 2 * held_video_->duration >= 3 * step &&
                                 pts + held_video_->duration > end;
        if (step > 0 && latest_to_end > 0 && (held_across || ends_inside_hold_ || latest_to_end >= 2 * step)) held_video_->duration = to_end;
        // The last picture lasts at least a usual picture length, up to the end.
        else if (held_video_->duration <= 0 && shown_last && step > 0 && to_end > 0) held_video_->duration = std::min(step, to_end);
    }
    const int rc = output_->write(held_video_.get(), video_.out_index, held_time_base_);
    held_video_.reset();
    return rc < 0 ? writeFailure(rc) : ResultCode::Ok;
}

}  // namespace kestrel::mediacore
