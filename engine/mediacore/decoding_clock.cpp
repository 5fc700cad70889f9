#include "engine/mediacore/decoding_clock.h"

#include "engine/core/timing/range_edges.h"

namespace kestrel::mediacore {

int64_t DecodingClock::decodedAtUs(const AVPacket* packet) {
    if (packet->dts != AV_NOPTS_VALUE) {
        unstamped_ = 0;
        known_us_ = input_.toFileTimeUs(stream_index_, packet->dts);
        return known_us_;
    }
    // A stream whose reader never gives one is timed by its showing times once no reordering
    // can reach back past them.
    if (++unstamped_ > engine::kReorderPackets && packet->pts != AV_NOPTS_VALUE)
        return input_.toFileTimeUs(stream_index_, packet->pts);
    return known_us_;
}

}  // namespace kestrel::mediacore
