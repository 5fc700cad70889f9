#include "engine/core/timing/range_edges.h"

#include <algorithm>
#include <cstring>

namespace kestrel::engine {

namespace {

// Where the video's own time line starts on the file's: a first picture that starts within half
// an interval of the file's start (sound coded with priming samples starts a few milliseconds
// before it, as AC-3's 256 do in a program stream) is where the rule places the file's start,
// and a time asked counts from there, as the pictures' own times do; 0 elsewhere.
int64_t picturesLeadUs(const MediaInput& input, int64_t interval_us) {
    const int64_t first_us = firstPictureUs(input);
    if (first_us <= 0) return 0;
    return placedEdgeUs(0, PicturesAround{AV_NOPTS_VALUE, first_us}, interval_us) == first_us ? first_us : 0;
}

// The edge asked at edge_us placed by the rule, its time counted on the pictures' own time line.
// An edge the rule leaves where it was asked (inside a held picture) stays at edge_us.
int64_t placedOnPictures(int64_t edge_us, int64_t lead_us, const PicturesAround& around, int64_t interval_us) {
    const int64_t placed_us = placedEdgeUs(edge_us + lead_us, around, interval_us);
    return placed_us == around.on_screen_us || placed_us == around.next_us ? placed_us : edge_us;
}

}  // namespace

RangeEdges pictureEdges(MediaInput& input, int64_t start_us, int64_t end_us) {
    RangeEdges edges{start_us, end_us};
    const int index = input.bestVideoStream();
    if (index < 0 || input.isStillPicture() || (start_us <= 0 && end_us <= 0)) return edges;
    const int64_t interval_us = nominalPictureUs(input, index);
    const int64_t lead_us = picturesLeadUs(input, interval_us);
    const int64_t start_lead_us = start_us > 0 ? lead_us : 0;
    const PicturesAround at_start = picturesAround(input, index, std::max<int64_t>(start_us, 0) + start_lead_us);
    if (start_us > 0) edges.start_us = placedOnPictures(start_us, lead_us, at_start, interval_us);
    if (end_us <= 0) return edges;
    edges.end_us = placedOnPictures(end_us, lead_us, picturesAround(input, index, end_us + lead_us), interval_us);
    if (edges.end_us > edges.start_us) return edges;
    // Inside one picture: that picture, from its start.
    if (at_start.on_screen_us == AV_NOPTS_VALUE || at_start.next_us == AV_NOPTS_VALUE) return RangeEdges{start_us, end_us};
    return RangeEdges{std::max<int64_t>(at_start.on_screen_us, 0), at_start.next_us};
}

int64_t pictureEdgeUs(MediaInput& input, int64_t edge_us) {
    const int index = input.bestVideoStream();
    if (index < 0 || input.isStillPicture() || edge_us <= 0) return edge_us;
    const int64_t interval_us = nominalPictureUs(input, index);
    const int64_t lead_us = picturesLeadUs(input, interval_us);
    return placedOnPictures(edge_us, lead_us, picturesAround(input, index, edge_us + lead_us), interval_us);
}

}  // namespace kestrel::engine

namespace kestrel::engine {

namespace {

// Read-ahead past the start of a seek for the last packets: more than a group of pictures.
constexpr int64_t kTailReadUs = 3'000'000;

}  // namespace

int64_t firstPictureUs(const MediaInput& input) {
    const int index = input.bestVideoStream();
    const AVStream* st = input.stream(index);
    if (!st || st->start_time == AV_NOPTS_VALUE || input.countedPictureLength(index) != 0) return 0;
    if (const int64_t decodable_us = input.firstDecodablePictureUs(); decodable_us != AV_NOPTS_VALUE)
        return std::max<int64_t>(decodable_us, 0);
    return std::max<int64_t>(input.toFileTimeUs(index, st->start_time), 0);
}

int64_t picturesStartUs(const MediaInput& input) {
    const int index = input.bestVideoStream();
    if (index < 0 || input.isStillPicture()) return 0;
    return picturesLeadUs(input, nominalPictureUs(input, index));
}

int64_t contentEndUs(MediaInput& input) {
    const int64_t declared_us = input.durationUs();
    const int video = input.bestVideoStream(), audio = input.bestAudioStream();
    if (declared_us <= 0 || (video >= 0 && input.countedPictureLength(video) != 0)) return declared_us;
    if (!input.seekUs(std::max<int64_t>(declared_us - kTailReadUs, 0))) return declared_us;
    int64_t picture_end_us = 0, sound_end_us = 0, picture_us = 0, last_picture_at_us = INT64_MIN;
    PacketPtr packet = makePacket();
    while (input.readPacket(packet.get()) >= 0) {
        const int s = packet->stream_index;
        const int64_t ts = packet->pts != AV_NOPTS_VALUE ? packet->pts : packet->dts;
        if ((s == video || s == audio) && ts != AV_NOPTS_VALUE) {
            int64_t duration = std::max<int64_t>(packet->duration, 0);
            const AVStream* st = input.stream(s);
            if (duration == 0 && s == video && st->avg_frame_rate.num > 0)  // FLV leaves it out
                duration = av_rescale_q(1, av_inv_q(st->avg_frame_rate), st->time_base);
            const int64_t until = input.toFileTimeUs(s, ts + duration);
            int64_t& end = s == video ? picture_end_us : sound_end_us;
            end = std::max(end, until);
            // The last picture's own length (not that of a picture held for seconds before it).
            if (const int64_t at_us = input.toFileTimeUs(s, ts); s == video && at_us >= last_picture_at_us) {
                last_picture_at_us = at_us;
                picture_us = until - at_us;
            }
        }
        av_packet_unref(packet.get());
    }
    input.seekUs(0);
    // Sound that outlasts the last picture by less than a picture is the coder's padding: the
    // picture is not held on for it.
    int64_t end_us = std::max(picture_end_us, sound_end_us);
    if (picture_end_us > 0 && sound_end_us < picture_end_us + picture_us) end_us = picture_end_us;
    // No stamps read, or a file longer than it says: the declared length stands. A transport or
    // program stream states none: FFmpeg counts one from its first stamp to its last packet's,
    // without that picture's own time, so the packets' end stands there.
    const bool counted_to_last_stamp = input.format()->duration_estimation_method == AVFMT_DURATION_FROM_PTS;
    return end_us > 0 && (end_us < declared_us || counted_to_last_stamp) ? end_us : declared_us;
}

int64_t shownLengthUs(MediaInput& input) {
    const AVFormatContext* format = input.format();
    if (format && format->duration_estimation_method == AVFMT_DURATION_FROM_PTS) return contentEndUs(input);
    return input.durationUs();
}

bool copiedEndIsExact(MediaInput& input, int video_stream, int64_t end_us) {
    if (video_stream < 0 || end_us <= 0 || end_us >= input.durationUs()) return true;
    if (!input.seekUs(end_us)) return false;
    bool exact = true, past_end = false;
    int after_end = 0;
    PacketPtr packet = makePacket();
    while (exact && input.readPacket(packet.get()) >= 0) {
        const bool ours = packet->stream_index == video_stream;
        const int64_t ts = packet->pts != AV_NOPTS_VALUE ? packet->pts : packet->dts;
        const int64_t time_us = ours ? input.toFileTimeUs(video_stream, ts) : AV_NOPTS_VALUE;
        av_packet_unref(packet.get());
        if (!ours || time_us == AV_NOPTS_VALUE) continue;
        if (time_us >= end_us) {
            past_end = true;
        } else if (past_end) {
            exact = false;  // shown before the end, decoded after a picture shown past it
        }
        if (past_end && ++after_end > kReorderPackets) break;
    }
    input.seekUs(0);
    return exact;
}

}  // namespace kestrel::engine

namespace kestrel::engine {

bool trimSoundPacketToRange(AVPacket* packet, const AVStream* stream, int64_t packet_us, int64_t start_us,
                            int64_t end_us) {
    const AVCodecParameters* par = stream->codecpar;
    const int bits = av_get_bits_per_sample(par->codec_id);
    const int channels = par->ch_layout.nb_channels;
    const int rate = par->sample_rate;
    if (par->codec_type != AVMEDIA_TYPE_AUDIO || bits <= 0 || bits % 8 != 0 || channels <= 0 || rate <= 0 ||
        packet_us == AV_NOPTS_VALUE)
        return true;
    const int frame_bytes = par->block_align > 0 ? par->block_align : bits / 8 * channels;
    const int64_t samples = packet->size / frame_bytes;
    // Samples are counted from the packet's start; a sample belongs to the range where it starts.
    const auto sampleAt = [&](int64_t time_us) {
        return std::clamp<int64_t>(av_rescale_rnd(time_us - packet_us, rate, 1000000, AV_ROUND_NEAR_INF), 0, samples);
    };
    const int64_t first = sampleAt(start_us);
    const int64_t end = end_us > 0 ? sampleAt(end_us) : samples;
    if (end <= first) return false;
    if (first == 0 && end == samples) return true;
    packet->data += first * frame_bytes;
    packet->size = int((end - first) * frame_bytes);
    const int64_t moved = av_rescale_q(first, AVRational{1, rate}, stream->time_base);
    if (packet->pts != AV_NOPTS_VALUE) packet->pts += moved;
    if (packet->dts != AV_NOPTS_VALUE) packet->dts += moved;
    packet->duration = av_rescale_q(end - first, AVRational{1, rate}, stream->time_base);
    return true;
}

bool containerTrimsSound(const AVOutputFormat* format) {
    if (!format || !format->name) return false;
    for (const char* name : {"mp4", "mov", "ipod", "3gp", "3g2", "psp", "ismv", "f4v"})
        if (std::strcmp(format->name, name) == 0) return true;
    return false;
}

bool keepCopiedSoundPacket(AVPacket* packet, const AVStream* stream, int64_t packet_us, int64_t duration_us,
                           int64_t start_us, int64_t end_us, bool container_trims, bool sbr_on_edges) {
    if (packet_us == AV_NOPTS_VALUE) return true;
    duration_us = std::max<int64_t>(duration_us, 0);
    const int64_t packet_end_us = packet_us + duration_us;
    const bool trims_start = container_trims && !(sbr_on_edges && sbrSound(stream->codecpar));
    // The packet before the one holding the start goes too, hidden whole with that one's part
    // before the range: the decoder's pre-roll, without which the range's first frame decodes as
    // a fade from silence (a phone's 2112 samples of priming hide one so before the first sound).
    const int64_t preroll_us = trims_start ? duration_us : 0;
    if (packet_us + std::max<int64_t>(duration_us, 1) + preroll_us <= start_us) return false;  // wholly before
    if (!trims_start) {
        // From the file's start on, the range has no start edge to split a packet.
        const int64_t middle_us = packet_us + duration_us / 2;
        if (start_us > 0 && middle_us < start_us) return false;
        if (!container_trims) return end_us <= 0 || middle_us < end_us;
    }
    if (end_us <= 0) return true;
    if (packet_us >= end_us) return false;
    if (packet_end_us > end_us && packet->duration > 0) {
        const int64_t kept = av_rescale_q(end_us - packet_us, AV_TIME_BASE_Q, stream->time_base);
        packet->duration = std::clamp<int64_t>(kept, 1, packet->duration);
    }
    return true;
}

bool sbrSound(const AVCodecParameters* par) {
    return par->codec_id == AV_CODEC_ID_AAC && (par->profile == FF_PROFILE_AAC_HE || par->profile == FF_PROFILE_AAC_HE_V2);
}

bool soundCopiesToTheSample(const AVCodecParameters* par) {
    const int bits = av_get_bits_per_sample(par->codec_id);
    return par->codec_type == AVMEDIA_TYPE_AUDIO && bits > 0 && bits % 8 == 0;
}

bool soundCodedAgainAtTheSample(const AVCodecParameters* par) {
    if (par->codec_type != AVMEDIA_TYPE_AUDIO || soundCopiesToTheSample(par)) return false;
    // Without a usable encoder of its own codec (DTS's is experimental) the whole blocks are
    // copied, as before: a range a few milliseconds long at each edge beats no file.
    const AVCodec* encoder = avcodec_find_encoder(par->codec_id);
    return encoder && !(encoder->capabilities & AV_CODEC_CAP_EXPERIMENTAL);
}

}  // namespace kestrel::engine
