#pragma once
// When each packet of a stream read in file order is decoded, on the file time line: what a
// stretch of a kept cut ends by (nothing decoded at or after the cut's end is shown before it).
// A packet's own decoding time where the reader gives one; else it is decoded no earlier than
// the packet before it, and no later is known. Matroska stores no decoding times: its reader
// guesses them, and after a seek leaves the first packets without one. Their showing time says
// nothing of when they are decoded: a P picture shown past the end is stored before the B
// pictures shown ahead of it, which an end read from its showing time would leave out.
#include <cstdint>

#include "engine/core/ff_handles.h"
#include "engine/core/input/media_input.h"

namespace kestrel::mediacore {

class DecodingClock {
public:
    DecodingClock(const engine::MediaInput& input, int stream_index) : input_(input), stream_index_(stream_index) {}

    // The packet's decoding time (µs) as far as it is known: AV_NOPTS_VALUE before a packet
    // came with one. Call once per packet, in file order.
    int64_t decodedAtUs(const AVPacket* packet);

private:
    const engine::MediaInput& input_;
    int stream_index_ = -1;
    int64_t known_us_ = AV_NOPTS_VALUE;
    int unstamped_ = 0;  // packets in a row without a decoding time
};

}  // namespace kestrel::mediacore
