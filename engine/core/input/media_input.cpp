#include "engine/core/input/media_input.h"

#include "engine/core/ff_log.h"
#include "engine/core/input/file_sequence.h"
#include "engine/core/input/source_shape.h"

extern "C" {
#include <libavutil/display.h>
}
#include <algorithm>
#include <cmath>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <sys/stat.h>

namespace kestrel::engine {

namespace {

bool isCoverPicture(const AVStream* st) { return (st->disposition & AV_DISPOSITION_ATTACHED_PIC) != 0; }

bool isImageFormat(const AVFormatContext* fmt) {
    const char* name = fmt->iformat ? fmt->iformat->name : "";
    return std::strstr(name, "image2") != nullptr || std::strstr(name, "_pipe") != nullptr;
}

// How long one picture of the stream lasts (µs), from its frame rate; 0 when it has none.
int64_t oneFrameUs(const AVStream* st) {
    AVRational rate = st->avg_frame_rate.num > 0 && st->avg_frame_rate.den > 0 ? st->avg_frame_rate : st->r_frame_rate;
    if (rate.num <= 0 || rate.den <= 0) return 0;
    return av_rescale_q(1, av_inv_q(rate), AV_TIME_BASE_Q);
}

bool isMpegVideo(const AVStream* st) {
    return st && (st->codecpar->codec_id == AV_CODEC_ID_MPEG2VIDEO || st->codecpar->codec_id == AV_CODEC_ID_MPEG1VIDEO);
}

// The coding type of the first picture in an MPEG-1/2 video packet (AV_PICTURE_TYPE_I, _P or
// _B), read from its picture header; 0 when it holds none.
int mpegPictureType(const AVPacket* packet) {
    const uint8_t* data = packet->data;
    for (int i = 0; i + 5 < packet->size; ++i) {
        if (data[i] != 0 || data[i + 1] != 0 || data[i + 2] != 1 || data[i + 3] != 0) continue;
        // Ten bits of temporal reference, then three of coding type: 1 I, 2 P, 3 B.
        const int type = (data[i + 5] >> 3) & 7;
        return type == 1 ? AV_PICTURE_TYPE_I : type == 2 ? AV_PICTURE_TYPE_P : type == 3 ? AV_PICTURE_TYPE_B : 0;
    }
    return 0;
}

}  // namespace

bool indexPastFileEnd(AVFormatContext* fmt) {
    if (!fmt->pb || (fmt->iformat->flags & AVFMT_NOFILE)) return false;
    const int64_t file_bytes = avio_size(fmt->pb);
    if (file_bytes <= 0) return false;
    for (unsigned i = 0; i < fmt->nb_streams; ++i) {
        AVStream* st = fmt->streams[i];
        const int entries = avformat_index_get_entries_count(st);
        for (int k = 0; k < entries; ++k) {
            const AVIndexEntry* entry = avformat_index_get_entry(st, k);
            if (entry && entry->size > 0 && entry->pos >= 0 && entry->pos + entry->size > file_bytes) return true;
        }
    }
    return false;
}

int normalizedAngle(int degrees) {
    int angle = degrees % 360;
    return angle < 0 ? angle + 360 : angle;
}

std::unique_ptr<MediaInput> MediaInput::open(const std::string& path, std::string* error) {
    auto fail = [&](const std::string& message) -> std::unique_ptr<MediaInput> {
        if (error) *error = message;
        return nullptr;
    };
    quietFfmpegLog();
    if (path.empty()) return fail("empty path");
    // A FIFO or a device would block the open or never end; a folder holds no media.
    const std::vector<std::string> parts = fileSequenceParts(path);
    for (const std::string& file : parts.empty() ? std::vector<std::string>{path} : parts) {
        struct stat info {};
        if (::stat(file.c_str(), &info) != 0) return fail("cannot open " + file + ": " + std::strerror(errno));
        if (!S_ISREG(info.st_mode)) return fail(file + " is not a regular file");
    }
    AVFormatContext* raw = nullptr;
    int rc = avformat_open_input(&raw, path.c_str(), nullptr, nullptr);
    if (rc < 0) return fail("cannot open " + path + ": " + ffErrorText(rc));
    std::unique_ptr<MediaInput> input(new MediaInput());
    input->format_.reset(raw);
    input->path_ = path;
    rc = avformat_find_stream_info(raw, nullptr);
    if (rc < 0) return fail("cannot read stream info of " + path + ": " + ffErrorText(rc));

    std::vector<int> videos = input->streamsOfType(AVMEDIA_TYPE_VIDEO);
    if (!videos.empty()) {
        int best = av_find_best_stream(raw, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
        bool usable = best >= 0 && std::find(videos.begin(), videos.end(), best) != videos.end();
        input->best_video_ = usable ? best : videos.front();
    }
    // The sound of the pictures' own program where the file has several (a broadcast's services).
    int audio = av_find_best_stream(raw, AVMEDIA_TYPE_AUDIO, -1, input->best_video_, nullptr, 0);
    input->best_audio_ = audio >= 0 ? audio : -1;
    if (input->best_video_ < 0 && input->best_audio_ < 0) return fail("no audio or video stream in " + path);
    if (input->best_video_ >= 0) {
        const AVCodecParameters* par = raw->streams[input->best_video_]->codecpar;
        if (par->width <= 0 || par->height <= 0) return fail("video stream without a size in " + path);
    }

    input->ends_early_ = indexPastFileEnd(raw);
    const char* demuxer = raw->iformat ? raw->iformat->name : "";
    input->stamped_per_packet_ = std::strcmp(demuxer, "mpeg") == 0 || std::strcmp(demuxer, "mpegts") == 0;

    // A raw elementary stream: no start time, and no length but a guess from its bit rate.
    const bool length_untold = raw->start_time == AV_NOPTS_VALUE &&
                               (raw->duration == AV_NOPTS_VALUE || raw->duration_estimation_method == AVFMT_DURATION_FROM_BITRATE);
    input->start_time_us_ = raw->start_time != AV_NOPTS_VALUE ? raw->start_time : 0;
    int64_t duration = raw->duration != AV_NOPTS_VALUE ? raw->duration : 0;
    if (duration <= 0) {
        for (unsigned i = 0; i < raw->nb_streams; ++i) {
            const AVStream* st = raw->streams[i];
            if (st->duration != AV_NOPTS_VALUE)
                duration = std::max(duration, av_rescale_q(st->duration, st->time_base, AV_TIME_BASE_Q));
        }
    }
    // A picture file is still; a video file that holds one frame is a video one frame long.
    input->still_picture_ = input->best_audio_ < 0 && input->best_video_ >= 0 && isImageFormat(raw);
    if (!input->still_picture_ && input->best_video_ >= 0 && input->best_audio_ < 0 && length_untold) {
        input->measureUntimedLength();
        duration = input->duration_us_;
    }
    // A timed file that states no length (its header damaged, or written as a live stream):
    // its packets are read through once, or it would count as one picture long.
    if (!input->still_picture_ && duration <= 0 && input->counted_step_ == 0) duration = input->measureStatedlessLength();
    if (!input->still_picture_ && input->best_audio_ < 0 && input->best_video_ >= 0 && duration <= 0)
        duration = oneFrameUs(raw->streams[input->best_video_]);
    input->duration_us_ = input->still_picture_ ? 0 : std::max<int64_t>(duration, 0);
    if (input->still_picture_) input->picture_orientation_ = input->readPictureOrientation();
    // Where the file starts, for a rewind to find it again; the packet is read first later.
    if (!input->still_picture_ && input->counted_stream_ < 0 && !input->read_since_seek_) {
        if (const AVPacket* first = input->packetAhead(0, 1)) {
            const int64_t ts = first->pts != AV_NOPTS_VALUE ? first->pts : first->dts;
            input->first_packet_us_ = input->toFileTimeUs(first->stream_index, ts);
        }
        input->findFirstDecodablePicture();
    }
    return input;
}

bool MediaInput::rememberedRate(int stream_index, AVRational* rate) const {
    for (const auto& [index, remembered] : nominal_rates_) {
        if (index != stream_index) continue;
        *rate = remembered;
        return true;
    }
    return false;
}

void MediaInput::rememberRate(int stream_index, AVRational rate) const { nominal_rates_.emplace_back(stream_index, rate); }

const MediaInput::Hdr10Data* MediaInput::rememberedFirstPictureHdr10(int stream_index) const {
    for (const auto& [index, remembered] : first_picture_hdr10_)
        if (index == stream_index) return &remembered;
    return nullptr;
}

void MediaInput::rememberFirstPictureHdr10(int stream_index, const Hdr10Data& data) const {
    first_picture_hdr10_.emplace_back(stream_index, data);
}

AVStream* MediaInput::stream(int index) const {
    if (index < 0 || index >= streamCount()) return nullptr;
    return format_->streams[index];
}

int MediaInput::streamCount() const { return static_cast<int>(format_->nb_streams); }

std::vector<int> MediaInput::streamsOfType(AVMediaType type) const {
    std::vector<int> result;
    for (int i = 0; i < streamCount(); ++i) {
        const AVStream* st = format_->streams[i];
        if (st->codecpar->codec_type != type) continue;
        if (type == AVMEDIA_TYPE_VIDEO && isCoverPicture(st)) continue;
        result.push_back(i);
    }
    return result;
}

int MediaInput::audioStreamOrDefault(int index) const {
    const AVStream* st = stream(index);
    if (st && st->codecpar->codec_type == AVMEDIA_TYPE_AUDIO) return index;
    return best_audio_;
}

bool MediaInput::playedWith(int shown, int other) const {
    const AVFormatContext* f = format_.get();
    bool shown_listed = false, other_listed = false;
    for (unsigned p = 0; p < f->nb_programs; ++p) {
        const AVProgram* program = f->programs[p];
        bool has_shown = false, has_other = false;
        for (unsigned i = 0; i < program->nb_stream_indexes; ++i) {
            has_shown = has_shown || int(program->stream_index[i]) == shown;
            has_other = has_other || int(program->stream_index[i]) == other;
        }
        if (has_shown && has_other) return true;
        shown_listed = shown_listed || has_shown;
        other_listed = other_listed || has_other;
    }
    return !(shown_listed && other_listed);
}

int MediaInput::displayRotationDeg(int stream_index) const {
    const AVStream* st = stream(stream_index);
    if (!st) return 0;
    double counter_clockwise = 0;
    const uint8_t* matrix = av_stream_get_side_data(st, AV_PKT_DATA_DISPLAYMATRIX, nullptr);
    if (matrix) {
        counter_clockwise = av_display_rotation_get(reinterpret_cast<const int32_t*>(matrix));
        if (std::isnan(counter_clockwise)) counter_clockwise = 0;
    } else if (const AVDictionaryEntry* tag = av_dict_get(st->metadata, "rotate", nullptr, 0)) {
        // The legacy tag already names the clockwise turn.
        counter_clockwise = -std::atof(tag->value);
    }
    int clockwise = static_cast<int>(std::lround(-counter_clockwise));
    // Snap to quarter turns: players only honour those.
    return normalizedAngle(static_cast<int>(std::lround(normalizedAngle(clockwise) / 90.0)) * 90);
}

void MediaInput::measureUntimedLength() {
    AVStream* st = format_->streams[best_video_];
    const AVRational rate = av_guess_frame_rate(format_.get(), st, nullptr);
    if (rate.num <= 0 || rate.den <= 0) return;
    PacketPtr packet = makePacket();
    int64_t pictures = 0;
    while (av_read_frame(format_.get(), packet.get()) >= 0) {
        if (packet->stream_index == best_video_) ++pictures;
        av_packet_unref(packet.get());
    }
    read_since_seek_ = true;
    // Times the demuxer made up for such a stream would follow its packets' decoding order.
    counted_stream_ = best_video_;
    counted_step_ = std::max<int64_t>(av_rescale_q(1, av_inv_q(rate), st->time_base), 1);
    duration_us_ = av_rescale_q(pictures * counted_step_, st->time_base, AV_TIME_BASE_Q);
    rewind();
}

int64_t MediaInput::measureStatedlessLength() {
    PacketPtr packet = makePacket();
    int64_t end_us = 0;
    while (av_read_frame(format_.get(), packet.get()) >= 0) {
        const int index = packet->stream_index;
        const AVStream* st = stream(index);
        const int64_t time = packet->pts != AV_NOPTS_VALUE ? packet->pts : packet->dts;
        const bool used = index == best_video_ || index == best_audio_;
        if (used && st && time != AV_NOPTS_VALUE) {
            // A picture without a length lasts one picture of the stream's rate.
            int64_t length = packet->duration;
            if (length <= 0 && index == best_video_) length = av_rescale_q(oneFrameUs(st), AV_TIME_BASE_Q, st->time_base);
            end_us = std::max(end_us, toFileTimeUs(index, time + std::max<int64_t>(length, 0)));
        }
        av_packet_unref(packet.get());
    }
    read_since_seek_ = true;
    rewind();
    return end_us;
}

bool MediaInput::seekUs(int64_t time_us) {
    if (counted_step_ > 0) return rewind();  // no times to seek by: counting starts at the first picture
    if (time_us <= 0) return rewind();
    if (best_video_ < 0) return seekOnceUs(time_us);
    // Streams without an index may land on any frame, and demuxers that seek by decoding time
    // (MP4) land on a key frame shown after the time when pictures are reordered: step back
    // until the first video packet read is a key frame shown at or before the time. Landing is
    // deterministic, so the final seek lands there again.
    int64_t target = time_us;
    int64_t step_us = 250000;
    for (int attempt = 0; attempt < 10; ++attempt) {
        if (!seekOnceUs(target)) return attempt > 0 ? rewind() : false;
        if (landsOnKeyFrameBefore(time_us)) return seekOnceUs(target);
        target -= step_us;
        step_us *= 2;
        if (target <= 0) break;
    }
    return rewind();
}

bool MediaInput::seekToReadTimesUs(int64_t time_us) {
    constexpr int64_t kReorderMarginUs = 1'000'000;
    const bool unindexed = (format_->iformat->flags & AVFMT_TS_DISCONT) != 0;
    if (!unindexed || counted_step_ > 0 || best_video_ < 0 || time_us <= kReorderMarginUs) return seekUs(time_us);
    const int64_t decoded_by_us = time_us - kReorderMarginUs;
    int64_t target = decoded_by_us;
    int64_t step_us = 1'000'000;
    for (int attempt = 0; attempt < 6 && target > 0; ++attempt) {
        if (!seekOnceUs(target)) break;
        // Landing is deterministic: the same seek lands there again.
        if (landsDecodedBefore(decoded_by_us)) return seekOnceUs(target);
        target -= step_us;
        step_us *= 2;
    }
    return seekUs(time_us);
}

int64_t MediaInput::seekToKeyFrameFromUs(int64_t time_us) {
    if (best_video_ < 0 || counted_step_ > 0 || stamped_per_packet_ || (format_->iformat->flags & AVFMT_TS_DISCONT))
        return AV_NOPTS_VALUE;
    if (!seekForwardOnceUs(time_us)) return AV_NOPTS_VALUE;
    PacketPtr packet = makePacket();
    for (int read = 0; read < 512; ++read) {
        if (readPacket(packet.get()) < 0) return AV_NOPTS_VALUE;
        if (packet->stream_index != best_video_) {
            av_packet_unref(packet.get());
            continue;
        }
        const bool key = (packet->flags & AV_PKT_FLAG_KEY) != 0;
        const int64_t pts = packet->pts;
        av_packet_unref(packet.get());
        if (!key || pts == AV_NOPTS_VALUE) return AV_NOPTS_VALUE;
        // Landing is deterministic: the same seek lands there again.
        return seekForwardOnceUs(time_us) ? toFileTimeUs(best_video_, pts) : AV_NOPTS_VALUE;
    }
    return AV_NOPTS_VALUE;
}

bool MediaInput::seekForwardOnceUs(int64_t time_us) {
    const int64_t target = time_us + start_time_us_;
    const int rc = avformat_seek_file(format_.get(), -1, target, target, INT64_MAX, 0);
    read_since_seek_ = true;  // where reading goes on is known only after a seek that worked
    ahead_.clear();
    return rc >= 0;
}

bool MediaInput::seekOnceUs(int64_t time_us) {
    int64_t target = time_us + start_time_us_;
    int rc = avformat_seek_file(format_.get(), -1, INT64_MIN, target, target, 0);
    if (rc < 0) rc = av_seek_frame(format_.get(), -1, target, AVSEEK_FLAG_BACKWARD);
    // A seek that failed (a time before the first key frame) may have moved some streams: where
    // reading goes on is unknown, and a rewind must seek.
    read_since_seek_ = rc < 0;
    ahead_.clear();
    return rc >= 0;
}

bool MediaInput::rewind() {
    if (!read_since_seek_) return true;
    const AVInputFormat* iformat = format_->iformat;
    // Demuxers without an index (pictures, streams whose time stamps may jump) are read from
    // their first byte again; the others seek to their first key frame by time.
    const bool by_bytes = still_picture_ || counted_step_ > 0 || (iformat->flags & AVFMT_TS_DISCONT);
    if (by_bytes && !(iformat->flags & AVFMT_NO_BYTE_SEEK) &&
        av_seek_frame(format_.get(), -1, 0, AVSEEK_FLAG_BYTE) >= 0) {
        read_since_seek_ = false;
        ahead_.clear();
        return true;
    }
    if (seekToFirstPackets()) return true;
    if (!seekOnceUs(0)) return false;
    if (landsOnFirstPacket()) return true;
    // Sought through each other stream from its own start: the one whose packets have no index
    // is read from the file's first data.
    for (int i = 0; i < streamCount(); ++i) {
        const AVStream* st = format_->streams[i];
        if (i == best_video_) continue;
        const int64_t start = st->start_time != AV_NOPTS_VALUE ? st->start_time : 0;
        if (avformat_seek_file(format_.get(), i, INT64_MIN, start, start, 0) < 0) continue;
        read_since_seek_ = false;
        ahead_.clear();
        if (landsOnFirstPacket()) return true;
    }
    return seekOnceUs(0);
}

bool MediaInput::seekToFirstPackets() {
    int earliest = -1;
    int64_t earliest_us = INT64_MAX, earliest_ts = 0;
    for (int i = 0; i < streamCount(); ++i) {
        AVStream* st = format_->streams[i];
        const AVIndexEntry* first = avformat_index_get_entries_count(st) > 0 ? avformat_index_get_entry(st, 0) : nullptr;
        if (!first || first->timestamp == AV_NOPTS_VALUE) continue;
        const int64_t first_us = av_rescale_q(first->timestamp, st->time_base, AV_TIME_BASE_Q);
        if (first_us < earliest_us) {
            earliest = i;
            earliest_us = first_us;
            earliest_ts = first->timestamp;
        }
    }
    // Only a packet the seek by time would skip calls for this: an index built from the packets
    // read so far (a FLAC file after a seek) starts wherever reading went first, not at the start.
    if (earliest < 0 || earliest_us >= start_time_us_) return false;
    if (av_seek_frame(format_.get(), earliest, earliest_ts, AVSEEK_FLAG_BACKWARD) < 0) return false;
    read_since_seek_ = false;
    ahead_.clear();
    return true;
}

bool MediaInput::landsOnFirstPacket() {
    if (first_packet_us_ == AV_NOPTS_VALUE) return true;
    const AVPacket* first = packetAhead(0, 1);
    if (!first) return false;
    const int64_t ts = first->pts != AV_NOPTS_VALUE ? first->pts : first->dts;
    const int64_t at_us = toFileTimeUs(first->stream_index, ts);
    // A millisecond of slack for time stamps the container rounded.
    return at_us == AV_NOPTS_VALUE || at_us <= first_packet_us_ + 1000;
}

bool MediaInput::landsOnKeyFrameBefore(int64_t time_us) {
    PacketPtr packet = makePacket();
    // A few hundred packets of other streams at most before the video's first.
    for (int read = 0; read < 512; ++read) {
        if (readPacket(packet.get()) < 0) return false;
        const bool video = packet->stream_index == best_video_;
        const bool key = (packet->flags & AV_PKT_FLAG_KEY) != 0;
        // A millisecond of slack for time stamps the container rounded.
        const bool before = packet->pts == AV_NOPTS_VALUE || toFileTimeUs(best_video_, packet->pts) <= time_us + 1000;
        av_packet_unref(packet.get());
        if (video) return key && before;
    }
    return false;
}

bool MediaInput::landsDecodedBefore(int64_t time_us) {
    PacketPtr packet = makePacket();
    // Sound stored ahead of the pictures, and pictures stored without a time, are passed over.
    for (int read = 0; read < 512; ++read) {
        if (readPacket(packet.get()) < 0) return false;
        const bool video = packet->stream_index == best_video_;
        const int64_t ts = packet->dts != AV_NOPTS_VALUE ? packet->dts : packet->pts;
        av_packet_unref(packet.get());
        if (video && ts != AV_NOPTS_VALUE) return toFileTimeUs(best_video_, ts) <= time_us;
    }
    return false;
}

int MediaInput::readPacket(AVPacket* packet) {
    read_since_seek_ = true;
    int rc = 0;
    if (!ahead_.empty()) {
        av_packet_move_ref(packet, ahead_.front().get());
        ahead_.pop_front();
    } else {
        rc = av_read_frame(format_.get(), packet);
    }
    // The end of a file cut short is no end: the packets its index describes are missing.
    if (rc < 0) return ends_early_ ? kEndsEarly : rc;
    // Decode times a demuxer guessed for a stream timed by count are dropped: the count is the
    // one time line.
    if (packet->stream_index == counted_stream_) {
        packet->pts = packet->dts = AV_NOPTS_VALUE;
    } else if (isMpegVideo(stream(packet->stream_index)) && packet->dts != AV_NOPTS_VALUE) {
        if (packet->pts == AV_NOPTS_VALUE || pictureTimedAtDecoding(packet)) timeUnstampedPicture(packet);
    } else if (stamped_per_packet_ && packet->pts != AV_NOPTS_VALUE && packet->duration > 0) {
        const AVStream* st = stream(packet->stream_index);
        if (st && st->codecpar->codec_type == AVMEDIA_TYPE_AUDIO) timeSoundFrameBeforeRepeat(packet);
    }
    return rc;
}

bool MediaInput::pictureTimedAtDecoding(const AVPacket* packet) {
    if (!stamped_per_packet_ || packet->pts == AV_NOPTS_VALUE) return false;
    const size_t index = size_t(packet->stream_index);
    if (shown_after_decoding_.size() <= index) shown_after_decoding_.resize(index + 1, false);
    const int type = mpegPictureType(packet);
    if (packet->pts > packet->dts && type != AV_PICTURE_TYPE_B) shown_after_decoding_[index] = true;
    return packet->pts == packet->dts && shown_after_decoding_[index] && (type == AV_PICTURE_TYPE_I || type == AV_PICTURE_TYPE_P);
}

void MediaInput::findFirstDecodablePicture() {
    // The H.264 and HEVC decoders show nothing before a key frame (the pictures before it refer
    // to one the file does not hold); other decoders show what they can. Far more packets than
    // those of the seconds before a phone's next key frame; the packets read stay ahead of the
    // caller.
    constexpr size_t kMostAhead = 2048;
    if (best_video_ < 0) return;
    const AVCodecID codec = stream(best_video_)->codecpar->codec_id;
    if (codec != AV_CODEC_ID_H264 && codec != AV_CODEC_ID_HEVC) return;
    bool first = true;
    for (size_t i = 0;; ++i) {
        const AVPacket* packet = packetAhead(i, kMostAhead);
        if (!packet) return;
        if (packet->stream_index != best_video_) continue;
        if (packet->flags & AV_PKT_FLAG_KEY) {
            if (!first && packet->pts != AV_NOPTS_VALUE) first_decodable_picture_us_ = toFileTimeUs(best_video_, packet->pts);
            return;
        }
        first = false;
    }
}

int MediaInput::readPictureOrientation() {
    // A picture file holds its picture in its first packets; the ones read stay ahead of the
    // caller, so the picture is read from the file once.
    constexpr size_t kMostAhead = 16;
    size_t next = 0;
    return pictureOrientationOf(stream(best_video_)->codecpar, [this, &next]() -> const AVPacket* {
        while (const AVPacket* packet = packetAhead(next++, kMostAhead))
            if (packet->stream_index == best_video_) return packet;
        return nullptr;
    });
}

const AVPacket* MediaInput::packetAhead(size_t index, size_t most) {
    while (index >= ahead_.size()) {
        PacketPtr next = makePacket();
        if (ahead_.size() >= most || !next || av_read_frame(format_.get(), next.get()) < 0) return nullptr;
        ahead_.push_back(std::move(next));
    }
    return ahead_[index].get();
}

// An MPEG stream's packet carries the time of the first sound frame that starts in it. FFmpeg's
// reader gives a frame whose first bytes end a packet (too few to read its header from) the time
// of the next packet, which belongs to the frame after it: the two then share one time, and a
// copy of them holds two frames at one time (which no muxer takes), or, mended on writing, a
// frame one frame length late. The frame's own time is one frame before the next one's.
void MediaInput::timeSoundFrameBeforeRepeat(AVPacket* packet) {
    // Far more than the pictures between two sound frames.
    constexpr size_t kMostAhead = 64;
    for (size_t i = 0;; ++i) {
        const AVPacket* later = packetAhead(i, kMostAhead);
        if (!later) return;
        if (later->stream_index != packet->stream_index) continue;
        // Only a repeat: a time that falls further is a jump of the stream's clock, not this.
        if (later->pts == AV_NOPTS_VALUE || later->pts > packet->pts || packet->pts - later->pts >= packet->duration) return;
        const int64_t own = later->pts - packet->duration;
        if (packet->dts == packet->pts) packet->dts = own;
        packet->pts = own;
        return;
    }
}

// A program stream's packet carries the time of the first picture that starts in it: a picture
// that starts after another one in the same packet has none, and the demuxer gives a reference
// picture, shown after the B-frames decoded after it, only its decoding time (B-frames are shown
// when decoded, and get it as their time). Reference pictures are shown in decoding order, each
// when the next one is decoded.
void MediaInput::timeUnstampedPicture(AVPacket* packet) {
    // Far more than the B-frames between two reference pictures, and the packets of other
    // streams among them.
    constexpr size_t kMostAhead = 256;
    int64_t last_dts = packet->dts;
    for (size_t i = 0;; ++i) {
        const AVPacket* later = packetAhead(i, kMostAhead);
        if (!later) break;
        if (later->stream_index != packet->stream_index) continue;
        if (later->dts == AV_NOPTS_VALUE) return;
        const int type = mpegPictureType(later);
        const bool reference = type > 0 ? type != AV_PICTURE_TYPE_B
                                        : (later->flags & AV_PKT_FLAG_KEY) || later->pts == AV_NOPTS_VALUE || later->pts > later->dts;
        if (reference) {
            packet->pts = later->dts;
            return;
        }
        last_dts = later->dts;
    }
    // The last reference picture of the file: shown after the B-frames that follow it.
    if (packet->duration > 0) packet->pts = last_dts + packet->duration;
}

int64_t MediaInput::toFileTimeUs(int stream_index, int64_t pts) const {
    const AVStream* st = stream(stream_index);
    if (!st || pts == AV_NOPTS_VALUE) return AV_NOPTS_VALUE;
    return av_rescale_q(pts, st->time_base, AV_TIME_BASE_Q) - start_time_us_;
}

int64_t MediaInput::fromFileTimeUs(int stream_index, int64_t time_us) const {
    const AVStream* st = stream(stream_index);
    if (!st) return AV_NOPTS_VALUE;
    return av_rescale_q(time_us + start_time_us_, AV_TIME_BASE_Q, st->time_base);
}

}  // namespace kestrel::engine
