#pragma once
// The encoder of a recoded stretch on a thread of its own: the stretch's decoder hands it
// pictures and goes on decoding while earlier pictures are coded, so decoding no longer waits for
// the encoder nor the encoder for decoding. Coded packets are held until the caller writes them,
// in the order they were coded, on the caller's thread.
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>

#include "engine/core/ff_handles.h"
#include "engine/core/result_code.h"

namespace kestrel::mediacore {

// Writes a packet whose times are in `time_base`; returns a muxer code (< 0 on failure).
using PacketWriter = std::function<int(AVPacket* packet, AVRational time_base)>;

class StretchEncoderThread {
public:
    // Codes one picture (nullptr: drains the encoder), handing every packet to `hold`; runs on the
    // thread only.
    using Encode = std::function<engine::ResultCode(AVFrame* frame, const PacketWriter& hold)>;

    // At most `max_waiting` pictures wait for the encoder; the decoder waits beyond that.
    StretchEncoderThread(Encode encode, size_t max_waiting);
    // Stops the thread if it still runs; pictures and packets held are dropped.
    ~StretchEncoderThread();

    // Hands a picture over (its reference is moved); nullptr ends the stretch. Returns the
    // encoder's failure once it has failed.
    engine::ResultCode push(AVFrame* frame);
    // Writes the packets coded so far.
    engine::ResultCode writeReady(const PacketWriter& write);
    // Ends the stretch, waits for its last packets and writes them.
    engine::ResultCode finish(const PacketWriter& write);

private:
    struct Held {
        engine::PacketPtr packet;
        AVRational time_base{0, 1};
    };

    void run();

    Encode encode_;
    size_t max_waiting_ = 0;
    std::mutex mutex_;
    std::condition_variable changed_;
    std::deque<engine::FramePtr> waiting_;  // a null entry: the end
    std::deque<Held> coded_;
    engine::ResultCode result_ = engine::ResultCode::Ok;
    bool ended_ = false;    // the end was handed over
    bool done_ = false;     // the thread has coded everything, or failed
    bool stop_ = false;
    std::thread thread_;
};

}  // namespace kestrel::mediacore
