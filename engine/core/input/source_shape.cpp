#include "engine/core/input/source_shape.h"

#include "engine/core/ff_handles.h"
#include "engine/core/input/media_input.h"
#include "engine/core/timing/picture_intervals.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/display.h>
#include <libavutil/pixdesc.h>
}
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

namespace kestrel::engine {

namespace {

AVRational validAspect(AVRational sar) {
    if (sar.num <= 0 || sar.den <= 0) return AVRational{1, 1};
    av_reduce(&sar.num, &sar.den, sar.num, sar.den, 1 << 20);
    return sar;
}

bool carriesAlpha(int pixel_format) {
    const AVPixFmtDescriptor* d = av_pix_fmt_desc_get(static_cast<AVPixelFormat>(pixel_format));
    return d && (d->flags & AV_PIX_FMT_FLAG_ALPHA);
}

// Rates a container guesses for holds and dropped pictures: the average lies away from the
// stream's base rate by more than rounding.
bool ratesDisagree(AVRational average, AVRational base) {
    if (average.num <= 0 || average.den <= 0 || base.num <= 0 || base.den <= 0) return false;
    return std::fabs(av_q2d(average) / av_q2d(base) - 1.0) > 0.01;
}

int orientationOf(const AVFrame* frame) {
    if (const AVDictionaryEntry* tag = av_dict_get(frame->metadata, "Orientation", nullptr, 0)) {
        const int value = std::atoi(tag->value);
        if (value >= 1 && value <= 8) return value;
    }
    if (const AVFrameSideData* side = av_frame_get_side_data(frame, AV_FRAME_DATA_DISPLAYMATRIX)) {
        double counter_clockwise = av_display_rotation_get(reinterpret_cast<const int32_t*>(side->data));
        if (std::isnan(counter_clockwise)) return 1;
        switch (normalizedAngle(static_cast<int>(std::lround(-counter_clockwise / 90.0)) * 90)) {
        case 90: return 6;
        case 180: return 3;
        case 270: return 8;
        default: return 1;
        }
    }
    return 1;
}

bool known(AVRational rate) { return rate.num > 0 && rate.den > 0; }

// Rates above this are a container's clock, not a picture rate.
constexpr AVRational kFinest{240, 1};

// Pictures' times are read over this much of the stream, or to its end: enough for a recording's
// bursts, little to read before a job starts.
constexpr int64_t kTimedUs = 6'000'000;
constexpr int kTimedPictures = 360;
constexpr int64_t kTimedBytes = 24 << 20;

// A rate cameras and editors keep: whole, or an NTSC rate. An average of uneven times is seldom one.
bool isUsualRate(AVRational rate) {
    if (rate.den == 1) return true;
    for (const int base : {24, 30, 48, 60, 120, 240})
        if (av_cmp_q(rate, AVRational{base * 1000, 1001}) == 0) return true;
    return false;
}

// The stream's first pictures as a reader of its own reads them (the input's position does not
// move): their presentation times, and the one length the container states for nearly all of
// them (0 where it states lengths that differ, or none), in the stream's time base.
struct FirstPictures {
    std::vector<int64_t> times;
    int64_t stated_length = 0;
};

FirstPictures readFirstPictures(const MediaInput& input, int stream_index) {
    FirstPictures pictures;
    const AVStream* wanted = input.stream(stream_index);
    AVFormatContext* raw = nullptr;
    if (avformat_open_input(&raw, input.path().c_str(), input.format()->iformat, nullptr) < 0) return pictures;
    InputFormatPtr file(raw);
    // Streams are matched by their container id (track, PID) where the container gives one.
    const auto same = [&](const AVStream* st, int index) {
        return wanted->id != 0 ? st->id == wanted->id && st->codecpar->codec_type == wanted->codecpar->codec_type
                               : index == stream_index;
    };
    // The other streams' packets are not read where the container can skip them.
    for (unsigned i = 0; i < file->nb_streams; ++i)
        if (!same(file->streams[i], int(i))) file->streams[i]->discard = AVDISCARD_ALL;
    PacketPtr packet = makePacket();
    std::vector<int64_t> lengths;
    int64_t read = 0, first = AV_NOPTS_VALUE;
    while (read < kTimedBytes && int(pictures.times.size()) < kTimedPictures && av_read_frame(file.get(), packet.get()) >= 0) {
        read += packet->size;
        const AVStream* st = file->streams[packet->stream_index];
        const int64_t time = packet->pts != AV_NOPTS_VALUE ? packet->pts : packet->dts;
        if (same(st, packet->stream_index) && time != AV_NOPTS_VALUE) {
            const int64_t in_wanted = av_rescale_q(time, st->time_base, wanted->time_base);
            pictures.times.push_back(in_wanted);
            lengths.push_back(av_rescale_q(packet->duration, st->time_base, wanted->time_base));
            if (first == AV_NOPTS_VALUE) first = in_wanted;
            if (av_rescale_q(in_wanted - first, wanted->time_base, AV_TIME_BASE_Q) >= kTimedUs) {
                av_packet_unref(packet.get());
                break;
            }
        }
        av_packet_unref(packet.get());
    }
    if (lengths.empty()) return pictures;
    std::vector<int64_t> sorted = lengths;
    std::nth_element(sorted.begin(), sorted.begin() + long(sorted.size() / 2), sorted.end());
    const int64_t middle = sorted[sorted.size() / 2];
    const auto same_length = std::count(lengths.begin(), lengths.end(), middle);
    if (middle > 0 && size_t(same_length) * 10 >= lengths.size() * 9) pictures.stated_length = middle;
    return pictures;
}

}  // namespace

AVRational nominalRate(const MediaInput& input, int stream_index) {
    AVStream* st = input.stream(stream_index);
    if (!st || st->codecpar->codec_type != AVMEDIA_TYPE_VIDEO) return AVRational{0, 1};
    const AVRational stated = av_guess_frame_rate(input.format(), st, nullptr);
    if (input.isStillPicture() || input.countedPictureLength(stream_index) > 0) return stated;
    // A usual rate as the average (a steady 25 or 29.97) needs no reading of the pictures.
    if (!known(st->avg_frame_rate) || isUsualRate(st->avg_frame_rate)) return stated;
    AVRational rate = stated;
    if (input.rememberedRate(stream_index, &rate)) return rate;
    // The file states one length for its pictures that is longer than the grid their times lie
    // on, and so a rate below it: the length (and the rate) is their average, as a copy into
    // Matroska states it. The pictures' own grid is their rate. Where the lengths follow the
    // times (MP4's), or the grid is the stated rate, the stated rate stands.
    const FirstPictures pictures = readFirstPictures(input, stream_index);
    const AVRational grid = gridPictureRate(pictures.times, st->time_base);
    if (known(grid) && av_cmp_q(grid, kFinest) <= 0 && pictures.stated_length > 0 &&
        av_q2d(grid) > av_q2d(stated) * 1.01 &&
        double(pictures.stated_length) * av_q2d(st->time_base) > 1.01 / av_q2d(grid))
        rate = grid;
    input.rememberRate(stream_index, rate);
    return rate;
}

AVRational codingRate(AVRational stated, AVRational average) {
    const bool stated_known = known(stated) && av_cmp_q(stated, kFinest) <= 0;
    if (stated_known && !(known(average) && av_q2d(average) > av_q2d(stated) * 1.01)) return stated;
    if (known(average)) return average;
    return stated_known ? stated : AVRational{0, 1};
}

int squarePixelWidth(int width, AVRational sample_aspect) {
    const AVRational sar = validAspect(sample_aspect);
    if (width <= 0) return 0;
    return std::max<int>(1, static_cast<int>(av_rescale(width, sar.num, sar.den)));
}

int SourceShape::squareWidth() const { return squarePixelWidth(coded_width, sample_aspect); }
int SourceShape::squareHeight() const { return coded_height; }
int SourceShape::displayWidth() const { return turnsSideways() ? squareHeight() : squareWidth(); }
int SourceShape::displayHeight() const { return turnsSideways() ? squareWidth() : squareHeight(); }

VideoSettings uprightSettings(const SourceShape& shape) {
    VideoSettings settings;
    settings.square_pixels = true;
    settings.rotation_deg = normalizedAngle(shape.rotation_deg);
    // Mirrored before the turn = turned, then mirrored across the axis the turn moved there.
    if (shape.mirrored) (shape.turnsSideways() ? settings.vflip : settings.hflip) = true;
    return settings;
}

void orientationToTurn(int exif_orientation, int* rotation_deg, bool* mirrored) {
    // 2 mirror; 3 half turn; 4 mirror + half turn (upside down); 5 mirror + turn left (transpose);
    // 6 turn right; 7 mirror + turn right (transverse); 8 turn left.
    static const int kTurn[9] = {0, 0, 0, 180, 180, 270, 90, 90, 270};
    static const bool kMirror[9] = {false, false, true, false, true, true, false, true, false};
    const int o = exif_orientation >= 1 && exif_orientation <= 8 ? exif_orientation : 1;
    *rotation_deg = kTurn[o];
    *mirrored = kMirror[o];
}

int pictureOrientationOf(const AVCodecParameters* par, const std::function<const AVPacket*()>& next_packet) {
    const AVCodec* codec = par ? avcodec_find_decoder(par->codec_id) : nullptr;
    if (!codec) return 1;
    CodecContextPtr decoder(avcodec_alloc_context3(codec));
    if (!decoder || avcodec_parameters_to_context(decoder.get(), par) < 0) return 1;
    decoder->thread_count = 1;
    if (avcodec_open2(decoder.get(), codec, nullptr) < 0) return 1;
    FramePtr frame = makeFrame();
    while (const AVPacket* packet = next_packet()) {
        avcodec_send_packet(decoder.get(), packet);
        if (avcodec_receive_frame(decoder.get(), frame.get()) >= 0) return orientationOf(frame.get());
    }
    avcodec_send_packet(decoder.get(), nullptr);
    if (avcodec_receive_frame(decoder.get(), frame.get()) >= 0) return orientationOf(frame.get());
    return 1;
}

AVRational shownSampleAspect(const MediaInput& input, int stream_index) {
    AVStream* st = input.stream(stream_index);
    if (!st) return AVRational{1, 1};
    return validAspect(av_guess_sample_aspect_ratio(input.format(), st, nullptr));
}

SourceShape describeSource(const MediaInput& input, int stream_index) {
    SourceShape shape;
    const AVStream* st = input.stream(stream_index);
    if (!st || st->codecpar->codec_type != AVMEDIA_TYPE_VIDEO) return shape;
    const AVCodecParameters* par = st->codecpar;
    shape.coded_width = par->width;
    shape.coded_height = par->height;
    shape.sample_aspect = shownSampleAspect(input, stream_index);
    if (input.isStillPicture()) {
        orientationToTurn(input.pictureOrientation(), &shape.rotation_deg, &shape.mirrored);
    } else {
        shape.rotation_deg = input.displayRotationDeg(stream_index);
    }
    shape.has_alpha = carriesAlpha(par->format);
    shape.time_base = st->time_base;
    if (st->avg_frame_rate.num > 0 && st->avg_frame_rate.den > 0) shape.frame_rate = st->avg_frame_rate;
    if (!input.isStillPicture()) {
        const AVRational nominal = nominalRate(input, stream_index);
        shape.variable_rate = ratesDisagree(st->avg_frame_rate, st->r_frame_rate) || ratesDisagree(st->avg_frame_rate, nominal);
        shape.coding_rate = codingRate(nominal, st->avg_frame_rate);
    }
    return shape;
}

std::string uprightFilterChain(const SourceShape& shape) {
    std::string chain;
    auto append = [&chain](const std::string& filter) { chain += (chain.empty() ? "" : ",") + filter; };
    if (!shape.hasSquarePixels() && shape.coded_width > 0 && shape.coded_height > 0)
        append("scale=w=" + std::to_string(shape.squareWidth()) + ":h=" + std::to_string(shape.squareHeight()) + ",setsar=sar=1");
    if (shape.mirrored) append("hflip");
    switch (normalizedAngle(shape.rotation_deg)) {
    case 90: append("transpose=dir=clock"); break;
    case 180: append("hflip,vflip"); break;
    case 270: append("transpose=dir=cclock"); break;
    default: break;
    }
    return chain;
}

}  // namespace kestrel::engine
