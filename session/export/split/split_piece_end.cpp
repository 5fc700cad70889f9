#include "session/export/split/split_piece_end.h"

#include "engine/core/input/media_input.h"

extern "C" {
#include <libavformat/avformat.h>
}

#include <algorithm>
#include <memory>

namespace kestrel::session {
namespace {

struct InputCloser {
    void operator()(AVFormatContext* context) const { avformat_close_input(&context); }
};
struct PacketFreer {
    void operator()(AVPacket* packet) const { av_packet_free(&packet); }
};
using Input = std::unique_ptr<AVFormatContext, InputCloser>;

Input openInput(const QString& path) {
    AVFormatContext* raw = nullptr;
    if (avformat_open_input(&raw, path.toUtf8().constData(), nullptr, nullptr) < 0) return nullptr;
    Input input(raw);
    if (avformat_find_stream_info(input.get(), nullptr) < 0) return nullptr;
    return input;
}

// The stream a file's length is measured on: its video, else its sound; -1 when none. An
// album track's cover picture is no video: one still beside the sound.
int mainStream(AVFormatContext* input, bool video_only) {
    int video = av_find_best_stream(input, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
    if (video >= 0 && (input->streams[video]->disposition & AV_DISPOSITION_ATTACHED_PIC)) video = -1;
    if (video >= 0 || video_only) return video;
    return av_find_best_stream(input, AVMEDIA_TYPE_AUDIO, -1, -1, nullptr, 0);
}

// The file's time line starts at its container start time (the first packet of any stream).
int64_t fileStart(const AVFormatContext* input, const AVStream* st) {
    if (input->start_time != AV_NOPTS_VALUE) return av_rescale_q(input->start_time, AV_TIME_BASE_Q, st->time_base);
    return st->start_time != AV_NOPTS_VALUE ? st->start_time : 0;
}

// The usual length of one packet of the stream, for writers that leave packet durations out:
// one frame (or one sound frame).
int64_t usualPacketLength(const AVStream* st) {
    if (st->codecpar->codec_type == AVMEDIA_TYPE_VIDEO) {
        const AVRational rate = st->avg_frame_rate.num > 0 ? st->avg_frame_rate : st->r_frame_rate;
        if (rate.num > 0 && rate.den > 0) return av_rescale_q(1, av_inv_q(rate), st->time_base);
    } else if (st->codecpar->sample_rate > 0 && st->codecpar->frame_size > 0) {
        return av_rescale_q(st->codecpar->frame_size, AVRational{1, st->codecpar->sample_rate}, st->time_base);
    }
    return 0;
}

}  // namespace

int64_t mediaEndUs(const QString& path) {
    Input input = openInput(path);
    if (!input) return -1;
    // A file cut short ends where its data stops, not where its pictures do: no length to split.
    if (engine::indexPastFileEnd(input.get())) return -1;
    const int stream = mainStream(input.get(), false);
    if (stream < 0) return -1;
    // Beside a picture, the sound says how long the last picture is held: players show it until
    // the sound ends.
    const int sound = input->streams[stream]->codecpar->codec_type == AVMEDIA_TYPE_VIDEO
                          ? av_find_best_stream(input.get(), AVMEDIA_TYPE_AUDIO, -1, -1, nullptr, 0)
                          : -1;
    int64_t ends_us[2] = {AV_NOPTS_VALUE, AV_NOPTS_VALUE};
    const AVStream* picture = input->streams[stream];
    const int64_t picture_us = av_rescale_q(usualPacketLength(picture), picture->time_base, AV_TIME_BASE_Q);
    std::unique_ptr<AVPacket, PacketFreer> packet(av_packet_alloc());
    while (av_read_frame(input.get(), packet.get()) >= 0) {
        const int index = packet->stream_index;
        const int64_t pts = packet->pts != AV_NOPTS_VALUE ? packet->pts : packet->dts;
        if ((index == stream || index == sound) && pts != AV_NOPTS_VALUE) {
            const AVStream* st = input->streams[index];
            const int64_t length = packet->duration > 0 ? packet->duration : usualPacketLength(st);
            const int64_t end_us = av_rescale_q(pts + length - fileStart(input.get(), st), st->time_base, AV_TIME_BASE_Q);
            int64_t& end = ends_us[index == stream ? 0 : 1];
            end = end == AV_NOPTS_VALUE ? end_us : std::max(end, end_us);
        }
        av_packet_unref(packet.get());
    }
    if (ends_us[0] == AV_NOPTS_VALUE) return -1;
    // Sound that outlasts the last picture by less than a picture is the coder's padding.
    if (ends_us[1] != AV_NOPTS_VALUE && ends_us[1] >= ends_us[0] + picture_us) return ends_us[1];
    return ends_us[0];
}

}  // namespace kestrel::session
