#include "engine/core/input/source_coding.h"

#include "engine/core/ff_handles.h"
#include "engine/core/input/hdr_transfer.h"
#include "engine/core/input/media_input.h"
#include "engine/core/input/shown_matrix.h"
#include "engine/core/input/source_quantiser.h"
#include "engine/core/input/source_shape.h"
#include "engine/core/input/stream_decoder.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
}
#include <algorithm>
#include <cstring>

namespace kestrel::engine {

namespace {

// Packets are counted over this much of the stream, or to its end: enough for a steady average
// of a recording, little to read before a job starts.
constexpr int64_t kCountedUs = 6'000'000;
constexpr int64_t kCountedBytes = 24 << 20;

// MPEG-1/2 and the elementary streams of program and transport streams state at most a ceiling
// (the sequence header's rate), never the average.
bool statesAverage(const AVCodecParameters* par) {
    return par->bit_rate > 0 && par->codec_id != AV_CODEC_ID_MPEG2VIDEO && par->codec_id != AV_CODEC_ID_MPEG1VIDEO;
}

// Whether the file's stream `st` is the input's stream_index: by its container id (program
// stream id, PID, track) where the container gives one, else by its place.
bool sameStream(const AVStream* st, int index, const AVStream* wanted, int stream_index) {
    return wanted->id != 0 ? st->id == wanted->id && st->codecpar->codec_type == wanted->codecpar->codec_type
                           : index == stream_index;
}

struct Counted {
    int64_t bit_rate = 0;
    int gop_length = 0;
};

// A transport stream's rate is its multiplex's: packet headers, tables and, at a constant rate,
// the null packets it is padded with (a third of a 16 Mbit/s multiplex around 12 Mbit/s of
// pictures), none of them a stream's.
bool fileRateCountsPadding(const AVFormatContext* file) {
    return file->iformat && std::strcmp(file->iformat->name, "mpegts") == 0;
}

// The stream's share of the file's rate (its bytes over its length): the file's less the rates
// its other streams state; 0 where one of them states none, or the file's rate counts padding.
int64_t shareOfFileRate(const MediaInput& input, int stream_index) {
    const AVFormatContext* file = input.format();
    if (file->bit_rate <= 0 || fileRateCountsPadding(file)) return 0;
    int64_t rate = file->bit_rate;
    for (unsigned i = 0; i < file->nb_streams; ++i) {
        if (int(i) == stream_index) continue;
        if (file->streams[i]->codecpar->bit_rate <= 0) return 0;
        rate -= file->streams[i]->codecpar->bit_rate;
    }
    return rate > 0 ? rate : 0;
}

// The stream's packets read through a reader of its own: the distance between its first two
// key pictures and, where rate_wanted, their bytes over their decoding span.
Counted countPackets(const MediaInput& input, int stream_index, bool rate_wanted) {
    Counted counted;
    const AVStream* wanted = input.stream(stream_index);
    AVFormatContext* raw = nullptr;
    if (avformat_open_input(&raw, input.path().c_str(), input.format()->iformat, nullptr) < 0) return counted;
    InputFormatPtr file(raw);
    PacketPtr packet(av_packet_alloc());
    if (!packet) return counted;
    int64_t bytes = 0, read = 0, first_dts = AV_NOPTS_VALUE, last_dts = AV_NOPTS_VALUE, last_duration = 0;
    int pictures = 0, first_key = -1;
    AVRational time_base{0, 1};
    while (read < kCountedBytes && av_read_frame(file.get(), packet.get()) >= 0) {
        read += packet->size;
        const AVStream* st = file->streams[packet->stream_index];
        const bool same = sameStream(st, packet->stream_index, wanted, stream_index);
        if (!same) {
            av_packet_unref(packet.get());
            continue;
        }
        time_base = st->time_base;
        if (packet->flags & AV_PKT_FLAG_KEY) {
            if (first_key < 0) first_key = pictures;
            else if (counted.gop_length == 0) counted.gop_length = pictures - first_key;
            if (counted.gop_length > 0 && !rate_wanted) break;
        }
        ++pictures;
        bytes += packet->size;
        if (packet->dts != AV_NOPTS_VALUE) {
            if (first_dts == AV_NOPTS_VALUE) first_dts = packet->dts;
            last_dts = std::max(last_dts == AV_NOPTS_VALUE ? packet->dts : last_dts, packet->dts);
            last_duration = packet->duration;
        }
        av_packet_unref(packet.get());
        if (first_dts != AV_NOPTS_VALUE && av_rescale_q(last_dts - first_dts, time_base, AV_TIME_BASE_Q) >= kCountedUs) break;
    }
    if (!rate_wanted || first_dts == AV_NOPTS_VALUE || time_base.den <= 0 || pictures < 2) return counted;
    // The span of the packets counted: to the end of the last one.
    int64_t span = last_dts - first_dts;
    span += last_duration > 0 ? last_duration : span / (pictures - 1);
    const int64_t span_us = av_rescale_q(span, time_base, AV_TIME_BASE_Q);
    if (span_us > 0) counted.bit_rate = av_rescale(bytes * 8, AV_TIME_BASE, span_us);
    return counted;
}

// Packets read for a first picture at the most: a stream that decodes none by then states no
// HDR10 data a player would see at its start either.
constexpr int kFirstPicturePackets = 64;

template <typename T>
std::optional<T> sideDataOf(const uint8_t* data, size_t size) {
    if (!data || size < sizeof(T)) return std::nullopt;
    T value;
    std::memcpy(&value, data, sizeof(T));
    return value;
}

// The HDR10 data the container states for the stream (Matroska's and MP4's colour boxes).
void readStreamSideData(const AVStream* st, SourceColours& colours) {
    for (int i = 0; i < st->nb_side_data; ++i) {
        const AVPacketSideData& side = st->side_data[i];
        if (side.type == AV_PKT_DATA_MASTERING_DISPLAY_METADATA)
            colours.mastering_display = sideDataOf<AVMasteringDisplayMetadata>(side.data, side.size);
        else if (side.type == AV_PKT_DATA_CONTENT_LIGHT_LEVEL)
            colours.content_light = sideDataOf<AVContentLightMetadata>(side.data, side.size);
    }
}

// The HDR10 data the decoder hands on with the stream's first picture.
void decodeFirstPictureSideData(const MediaInput& input, int stream_index, MediaInput::Hdr10Data& hdr10) {
    const AVStream* wanted = input.stream(stream_index);
    AVFormatContext* raw = nullptr;
    if (avformat_open_input(&raw, input.path().c_str(), input.format()->iformat, nullptr) < 0) return;
    InputFormatPtr file(raw);
    if (avformat_find_stream_info(file.get(), nullptr) < 0) return;
    const AVStream* st = nullptr;
    for (unsigned i = 0; i < file->nb_streams && !st; ++i)
        if (sameStream(file->streams[i], int(i), wanted, stream_index)) st = file->streams[i];
    if (!st) return;
    const std::unique_ptr<StreamDecoder> decoder =
        StreamDecoder::open(st, nullptr, PictureBuffers::FfmpegPools, DecoderThreads::One);
    PacketPtr packet(av_packet_alloc());
    FramePtr frame(av_frame_alloc());
    if (!decoder || !packet || !frame) return;
    bool decoded = false;
    for (int read = 0; !decoded && read < kFirstPicturePackets;) {
        const bool more = av_read_frame(file.get(), packet.get()) >= 0;
        if (more && packet->stream_index != st->index) {
            av_packet_unref(packet.get());
            continue;
        }
        ++read;
        decoder->send(more ? packet.get() : nullptr);
        av_packet_unref(packet.get());
        decoded = decoder->receive(frame.get()) >= 0;
        if (!more) break;
    }
    if (!decoded) return;
    if (const AVFrameSideData* side = av_frame_get_side_data(frame.get(), AV_FRAME_DATA_MASTERING_DISPLAY_METADATA))
        hdr10.mastering_display = sideDataOf<AVMasteringDisplayMetadata>(side->data, side->size);
    if (const AVFrameSideData* side = av_frame_get_side_data(frame.get(), AV_FRAME_DATA_CONTENT_LIGHT_LEVEL))
        hdr10.content_light = sideDataOf<AVContentLightMetadata>(side->data, side->size);
}

// The HDR10 data of the stream's first picture, decoded through a reader of its own: HEVC and
// H.264 carry it in SEI messages, which the decoder hands on as the frame's side data. Decoded
// once per opened file, as every path that codes its pictures asks.
void readFirstPictureSideData(const MediaInput& input, int stream_index, SourceColours& colours) {
    if (const MediaInput::Hdr10Data* remembered = input.rememberedFirstPictureHdr10(stream_index)) {
        colours.mastering_display = remembered->mastering_display;
        colours.content_light = remembered->content_light;
        return;
    }
    MediaInput::Hdr10Data read;
    decodeFirstPictureSideData(input, stream_index, read);
    input.rememberFirstPictureHdr10(stream_index, read);
    colours.mastering_display = read.mastering_display;
    colours.content_light = read.content_light;
}

}  // namespace

bool SourceColours::hdr() const { return isHdrTransfer(transfer); }

bool SourceCoding::interlaced() const { return field_order != AV_FIELD_UNKNOWN && field_order != AV_FIELD_PROGRESSIVE; }

bool SourceCoding::topFieldFirst() const { return field_order == AV_FIELD_TT || field_order == AV_FIELD_TB; }

SourceCoding describePictureCoding(const MediaInput& input, int stream_index) {
    SourceCoding coding;
    AVStream* st = input.stream(stream_index);
    if (!st) return coding;
    const AVCodecParameters* par = st->codecpar;
    coding.codec = par->codec_id;
    coding.width = par->width;
    coding.height = par->height;
    coding.sample_aspect = shownSampleAspect(input, stream_index);
    coding.field_order = par->field_order;
    coding.frame_rate = nominalRate(input, stream_index);
    coding.colours.pixel_format = par->format;
    coding.colours.primaries = par->color_primaries;
    coding.colours.transfer = par->color_trc;
    // A stream that states no matrix is described with the one a player reads it with.
    coding.colours.matrix =
        static_cast<AVColorSpace>(matrixAsShown(par->color_space, par->format, par->color_trc, par->width, par->height));
    coding.colours.range = par->color_range;
    return coding;
}

StreamRates describeRates(const MediaInput& input, int stream_index) {
    StreamRates rates;
    const AVStream* st = input.stream(stream_index);
    if (!st) return rates;
    const AVCodecParameters* par = st->codecpar;
    for (int i = 0; i < st->nb_side_data; ++i) {
        if (st->side_data[i].type != AV_PKT_DATA_CPB_PROPERTIES) continue;
        const auto* cpb = reinterpret_cast<const AVCPBProperties*>(st->side_data[i].data);
        rates.max_rate = cpb->max_bitrate;
        rates.buffer_bits = cpb->buffer_size;
        if (cpb->avg_bitrate > 0) rates.bit_rate = cpb->avg_bitrate;
    }
    if (statesAverage(par)) {
        rates.bit_rate = par->bit_rate;
    } else {
        // Where the other streams state their rates, the file's bytes tell this one's average
        // over the whole file; otherwise its packets are counted over its first seconds.
        const int64_t share = shareOfFileRate(input, stream_index);
        const Counted counted = countPackets(input, stream_index, share <= 0);
        rates.gop_length = counted.gop_length;
        if (share > 0) rates.bit_rate = share;
        else if (counted.bit_rate > 0) rates.bit_rate = counted.bit_rate;
        if (rates.bit_rate <= 0) rates.bit_rate = par->bit_rate;
    }
    // Pictures coded at a constant rate state it as their ceiling: what a count over a few
    // seconds or a share of the file finds above it is another stream's or the container's.
    if (rates.max_rate > 0 && rates.bit_rate > rates.max_rate) rates.bit_rate = rates.max_rate;
    return rates;
}

SourceCoding describeCoding(const MediaInput& input, int stream_index, bool to_code_again) {
    SourceCoding coding = describePictureCoding(input, stream_index);
    AVStream* st = input.stream(stream_index);
    if (!st) return coding;
    if (to_code_again) coding.coarse_quantiser = coarseQuantiser(input, stream_index);
    // Only an HDR picture's light is mapped by its HDR10 data; a stream that states it is read
    // once here, for every path that codes the pictures again as the source.
    if (coding.colours.hdr()) {
        readStreamSideData(st, coding.colours);
        if (!coding.colours.mastering_display && !coding.colours.content_light)
            readFirstPictureSideData(input, stream_index, coding.colours);
    }
    const StreamRates rates = describeRates(input, stream_index);
    coding.bit_rate = rates.bit_rate;
    coding.max_rate = rates.max_rate;
    coding.buffer_bits = rates.buffer_bits;
    coding.gop_length = rates.gop_length;
    return coding;
}

}  // namespace kestrel::engine
