// The encoder thread of a recoded stretch: every picture handed over is coded once, in the order
// given; every packet is written on the caller's thread in the order it was coded, none lost or
// doubled; an encoder's failure reaches the caller; a stretch given up half way ends at once.
#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "engine/mediacore/stretch_encoder_thread.h"

namespace stretch_encoder_thread_test {

using kestrel::engine::FramePtr;
using kestrel::engine::makeFrame;
using kestrel::engine::makePacket;
using kestrel::engine::PacketPtr;
using kestrel::engine::ResultCode;
using kestrel::mediacore::PacketWriter;
using kestrel::mediacore::StretchEncoderThread;

constexpr AVRational kTimeBase{1, 25};

// Hands pictures 0 .. count-1 over, as a decoder would; each holds a reference to `picture`
// where one is given.
ResultCode pushPictures(StretchEncoderThread& thread, int count, const PacketWriter& write,
                        AVBufferRef* picture = nullptr) {
    for (int i = 0; i < count; ++i) {
        FramePtr frame = makeFrame();
        frame->pts = i;
        if (picture) frame->buf[0] = av_buffer_ref(picture);
        const ResultCode pushed = thread.push(frame.get());
        if (pushed != ResultCode::Ok) return pushed;
        EXPECT_EQ(frame->pts, AV_NOPTS_VALUE) << "the picture's reference moves to the thread";
        const ResultCode written = thread.writeReady(write);
        if (written != ResultCode::Ok) return written;
    }
    return ResultCode::Ok;
}

struct Case {
    const char* name;
    size_t max_waiting;
    int delay;  // pictures the encoder holds before its first packet (a look-ahead)
};

TEST(StretchEncoderThread, WritesEveryPacketOnceInCodingOrderOnTheCallersThread) {
    for (const Case& c : {Case{"one waiting, no delay", 1, 0}, Case{"four waiting, a delay of five", 4, 5},
                          Case{"more waiting than pictures", 64, 3}}) {
        SCOPED_TRACE(c.name);
        std::vector<int64_t> coded;  // on the thread only
        std::thread::id coder;
        std::vector<int64_t> held;
        StretchEncoderThread thread(
            [&](AVFrame* frame, const PacketWriter& hold) {
                coder = std::this_thread::get_id();
                if (frame) {
                    coded.push_back(frame->pts);
                    held.push_back(frame->pts);
                }
                // Packets come out once the delay is filled; draining gives the rest.
                while (!held.empty() && (!frame || int(held.size()) > c.delay)) {
                    PacketPtr packet = makePacket();
                    packet->pts = packet->dts = held.front();
                    held.erase(held.begin());
                    if (hold(packet.get(), kTimeBase) < 0) return ResultCode::WriteFailed;
                }
                return ResultCode::Ok;
            },
            c.max_waiting);
        const std::thread::id caller = std::this_thread::get_id();
        std::vector<int64_t> written;
        const PacketWriter write = [&](AVPacket* packet, AVRational time_base) {
            EXPECT_EQ(std::this_thread::get_id(), caller);
            EXPECT_EQ(av_cmp_q(time_base, kTimeBase), 0);
            written.push_back(packet->pts);
            return 0;
        };
        ASSERT_EQ(pushPictures(thread, 40, write), ResultCode::Ok);
        ASSERT_EQ(thread.finish(write), ResultCode::Ok);
        EXPECT_NE(coder, caller);
        std::vector<int64_t> all(40);
        for (int i = 0; i < 40; ++i) all[size_t(i)] = i;
        EXPECT_EQ(coded, all);
        EXPECT_EQ(written, all);
    }
}

TEST(StretchEncoderThread, AnEncodersOrAWritersFailureReachesTheCaller) {
    // The encoder refuses the sixth picture: the packets before it are still written, nothing
    // after it is coded, and the failure is what the stretch ends with.
    int coded = 0;
    StretchEncoderThread failing(
        [&](AVFrame* frame, const PacketWriter& hold) {
            if (frame && frame->pts == 5) return ResultCode::EncodeFailed;
            if (frame) ++coded;
            PacketPtr packet = makePacket();
            packet->pts = frame ? frame->pts : 0;
            return frame && hold(packet.get(), kTimeBase) < 0 ? ResultCode::WriteFailed : ResultCode::Ok;
        },
        2);
    int written = 0;
    const PacketWriter count = [&](AVPacket*, AVRational) { return ++written, 0; };
    const ResultCode pushed = pushPictures(failing, 30, count);
    EXPECT_TRUE(pushed == ResultCode::Ok || pushed == ResultCode::EncodeFailed);
    EXPECT_EQ(failing.finish(count), ResultCode::EncodeFailed);
    EXPECT_EQ(coded, 5);
    EXPECT_EQ(written, 5);

    // The muxer refuses a packet for want of room: the stretch ends telling the disk is full.
    StretchEncoderThread refused(
        [&](AVFrame* frame, const PacketWriter& hold) {
            if (!frame) return ResultCode::Ok;
            PacketPtr packet = makePacket();
            packet->pts = frame->pts;
            return hold(packet.get(), kTimeBase) < 0 ? ResultCode::WriteFailed : ResultCode::Ok;
        },
        2);
    const PacketWriter full = [](AVPacket*, AVRational) { return AVERROR(ENOSPC); };
    ResultCode rc = pushPictures(refused, 10, full);
    if (rc == ResultCode::Ok) rc = refused.finish(full);
    EXPECT_EQ(rc, ResultCode::DiskFull);
}

TEST(StretchEncoderThread, AStretchGivenUpHalfWayEndsWithItsPicturesDropped) {
    // The stretch is dropped (a stopped job) while pictures still wait for the encoder: the
    // thread ends, and every picture it was handed lets go of its buffer.
    AVBufferRef* picture = av_buffer_alloc(64);
    ASSERT_NE(picture, nullptr);
    int coded = 0;
    {
        StretchEncoderThread thread(
            [&](AVFrame* frame, const PacketWriter&) {
                if (frame) ++coded;
                return ResultCode::Ok;
            },
            3);
        const PacketWriter ignore = [](AVPacket*, AVRational) { return 0; };
        ASSERT_EQ(pushPictures(thread, 12, ignore, picture), ResultCode::Ok);
    }
    EXPECT_EQ(av_buffer_get_ref_count(picture), 1);
    EXPECT_LE(coded, 12);
    av_buffer_unref(&picture);
}

}  // namespace stretch_encoder_thread_test
