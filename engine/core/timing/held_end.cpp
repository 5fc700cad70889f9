#include "engine/core/timing/held_end.h"

#include "engine/core/timing/range_edges.h"

#include <algorithm>

namespace kestrel::engine {

bool rangeEndsInsideAHold(MediaInput& input, int video_stream, int64_t end_us) {
    const AVStream* st = input.stream(video_stream);
    if (!st || input.countedPictureLength(video_stream) > 0) return false;
    const AVRational usual = av_guess_frame_rate(input.format(), const_cast<AVStream*>(st), nullptr);
    if (usual.num <= 0 || usual.den <= 0) return false;
    const int64_t step_us = av_rescale_q(1, av_inv_q(usual), AV_TIME_BASE_Q);
    const int64_t until_us = end_us > 0 ? end_us : contentEndUs(input);
    if (until_us <= 0 || !input.seekUs(until_us)) {
        input.seekUs(0);
        return false;
    }
    // Pictures come in decoding order: the last one shown before the end is known once a few
    // shown at or past it are read (a picture shown before them is decoded before them, give or
    // take the coder's reordering).
    int64_t last_before_us = AV_NOPTS_VALUE;
    int after = 0;
    constexpr int kPacketsPastTheEnd = 16;
    PacketPtr packet = makePacket();
    while (after < kPacketsPastTheEnd && input.readPacket(packet.get()) >= 0) {
        const bool ours = packet->stream_index == video_stream && packet->pts != AV_NOPTS_VALUE;
        const int64_t at_us = ours ? input.toFileTimeUs(video_stream, packet->pts) : AV_NOPTS_VALUE;
        av_packet_unref(packet.get());
        if (at_us == AV_NOPTS_VALUE) continue;
        if (at_us < until_us - kRangeEdgeSlackUs) {
            last_before_us = last_before_us == AV_NOPTS_VALUE ? at_us : std::max(last_before_us, at_us);
        } else {
            ++after;
        }
    }
    input.seekUs(0);
    if (last_before_us == AV_NOPTS_VALUE) return false;
    return 2 * (until_us - last_before_us) > 3 * step_us;
}

}  // namespace kestrel::engine
