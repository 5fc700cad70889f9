#pragma once
// Decoded frames of one join clip, cut to its range. The file is demuxed once; packets of the
// stream that is not asked for wait, still coded, until it is, so a lane holds decoded no more
// than what one packet gives. Decoders are opened on first use and released when both streams
// are done, so a long clip list keeps few decoders alive.
#include <cstdint>
#include <deque>
#include <memory>
#include <string>

#include "engine/core/ff_handles.h"
#include "engine/core/join/join_plan.h"
#include "engine/core/input/stream_decoder.h"
#include "engine/core/timing/pictures_on_screen.h"

namespace kestrel::engine {

class JoinClipFeeder {
public:
    explicit JoinClipFeeder(JoinClipSource& source) : source_(source) {}

    enum class Kind { Video = 0, Audio = 1 };
    // 1 with a frame whose pts counts microseconds from the range start, 0 when the stream has
    // nothing more inside the range, negative on a read or decode error (a stream none of whose
    // packets decodes is one, named in the error).
    int next(Kind kind, AVFrame* frame, std::string* error);

private:
    struct Lane {
        int stream = -1;
        std::unique_ptr<StreamDecoder> decoder;
        std::deque<FramePtr> ready;
        std::deque<PacketPtr> waiting;  // read while the other stream was asked for
        int64_t waiting_bytes = 0;
        bool decoder_drained = false;
        bool finished = false;  // past the range end: further frames are dropped
        FramePtr before_start;   // the last picture that began before the range start
        RangeStartPictures range_start{0};  // which pictures the range shows from its start
        int64_t next_audio_us = AV_NOPTS_VALUE;
        int64_t packets_sent = 0, frames_decoded = 0, frames_given = 0;
    };

    int start(std::string* error);
    int readMore(Lane& asked, std::string* error);
    int decodePacket(Lane& lane, const AVPacket* packet, std::string* error);
    int finish(Lane& lane, std::string* error);
    int receiveFrames(Lane& lane, std::string* error);
    void admit(Lane& lane, Kind kind, FramePtr frame);
    // One sample of silence in the lane's decoded format, at the range's start.
    static int silence(Lane& lane, AVFrame* frame);
    void releaseWhenDone();

    JoinClipSource& source_;
    Lane lanes_[2];
    PacketPtr packet_ = makePacket();
    bool started_ = false;
    bool demux_ended_ = false;
};

}  // namespace kestrel::engine
