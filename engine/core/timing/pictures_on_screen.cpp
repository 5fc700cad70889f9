#include "engine/core/timing/pictures_on_screen.h"

#include "engine/core/input/source_shape.h"
#include "engine/core/timing/range_edges.h"

#include <algorithm>

namespace kestrel::engine {

namespace {

// Without a rate of its own a stream is taken at 25 pictures a second.
constexpr int64_t kUsualPictureUs = 40000;
// Read past the first picture after the time while packets may still show an earlier one (a
// stream that stores no decoding times).
constexpr int kPacketsPastNext = 16;

}  // namespace

int64_t placedEdgeUs(int64_t edge_us, const PicturesAround& around, int64_t interval_us) {
    const int64_t half_us = std::max<int64_t>(interval_us, 1) / 2;
    // The picture on screen leaves within half an interval (or none is on screen yet): the next
    // one starts the range. Halfway is judged within the slack: a time asked in float seconds
    // arrives a microsecond either side of it, and must not turn the tie to the other picture.
    if (around.next_us != AV_NOPTS_VALUE && around.next_us - edge_us <= half_us + kRangeEdgeSlackUs) return around.next_us;
    // It stays more than half an interval, and began less than half an interval before: the range
    // starts with all of it.
    if (around.on_screen_us != AV_NOPTS_VALUE && edge_us - around.on_screen_us < half_us) return around.on_screen_us;
    // Inside a held picture (or where no picture is near): where asked.
    return edge_us;
}

int64_t nominalPictureUs(const MediaInput& input, int stream_index) {
    AVStream* st = input.stream(stream_index);
    if (!st) return kUsualPictureUs;
    AVRational rate = nominalRate(input, stream_index);
    if (rate.num <= 0 || rate.den <= 0) rate = st->avg_frame_rate;
    if (rate.num <= 0 || rate.den <= 0) return kUsualPictureUs;
    return std::max<int64_t>(1, av_rescale(1000000, rate.den, rate.num));
}

PicturesAround picturesAround(MediaInput& input, int stream_index, int64_t time_us) {
    PicturesAround around;
    const AVStream* st = input.stream(stream_index);
    if (!st) return around;
    if (const int64_t step = input.countedPictureLength(stream_index); step > 0) {
        // One picture a step from the file's start.
        const int64_t step_us = std::max<int64_t>(1, av_rescale_q(step, st->time_base, AV_TIME_BASE_Q));
        const int64_t n = std::max<int64_t>(time_us, 0) / step_us;
        around.on_screen_us = n * step_us;
        around.next_us = (n + 1) * step_us;
        return around;
    }
    if (!input.seekToReadTimesUs(std::max<int64_t>(time_us, 0))) {
        input.seekUs(0);
        return around;
    }
    PacketPtr packet = makePacket();
    int past_next = 0;
    while (input.readPacket(packet.get()) >= 0) {
        const bool ours = packet->stream_index == stream_index;
        const int64_t pts = packet->pts != AV_NOPTS_VALUE ? packet->pts : packet->dts;
        const int64_t shown_us = ours && pts != AV_NOPTS_VALUE ? input.toFileTimeUs(stream_index, pts) : AV_NOPTS_VALUE;
        const int64_t decoded_us =
            ours && packet->dts != AV_NOPTS_VALUE ? input.toFileTimeUs(stream_index, packet->dts) : AV_NOPTS_VALUE;
        av_packet_unref(packet.get());
        if (shown_us == AV_NOPTS_VALUE) continue;
        if (shown_us <= time_us) {
            around.on_screen_us = around.on_screen_us == AV_NOPTS_VALUE ? shown_us : std::max(around.on_screen_us, shown_us);
        } else {
            around.next_us = around.next_us == AV_NOPTS_VALUE ? shown_us : std::min(around.next_us, shown_us);
        }
        // A picture is shown no earlier than it is decoded: once one is decoded at or after the
        // next picture found, no packet after it shows one before.
        if (around.next_us != AV_NOPTS_VALUE &&
            ((decoded_us != AV_NOPTS_VALUE && decoded_us >= around.next_us) || ++past_next > kPacketsPastNext))
            break;
    }
    input.seekUs(0);
    return around;
}

RangeStartPictures::Shown RangeStartPictures::take(int64_t picture_us) {
    if (started_) return Shown::Inside;
    if (start_us_ > 0 && picture_us < start_us_ - kRangeEdgeSlackUs) {
        kept_ = true;
        return Shown::Before;
    }
    started_ = true;
    if (picture_us <= start_us_ + kRangeEdgeSlackUs) return Shown::First;
    return kept_ ? Shown::KeptFirst : Shown::Inside;
}

}  // namespace kestrel::engine
