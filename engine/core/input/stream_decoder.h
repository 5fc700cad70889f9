#pragma once
// A decoder for one input stream, with FFmpeg's own threading switched on.
#include "engine/core/input/decoded_frame_pool.h"
#include "engine/core/ff_handles.h"

#include <memory>
#include <string>

namespace kestrel::engine {

// Where a video decoder's pictures live: FFmpeg's own pools (one per frame thread, each new
// buffer zeroed), or one pool shared by every thread, mapped fresh. The shared pool starts fast
// (a 4K decoder's first second no longer fills and zeroes some eighty pictures), which a
// preview that must keep time from its first picture needs; exports keep FFmpeg's own.
enum class PictureBuffers { FfmpegPools, SharedPool };

// A decoder that reads single pictures (snapshots, thumbnails, first-frame probes) gains nothing
// from frame threads and pays for opening a codec context per thread: it opens with one. One
// that feeds a short stretch to an encoder (a kept cut's ends) needs only keep ahead of it: two
// threads do, and fill and zero far fewer buffers than one per core (a fifth of a 1080p HEVC
// cut's processor time).
enum class DecoderThreads { PerCore, One, Two };

// What a decoder does with a picture whose coded data it cannot read whole. Video is played as
// players play it (what could be read is shown); a photo is one picture, and what a lenient
// JPEG decoder makes of a damaged scan (a flat green) is not that photo: it is refused.
enum class DamagedPictures { Shown, Refused };

class StreamDecoder {
public:
    static std::unique_ptr<StreamDecoder> open(const AVStream* stream, std::string* error = nullptr,
                                               PictureBuffers buffers = PictureBuffers::FfmpegPools,
                                               DecoderThreads threads = DecoderThreads::PerCore,
                                               DamagedPictures damaged = DamagedPictures::Shown);

    AVCodecContext* context() const { return context_.get(); }
    AVRational timeBase() const { return time_base_; }

    // Sends a packet; null starts draining. Returns 0 or an AVERROR (EAGAIN: receive first).
    int send(const AVPacket* packet);
    // 0 with a frame whose pts is the best-effort timestamp, AVERROR(EAGAIN) or AVERROR_EOF.
    int receive(AVFrame* frame);
    // Forgets buffered frames (after a seek) and leaves the drained state.
    void flush();
    // For a stream without time stamps (MediaInput::countedPictureLength): frames are numbered
    // in the order they are shown, picture_length apart, counting from 0 at the start and after
    // every flush (a seek in such a stream starts at its first picture).
    void countFrames(int64_t picture_length) { picture_length_ = picture_length; counted_ = 0; }

private:
    // Declared before the context: the pool outlives the decoder that takes buffers from it.
    std::unique_ptr<DecodedFramePool> frame_pool_;
    CodecContextPtr context_;
    AVRational time_base_{1, 1};
    int64_t picture_length_ = 0;
    int64_t counted_ = 0;
};

}  // namespace kestrel::engine
