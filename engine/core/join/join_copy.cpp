// Joining by copying packets: every clip has the same streams with the same parameters, so its
// packets go into the output as they are, moved along the time line by the length of the clips
// before it (as the concat demuxer does). A clip starts at the key frame at or before its range.
#include <algorithm>
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/output/copied_parameter_sets.h"
#include "engine/core/join/join_job.h"
#include "engine/core/join/join_pipelines.h"
#include "engine/core/join/join_sound_coder.h"
#include "engine/core/timing/range_edges.h"

namespace kestrel::engine {
namespace {

// Packets of B-frame streams come out of display order: the frames shown last before the end
// can need a frame shown after it. Those are kept, so the clip decodes without damage.
constexpr size_t kReorderWindow = 16;

// Sound in frames of fixed length that is copied only whole (AC-3 of 32 or 34.8 ms, MPEG audio
// layer II of 24 or 26.1 ms, AAC of 1024 samples, 21.3 ms at 48 kHz, or HE-AAC's 2048): the
// frames of two pieces cut from a source never meet where their pictures do, and laid at their
// own times they leave a hole or an overlap of up to a frame at each junction. A player that
// plays the sound end to end (and MP4, which states each frame's length as the time to the next)
// adds those up into a lead over the pictures or a lag behind them, a few frames after a few
// junctions.
bool framedSound(const AVCodecParameters* par) {
    return par->codec_id == AV_CODEC_ID_AC3 || par->codec_id == AV_CODEC_ID_MP2 || par->codec_id == AV_CODEC_ID_AAC;
}

// Framed sound laid on from the clip before is written this many frames late: a clip whose own
// start brings the frame its decoder needs before it (priming an edit list hid) lays that frame
// over the last ones of the clip before, which are then left out.
constexpr size_t kHeldSoundFrames = 3;

// A sound packet on the output time line not yet written, with the lane as it was before it.
struct HeldSound {
    PacketPtr packet;
    int64_t last_dts_before = AV_NOPTS_VALUE;
    int64_t end_pts_before = AV_NOPTS_VALUE;
};

struct CopyLane {
    int source_stream = -1;  // in the current clip
    int output_stream = -1;
    AVRational time_base{1, 1};  // the first clip's; every clip's stamps are moved into it
    int64_t last_dts = AV_NOPTS_VALUE;
    int64_t end_pts = AV_NOPTS_VALUE;  // where the last packet laid ends
    bool done = false;
    std::deque<PacketPtr> after_end;  // video packets shown after the end, kept until known unneeded
    std::vector<PacketPtr> no_dts;     // leading pictures whose decode time the demuxer left open
    std::deque<HeldSound> held;        // framed sound laid but not yet written (kHeldSoundFrames)
};

// Writes the lane's held sound but its last `keep` packets.
ResultCode writeHeldSound(CopyLane& lane, MediaOutput& output, size_t keep, std::string* error) {
    while (lane.held.size() > keep) {
        PacketPtr packet = std::move(lane.held.front().packet);
        lane.held.pop_front();
        const int rc = output.write(packet.get(), lane.output_stream, lane.time_base);
        if (rc < 0) {
            *error = "cannot write the joined file: " + ffErrorText(rc);
            return writeFailure(rc);
        }
    }
    return ResultCode::Ok;
}

class ClipCopier {
public:
    ClipCopier(JoinClipSource& clip, std::vector<CopyLane>& lanes, MediaOutput& output, JoinSoundCoder* sound,
               int64_t offset_us)
        : clip_(clip), lanes_(lanes), output_(output), sound_(sound), offset_us_(offset_us) {
        // Such sound beside pictures is laid on from the clip before (followOn): pieces cut from
        // their sources and ranges copied straight from them alike (a range from a key frame on
        // copies the source's packets, whose frames meet its pictures no better than a piece's).
        follows_on_ = clip.video_stream >= 0 && clip.audio_stream >= 0 &&
                      framedSound(clip.input->stream(clip.audio_stream)->codecpar);
        if (follows_on_) {
            const AVCodecParameters* par = clip.input->stream(clip.audio_stream)->codecpar;
            if (par->frame_size > 0 && par->sample_rate > 0)
                sound_frame_ = av_rescale_q(par->frame_size, AVRational{1, par->sample_rate}, lanes[1].time_base);
        }
        // The clip before may end in pictures coded again with parameter sets of their own.
        if (offset_us > 0 && clip.video_stream >= 0)
            parameter_sets_ = lengthPrefixedParameterSets(clip.input->stream(clip.video_stream)->codecpar);
    }

    ResultCode copy(JoinJob& job, int64_t total_us, std::string* error) {
        MediaInput& input = *clip_.input;
        lanes_[0].source_stream = clip_.video_stream;
        lanes_[1].source_stream = clip_.audio_stream;
        for (CopyLane& lane : lanes_) {
            lane.done = lane.output_stream < 0;
            lane.after_end.clear();
            lane.no_dts.clear();
        }
        if (clip_.start_us > 0 && !input.seekUs(clip_.start_us)) {
            *error = "cannot seek in " + clip_.clip.path;
            return ResultCode::DecodeFailed;
        }
        if (sound_) {
            const bool own = clip_.sound_path.empty();
            const ResultCode started = sound_->startClip(own ? clip_.clip.path : clip_.sound_path,
                                                         own ? clip_.key_frame_us : clip_.sound_start_us, offset_us_, error);
            if (started != ResultCode::Ok) return started;
        }
        PacketPtr packet = makePacket();
        while (!lanes_[0].done || !lanes_[1].done) {
            if (job.stopRequested()) return ResultCode::Stopped;
            const int rc = input.readPacket(packet.get());
            if (rc == AVERROR_EOF) break;
            if (rc < 0) {
                *error = "cannot read " + clip_.clip.path + ": " + ffErrorText(rc);
                return ResultCode::DecodeFailed;
            }
            CopyLane* lane = laneOf(packet->stream_index);
            if (!lane || lane->done) {
                av_packet_unref(packet.get());
                continue;
            }
            const ResultCode placed = place(*lane, lane == &lanes_[0], std::move(packet), error);
            packet = makePacket();
            if (placed != ResultCode::Ok) return placed;
            job.reportWritten(offset_us_ + length_us_, total_us);
        }
        if (const ResultCode rc = flushHeld(error); rc != ResultCode::Ok) return rc;
        if (!sound_) return ResultCode::Ok;
        if (lanes_[0].output_stream >= 0) return sound_->endClip(offset_us_ + lengthUs(), error);
        // Sound alone: the clip lasts as long as its decoded sound, and the next one follows on.
        int64_t end_us = 0;
        const ResultCode ended = sound_->endClipWithItsSound(
            &end_us,
            [&](int64_t coded_us) {
                job.reportWritten(coded_us, total_us);
                return !job.stopRequested();
            },
            error);
        length_us_ = end_us - offset_us_;
        return ended;
    }

    // Where the next clip starts: after the last picture (or sound) this clip wrote. Sound laid
    // on from the clip before does not decide it, but a range that ends inside a hold (a
    // variable-rate source's picture still for seconds) lasts to its end, its last picture on
    // screen until then.
    int64_t lengthUs() const {
        if (length_us_ <= 0) return clip_.end_us - clip_.key_frame_us;
        const int64_t range_us = clip_.end_us - clip_.key_frame_us;
        if (follows_on_ && last_picture_us_ > 0 && range_us - length_us_ > last_picture_us_) return range_us;
        return length_us_;
    }

private:
    CopyLane* laneOf(int stream) {
        for (CopyLane& lane : lanes_)
            if (lane.source_stream >= 0 && lane.source_stream == stream) return &lane;
        return nullptr;
    }

    ResultCode place(CopyLane& lane, bool video, PacketPtr packet, std::string* error) {
        const int64_t ts = packet->pts != AV_NOPTS_VALUE ? packet->pts : packet->dts;
        int64_t time_us = clip_.input->toFileTimeUs(lane.source_stream, ts);
        if (time_us == AV_NOPTS_VALUE) return ResultCode::Ok;
        // Uncompressed sound is cut to the sample (range_edges.h); other packets whole.
        if (!video && !trimSoundPacketToRange(packet.get(), clip_.input->stream(lane.source_stream), time_us,
                                              clip_.key_frame_us, clip_.end_us))
            return time_us >= clip_.end_us ? (lane.done = true, ResultCode::Ok) : ResultCode::Ok;
        if (!video && packet->pts != AV_NOPTS_VALUE) time_us = clip_.input->toFileTimeUs(lane.source_stream, packet->pts);
        if (time_us < clip_.key_frame_us && !(!video && startsInside(*packet, time_us))) {
            if (!video && hidesPriming(*packet)) preroll_ = std::move(packet);
            return ResultCode::Ok;
        }
        if (time_us >= clip_.end_us) {
            if (!video) {
                lane.done = true;
                return ResultCode::Ok;
            }
            const bool key = packet->flags & AV_PKT_FLAG_KEY;
            lane.after_end.push_back(std::move(packet));
            if (key || lane.after_end.size() > kReorderWindow) lane.done = true;
            return ResultCode::Ok;
        }
        // A picture inside the range arrived after ones shown later: those are its references.
        while (!lane.after_end.empty()) {
            PacketPtr held = std::move(lane.after_end.front());
            lane.after_end.pop_front();
            if (const ResultCode rc = write(lane, std::move(held), error); rc != ResultCode::Ok) return rc;
        }
        return write(lane, std::move(packet), error);
    }

    // Moves a packet onto the output time line and writes it.
    ResultCode write(CopyLane& lane, PacketPtr packet, std::string* error) {
        const AVStream* stream = clip_.input->stream(lane.source_stream);
        // Stamps on the output time line, in the first clip's time base.
        const int64_t shift = av_rescale_q(offset_us_ - clip_.key_frame_us - clip_.input->startTimeUs(),
                                           AV_TIME_BASE_Q, lane.time_base);
        auto move = [&](int64_t ts) {
            return ts == AV_NOPTS_VALUE ? ts : av_rescale_q(ts, stream->time_base, lane.time_base) + shift;
        };
        packet->pts = move(packet->pts);
        packet->dts = move(packet->dts);
        packet->duration = av_rescale_q(packet->duration, stream->time_base, lane.time_base);
        // Some containers leave picture durations out; the next clip must still start after this one.
        const bool video = &lane == &lanes_[0];
        if (video && !parameter_sets_.empty()) {
            if (const ResultCode rc = prependParameterSets(*packet, error); rc != ResultCode::Ok) return rc;
        }
        if (packet->duration <= 0 && video && clip_.video.frame_rate.num > 0)
            packet->duration = av_rescale_q(1, av_inv_q(clip_.video.frame_rate), lane.time_base);
        if (video && packet->dts == AV_NOPTS_VALUE) {
            lane.no_dts.push_back(std::move(packet));
            return ResultCode::Ok;
        }
        if (packet->dts == AV_NOPTS_VALUE) packet->dts = packet->pts;
        if (!video && preroll_ && !sound_anchored_) {
            if (const ResultCode rc = layPreroll(lane, move, error); rc != ResultCode::Ok) return rc;
        }
        if (!video && follows_on_ && !followOn(lane, *packet)) return ResultCode::Ok;
        // Pictures held for a decode time get the ones just before the first known one, a
        // picture duration apart, as the demuxer would have given them.
        for (size_t i = 0; i < lane.no_dts.size(); ++i) {
            const int64_t steps = static_cast<int64_t>(lane.no_dts.size() - i);
            lane.no_dts[i]->dts = packet->dts - steps * std::max<int64_t>(packet->duration, 1);
            if (const ResultCode rc = emit(lane, std::move(lane.no_dts[i]), error); rc != ResultCode::Ok) return rc;
        }
        lane.no_dts.clear();
        return emit(lane, std::move(packet), error);
    }

    // Framed sound laid on from a piece before keeps the frame its piece starts inside: whole,
    // it reaches back less than a frame, and the piece's sound then never starts late.
    // So too the output's first sound frame where the container's edit list hides its head, as
    // the source's did (a phone's 2112 samples of priming leave the first 20 ms in a frame that
    // starts before the pictures), with the frame before it as the decoder's pre-roll, hidden
    // whole; SBR sound aside, whose hidden head FFmpeg skips twice.
    bool startsInside(const AVPacket& packet, int64_t time_us) const {
        if (!follows_on_ || packet.duration <= 0) return false;
        const AVStream* stream = clip_.input->stream(lanes_[1].source_stream);
        const int64_t duration_us = av_rescale_q(packet.duration, stream->time_base, AV_TIME_BASE_Q);
        int64_t reach_us = duration_us;
        if (lanes_[1].end_pts == AV_NOPTS_VALUE) {
            if (!containerTrimsSound(output_.format()) || sbrSound(stream->codecpar)) return false;
            reach_us += duration_us;
        }
        return time_us + reach_us > clip_.key_frame_us;
    }

    // A sound packet before the clip's start that the source's edit list hides at the file's own
    // start (the coder's priming), where sound of a clip before is laid: the last such is the
    // decoder's pre-roll for the clip's first frame (layPreroll). Inside a file the packets
    // before a range hold sound of its own, never laid before a clip's pictures.
    bool hidesPriming(const AVPacket& packet) const {
        if (!follows_on_ || lanes_[1].end_pts == AV_NOPTS_VALUE || !(packet.flags & AV_PKT_FLAG_DISCARD)) return false;
        return (clip_.sound_path.empty() ? clip_.key_frame_us : clip_.sound_start_us) <= 0;
    }

    // Lays the clip's pre-roll at its own time before the clip's first sound frame, over the
    // sound of the clip before, whose frames that would mostly sound under it are left out: the
    // decoder then makes the clip's first frame as the source's own start plays it, the clip
    // before fading out as its last frame laid ends, none of it left over the clip's start.
    template <typename Move>
    ResultCode layPreroll(CopyLane& lane, const Move& move, std::string* error) {
        PacketPtr preroll = std::move(preroll_);
        preroll->pts = move(preroll->pts);
        preroll->dts = move(preroll->dts);
        if (preroll->dts == AV_NOPTS_VALUE) preroll->dts = preroll->pts;
        preroll->duration = sound_frame_ > 0 ? sound_frame_ : av_rescale_q(preroll->duration, clip_.input->stream(lane.source_stream)->time_base, lane.time_base);
        av_packet_free_side_data(preroll.get());
        while (!lane.held.empty()) {
            const HeldSound& last = lane.held.back();
            if (last.packet->pts == AV_NOPTS_VALUE || 2 * (last.packet->pts - preroll->pts) + last.packet->duration <= 0) break;
            lane.last_dts = last.last_dts_before;
            lane.end_pts = last.end_pts_before;
            lane.held.pop_back();
        }
        if (!followOn(lane, *preroll)) return ResultCode::Ok;
        return emit(lane, std::move(preroll), error);
    }

    // The piece's sound follows on from the sound laid before it, moved by less than a frame
    // from its own time: a frame mostly under the last one laid is left out, a hole of less than
    // a frame closed. Each frame lasts its whole length, as it decodes: a piece's container may
    // state its last one cut short at the piece's end. False for a packet left out.
    bool followOn(const CopyLane& lane, AVPacket& packet) {
        if (sound_frame_ > 0) packet.duration = sound_frame_;
        if (!sound_anchored_) {
            const int64_t late = lane.end_pts != AV_NOPTS_VALUE && packet.pts != AV_NOPTS_VALUE ? lane.end_pts - packet.pts : 0;
            if (packet.duration > 0 && 2 * late > packet.duration) return false;
            sound_shift_ = packet.duration > 0 && -late < packet.duration ? late : 0;
            sound_anchored_ = true;
        }
        if (packet.pts != AV_NOPTS_VALUE) packet.pts += sound_shift_;
        packet.dts += sound_shift_;
        packet.flags &= ~AV_PKT_FLAG_DISCARD;  // the frame reaching back before its piece is played whole
        return true;
    }

    // The clip's first picture gets the clip's parameter sets in front of its own units.
    ResultCode prependParameterSets(AVPacket& packet, std::string* error) {
        PacketPtr joined = makePacket();
        const int size = int(parameter_sets_.size()) + packet.size;
        if (av_new_packet(joined.get(), size) < 0 || av_packet_copy_props(joined.get(), &packet) < 0) {
            *error = "out of memory";
            return ResultCode::WriteFailed;
        }
        std::copy(parameter_sets_.begin(), parameter_sets_.end(), joined->data);
        std::copy(packet.data, packet.data + packet.size, joined->data + parameter_sets_.size());
        av_packet_unref(&packet);
        av_packet_move_ref(&packet, joined.get());
        parameter_sets_.clear();
        return ResultCode::Ok;
    }

    // Held pictures that never got a decode time: their display time stands in for it.
    ResultCode flushHeld(std::string* error) {
        for (CopyLane& lane : lanes_) {
            for (PacketPtr& held : lane.no_dts) {
                held->dts = held->pts;
                if (const ResultCode rc = emit(lane, std::move(held), error); rc != ResultCode::Ok) return rc;
            }
            lane.no_dts.clear();
        }
        return ResultCode::Ok;
    }

    // Writes a packet already on the output time line (in the lane's time base); framed sound
    // laid on from a clip before is held a few frames first (kHeldSoundFrames).
    ResultCode emit(CopyLane& lane, PacketPtr packet, std::string* error) {
        const int64_t last_dts_before = lane.last_dts, end_pts_before = lane.end_pts;
        // Clip boundaries can meet within a tick; the muxer wants rising decode stamps.
        if (lane.last_dts != AV_NOPTS_VALUE && packet->dts <= lane.last_dts) packet->dts = lane.last_dts + 1;
        if (packet->pts != AV_NOPTS_VALUE && packet->pts < packet->dts) packet->pts = packet->dts;
        lane.last_dts = packet->dts;
        const int64_t end = (packet->pts != AV_NOPTS_VALUE ? packet->pts : packet->dts) + packet->duration;
        if (&lane != &lanes_[0])        lane.end_pts = end;
        // Sound laid on from the piece before may reach past the pictures: they decide where the
        // next piece starts.
        if (!follows_on_ || &lane == &lanes_[0])
            length_us_ = std::max(length_us_, av_rescale_q(end, lane.time_base, AV_TIME_BASE_Q) - offset_us_);
        if (&lane == &lanes_[0] && packet->duration > 0)
            last_picture_us_ = av_rescale_q(packet->duration, lane.time_base, AV_TIME_BASE_Q);
        if (&lane != &lanes_[0]) {
            if (follows_on_) {
                lane.held.push_back({std::move(packet), last_dts_before, end_pts_before});
                return writeHeldSound(lane, output_, kHeldSoundFrames, error);
            }
            if (const ResultCode rc = writeHeldSound(lane, output_, 0, error); rc != ResultCode::Ok) return rc;
        }
        const int rc = output_.write(packet.get(), lane.output_stream, lane.time_base);
        if (rc < 0) {
            *error = "cannot write the joined file: " + ffErrorText(rc);
            return writeFailure(rc);
        }
        // The sound goes along with the pictures written so far.
        if (sound_ && &lane == &lanes_[0]) return sound_->codeUntil(offset_us_ + length_us_, error);
        return ResultCode::Ok;
    }

    JoinClipSource& clip_;
    std::vector<CopyLane>& lanes_;
    MediaOutput& output_;
    JoinSoundCoder* sound_;  // null when the sound is copied
    int64_t offset_us_;
    int64_t length_us_ = 0;
    std::vector<uint8_t> parameter_sets_;  // owed to the clip's first picture
    int64_t last_picture_us_ = 0;  // how long the last picture written lasts
    bool follows_on_ = false;     // framed sound of a piece, laid on from the piece before
    bool sound_anchored_ = false;  // the piece's first sound packet is placed
    int64_t sound_shift_ = 0;      // added to the piece's sound stamps, in the lane's time base
    int64_t sound_frame_ = 0;      // the length of one of its frames, in the lane's time base
    PacketPtr preroll_;            // the decoder's pre-roll before the clip's first sound frame (hidesPriming)
};

// Sound file types whose muxer writes an attached picture as the file's cover (its ID3 tag).
bool keepsCover(const MediaOutput& output) { return std::string(output.format()->name) == "mp3"; }

}  // namespace

ResultCode copyJoin(JoinPlan& plan, MediaOutput& output, JoinJob& job, std::string* error) {
    std::vector<CopyLane> lanes(2);
    const JoinClipSource& first = plan.clips.front();
    const int first_streams[2] = {first.video_stream, first.audio_stream};
    std::unique_ptr<JoinSoundCoder> sound;
    for (int i = 0; i < 2; ++i) {
        if (first_streams[i] < 0) continue;
        const AVStream* stream = first.input->stream(first_streams[i]);
        // Sound alone is copied only from whole files, which still meet at a junction.
        if (i == 1 && soundJoinedByCoding(stream->codecpar)) {
            std::vector<JoinSoundCoder::Track> tracks;
            for (const JoinClipSource& clip : plan.clips)
                if (clip.audio_stream >= 0)
                    tracks.push_back({clip.clip.path, clip.input->stream(clip.audio_stream)->codecpar->bit_rate});
            sound = JoinSoundCoder::open(stream, tracks, output, error);
            if (!sound) return ResultCode::EncoderMissing;
            continue;
        }
        const int index = output.addCopyStream(stream, i == 0 ? first.video.sample_aspect : AVRational{0, 1});
        if (index < 0) {
            *error = "the container does not take the clips' streams";
            return ResultCode::EncoderMissing;
        }
        lanes[i].output_stream = index;
        lanes[i].time_base = stream->time_base;
        if (i == 0 && plan.stated_picture_rate.num > 0 && plan.stated_picture_rate.den > 0)
            output.statePictureRate(index, plan.stated_picture_rate);
    }
    // Whole tracks joined into a sound file keep the first one's tags and cover: a player lists
    // and shows the joined file as that album's.
    const AVStream* cover = nullptr;
    int cover_stream = -1;
    if (output.audioOnly() && first.video_stream < 0) {
        const AVFormatContext* source = first.input->format();
        output.copyTags(source->metadata);
        for (unsigned i = 0; i < source->nb_streams && keepsCover(output); ++i) {
            if (!(source->streams[i]->disposition & AV_DISPOSITION_ATTACHED_PIC)) continue;
            cover = source->streams[i];
            cover_stream = output.addCoverStream(cover);
            break;
        }
    }
    if (output.writeHeader() < 0) {
        *error = "cannot start the joined file";
        return ResultCode::WriteFailed;
    }
    if (cover_stream >= 0 && output.writeCover(cover, cover_stream) < 0) {
        *error = "cannot write the cover of the joined file";
        return ResultCode::WriteFailed;
    }
    const int64_t total_us = plan.totalUs();
    int64_t offset_us = 0;
    for (JoinClipSource& clip : plan.clips) {
        ClipCopier copier(clip, lanes, output, sound.get(), offset_us);
        if (const ResultCode rc = copier.copy(job, total_us, error); rc != ResultCode::Ok) return rc;
        offset_us += copier.lengthUs();
    }
    if (const ResultCode rc = writeHeldSound(lanes[1], output, 0, error); rc != ResultCode::Ok) return rc;
    return sound ? sound->finish(error) : ResultCode::Ok;
}

}  // namespace kestrel::engine
