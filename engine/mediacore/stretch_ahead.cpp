/*
 * Opens the file a second time on a worker thread, codes the stretch from its key frame and keeps
 * the packets in memory until writeAll joins the thread and hands them on. Only the state is
 * shared while the thread runs, under the mutex; it leaves Starting once, for Started or Failed.
 * Callers ask waitStarted first: after a failed start the result is still Ok and nothing is held,
 * so writeAll would report success without writing.
 */
#include "engine/mediacore/stretch_ahead.h"

#include <algorithm>
#include <utility>

#include "engine/mediacore/decoding_clock.h"
#include "engine/mediacore/kept_cut_plan.h"

namespace kestrel::mediacore {

using namespace kestrel::engine;

StretchAhead::StretchAhead(Plan plan, NalStream nal) : plan_(std::move(plan)), nal_(std::move(nal)) {
    thread_ = std::thread([this] { run(); });
}

StretchAhead::~StretchAhead() {
    // The flag is looked at once per packet read, so the join may still wait for the packet in
    // hand, or for finish() once reading is over.
    stop_ = true;
    if (thread_.joinable()) thread_.join();
}

void StretchAhead::setState(State state) {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        state_ = state;
    }
    changed_.notify_all();
}

bool StretchAhead::waitStarted() {
    std::unique_lock<std::mutex> lock(mutex_);
    changed_.wait(lock, [this] { return state_ != State::Starting; });
    return state_ == State::Started;
}

void StretchAhead::run() {
    std::unique_ptr<MediaInput> input = MediaInput::open(plan_.path);
    if (!input || plan_.stream_index >= input->streamCount() || !input->seekUs(plan_.decode_from_us)) {
        setState(State::Failed);
        return;
    }
    result_ = code(*input);
    // A run that never found its key frame has coded nothing: the caller codes the stretch.
    std::lock_guard<std::mutex> lock(mutex_);
    // code() can return Ok without ever reporting Started; unless the state changes here,
    // waitStarted would block for good.
    if (state_ == State::Starting) state_ = State::Failed;
    changed_.notify_all();
}

ResultCode StretchAhead::code(MediaInput& input) {
    std::unique_ptr<RecodedStretch> stretch;
    const RecodedStretch::Writer hold = [this](AVPacket* packet, AVRational time_base) {
        PacketPtr kept = makePacket();
        // Moving the reference leaves the encoder's packet blank for reuse; the time base is kept
        // beside it because the packet is written much later.
        av_packet_move_ref(kept.get(), packet);
        held_.push_back({std::move(kept), time_base});
        return 0;
    };
    PacketPtr packet = makePacket();
    DecodingClock clock(input, plan_.stream_index);
    for (;;) {
        if (stop_) return ResultCode::Stopped;
        const int rc = input.readPacket(packet.get());
        if (rc < 0) break;  // the end of the file, or a read error the in-line path would meet too
        if (packet->stream_index != plan_.stream_index) {
            av_packet_unref(packet.get());
            continue;
        }
        const int64_t decoded_at = clock.decodedAtUs(packet.get());
        if (!stretch) {
            if (!isKeyFrameShownAt(input, plan_.stream_index, packet.get(), plan_.decode_from_us)) {
                // Every packet before that key frame in decoding order is decoded no later than it.
                if (decoded_at != AV_NOPTS_VALUE && decoded_at > plan_.decode_from_us) return ResultCode::Ok;
                av_packet_unref(packet.get());
                continue;
            }
            stretch = RecodedStretch::open(input, plan_.stream_index, nal_, plan_.span);
            // The state is still Starting here, so run() turns this Ok into Failed.
            if (!stretch) return ResultCode::Ok;
            setState(State::Started);
        }
        // A packet is not shown before it is decoded, so from here on nothing belongs to the span.
        // With to_us at 10000000, a packet decoded at 9960000 goes in and one at 10000000 ends the
        // loop. An end of 0 or less means reading to the end of the file, and a packet without a
        // known time is decoded.
        if (plan_.span.to_us > 0 && decoded_at != AV_NOPTS_VALUE && decoded_at >= plan_.span.to_us) break;
        const ResultCode coded = stretch->decode(packet.get(), hold);
        av_packet_unref(packet.get());
        if (coded != ResultCode::Ok) return coded;
    }
    if (!stretch) return ResultCode::Ok;
    const ResultCode finished = stretch->finish(hold);
    reached_us_ = stretch->reachedUs();
    return finished;
}

ResultCode StretchAhead::writeAll(const RecodedStretch::Writer& write) {
    // The join makes the thread's unlocked writes to the held packets and the result visible here.
    if (thread_.joinable()) thread_.join();
    if (result_ != ResultCode::Ok) return result_;
    for (Held& held : held_) {
        if (const int rc = write(held.packet.get(), held.time_base); rc < 0) return writeFailure(rc);
        // Set after each successful write, so when a later packet fails the caller can still tell
        // that some output went out.
        wrote_ = true;
    }
    held_.clear();
    return ResultCode::Ok;
}

}  // namespace kestrel::mediacore
