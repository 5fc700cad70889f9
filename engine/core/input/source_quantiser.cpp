#include "engine/core/input/source_quantiser.h"

#include "engine/core/ff_handles.h"
#include "engine/core/input/media_input.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/video_enc_params.h>
}
#include <array>

namespace kestrel::engine {

namespace {

// Pictures decoded from each of a few places through the stream: a clip that opens on a flat
// title and then shows detail is read where it shows it too.
constexpr int kPlaces = 4;
constexpr int kPicturesAPlace = 4;
constexpr int kPacketsAPlace = 60;  // at most, should a place's pictures not decode
constexpr double kShare = 0.95;

// H.264's quantisers run 0-51, VP9's 0-255.
using Counts = std::array<int64_t, 256>;

// Adds the quantiser of each of the picture's blocks; a picture whose decoder gives its own
// quantiser alone (VP9 without segments) counts it once.
void countBlocks(const AVFrame* frame, Counts& counts) {
    const AVFrameSideData* data = av_frame_get_side_data(frame, AV_FRAME_DATA_VIDEO_ENC_PARAMS);
    if (!data) return;
    auto* params = reinterpret_cast<AVVideoEncParams*>(data->data);
    if (params->nb_blocks == 0 && params->qp >= 0 && params->qp < int(counts.size())) ++counts[size_t(params->qp)];
    for (unsigned i = 0; i < params->nb_blocks; ++i) {
        const int q = params->qp + av_video_enc_params_block(params, i)->delta_qp;
        if (q >= 0 && q < int(counts.size())) ++counts[size_t(q)];
    }
}

}  // namespace

int coarseQuantiser(const MediaInput& input, int stream_index) {
    const AVStream* wanted = input.stream(stream_index);
    if (!wanted || (wanted->codecpar->codec_id != AV_CODEC_ID_H264 && wanted->codecpar->codec_id != AV_CODEC_ID_VP9)) return 0;
    AVFormatContext* raw = nullptr;
    if (avformat_open_input(&raw, input.path().c_str(), input.format()->iformat, nullptr) < 0) return 0;
    InputFormatPtr file(raw);
    // The input's own description of the stream: no second probe of the file. Its packets are
    // matched by their container id where it gives one (a transport stream's may come in
    // another order), else by their place.
    const auto ours = [&](const AVPacket* packet) {
        const AVStream* st = file->streams[packet->stream_index];
        return wanted->id != 0 ? st->id == wanted->id && st->codecpar->codec_type == AVMEDIA_TYPE_VIDEO
                               : packet->stream_index == stream_index;
    };
    const AVCodec* codec = avcodec_find_decoder(wanted->codecpar->codec_id);
    if (!codec) return 0;
    CodecContextPtr decoder(avcodec_alloc_context3(codec));
    if (!decoder || avcodec_parameters_to_context(decoder.get(), wanted->codecpar) < 0) return 0;
    decoder->export_side_data |= AV_CODEC_EXPORT_DATA_VIDEO_ENC_PARAMS;
    // Pictures come out as they are decoded: a few from each place, no frame threads' delay. The
    // quantisers are read before the loop filter, which is left out.
    decoder->thread_count = 1;
    decoder->skip_loop_filter = AVDISCARD_ALL;
    if (avcodec_open2(decoder.get(), codec, nullptr) < 0) return 0;
    PacketPtr packet = makePacket();
    FramePtr frame = makeFrame();
    if (!packet || !frame) return 0;
    Counts counts{};
    const int64_t length_us = input.durationUs();
    for (int place = 0; place < kPlaces; ++place) {
        if (place > 0) {
            if (length_us <= 0) break;
            // On the file's clock, from its start.
            const int64_t at = length_us * place / kPlaces + (file->start_time != AV_NOPTS_VALUE ? file->start_time : 0);
            if (av_seek_frame(file.get(), -1, at, AVSEEK_FLAG_BACKWARD) < 0) break;
            avcodec_flush_buffers(decoder.get());
        }
        int pictures = 0, packets = 0;
        while (pictures < kPicturesAPlace && packets < kPacketsAPlace && av_read_frame(file.get(), packet.get()) >= 0) {
            const bool picture = ours(packet.get());
            if (picture) {
                ++packets;
                avcodec_send_packet(decoder.get(), packet.get());
            }
            av_packet_unref(packet.get());
            while (picture && avcodec_receive_frame(decoder.get(), frame.get()) >= 0) {
                countBlocks(frame.get(), counts);
                av_frame_unref(frame.get());
                ++pictures;
            }
        }
    }
    int64_t total = 0;
    for (const int64_t n : counts) total += n;
    if (total == 0) return 0;
    int64_t reached = 0;
    for (size_t q = 0; q < counts.size(); ++q) {
        reached += counts[q];
        if (double(reached) >= kShare * double(total)) return int(q);
    }
    return 0;
}

}  // namespace kestrel::engine
