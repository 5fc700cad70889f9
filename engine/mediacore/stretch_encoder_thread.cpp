/*
 * Runs an encoder behind two queues: pictures go in through push, which blocks while the queue is
 * full, and coded packets come out through writeReady on the caller's thread. One mutex guards
 * both queues and the flags, and one condition variable announces every change waited for. A null
 * picture travels through the queue like any other, so the encoder is drained only after all
 * earlier pictures.
 */
#include "engine/mediacore/stretch_encoder_thread.h"

#include <utility>

namespace kestrel::mediacore {

using namespace kestrel::engine;

StretchEncoderThread::StretchEncoderThread(Encode encode, size_t max_waiting)
    : encode_(std::move(encode)), max_waiting_(max_waiting > 0 ? max_waiting : 1) {
    thread_ = std::thread([this] { run(); });
}

StretchEncoderThread::~StretchEncoderThread() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        stop_ = true;
    }
    changed_.notify_all();
    if (thread_.joinable()) thread_.join();
}

void StretchEncoderThread::run() {
    const PacketWriter hold = [this](AVPacket* packet, AVRational time_base) {
        PacketPtr kept = makePacket();
        if (!kept) return AVERROR(ENOMEM);
        av_packet_move_ref(kept.get(), packet);
        {
            // encode_ runs without the mutex held, so taking it here cannot deadlock. No
            // notification follows: nobody waits for packets, only for done_.
            std::lock_guard<std::mutex> lock(mutex_);
            coded_.push_back({std::move(kept), time_base});
        }
        return 0;
    };
    for (;;) {
        FramePtr frame;
        {
            std::unique_lock<std::mutex> lock(mutex_);
            changed_.wait(lock, [this] { return stop_ || !waiting_.empty(); });
            // Stopping comes before pictures still queued, and the encoder is not drained.
            if (stop_) break;
            frame = std::move(waiting_.front());
            waiting_.pop_front();
        }
        changed_.notify_all();  // room for the decoder
        const bool last = !frame;
        const ResultCode rc = encode_(frame.get(), hold);
        if (rc != ResultCode::Ok || last) {
            std::lock_guard<std::mutex> lock(mutex_);
            result_ = rc;
            break;
        }
    }
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // Set after result_, so whoever sees done_ under the lock also reads the final result.
        done_ = true;
    }
    changed_.notify_all();
}

ResultCode StretchEncoderThread::push(AVFrame* frame) {
    FramePtr held;
    if (frame) {
        held = makeFrame();
        if (!held) return ResultCode::EncodeFailed;
        // The caller's frame is emptied before any wait, even if the picture is then refused
        // because the stretch has ended or the encoder has failed.
        av_frame_move_ref(held.get(), frame);
    }
    std::unique_lock<std::mutex> lock(mutex_);
    // Makes a second end harmless: finish() may follow a push(nullptr).
    if (ended_) return ResultCode::Ok;
    // done_ is part of the condition because a failed encoder takes no more pictures, and a full
    // queue would then never gain room.
    changed_.wait(lock, [this] { return done_ || waiting_.size() < max_waiting_; });
    if (done_) return result_;
    if (!held) ended_ = true;
    waiting_.push_back(std::move(held));
    lock.unlock();
    changed_.notify_all();
    return ResultCode::Ok;
}

ResultCode StretchEncoderThread::writeReady(const PacketWriter& write) {
    for (;;) {
        Held held;
        {
            std::lock_guard<std::mutex> lock(mutex_);
            // A failure shows only once the packets coded before it have been written.
            if (coded_.empty()) return done_ ? result_ : ResultCode::Ok;
            held = std::move(coded_.front());
            coded_.pop_front();
        }
        // Written outside the lock so that a slow writer does not hold up the encoder; a packet
        // whose write fails is already off the queue and is not tried again.
        if (const int rc = write(held.packet.get(), held.time_base); rc < 0) return writeFailure(rc);
    }
}

ResultCode StretchEncoderThread::finish(const PacketWriter& write) {
    // A failed encoder is done already; the packets it coded before failing are still written.
    const ResultCode pushed = push(nullptr);
    {
        std::unique_lock<std::mutex> lock(mutex_);
        changed_.wait(lock, [this] { return done_; });
    }
    const ResultCode written = writeReady(write);
    // An encoder failure met by push takes precedence over a write error.
    return pushed != ResultCode::Ok ? pushed : written;
}

}  // namespace kestrel::mediacore
