#pragma once
// Decoded frames of one stream of an input, with frame-accurate seeking: the demuxer goes to the
// key frame before the target, and frames before the one shown at the target are decoded and
// dropped. A picture is shown until the next one starts, however long it is held; a sound frame
// for as long as its samples last.
#include "engine/core/input/media_input.h"
#include "engine/core/input/stream_decoder.h"

#include <cstdint>
#include <memory>
#include <string>

namespace kestrel::engine {

class FrameReader {
public:
    // The input must outlive the reader; packets of other streams are skipped.
    static std::unique_ptr<FrameReader> open(MediaInput& input, int stream_index, std::string* error = nullptr,
                                             PictureBuffers buffers = PictureBuffers::FfmpegPools,
                                             DecoderThreads threads = DecoderThreads::PerCore,
                                             DamagedPictures damaged = DamagedPictures::Shown);

    // The next frame returned is the one shown at time_us (file time line, 0 = first frame): the
    // last picture that starts at or before it (pictures_on_screen.h), or the first one when
    // none does.
    bool seekUs(int64_t time_us);
    // Decodes on from the first key frame of the index at or after time_us (MediaInput::
    // seekToKeyFrameFromUs), dropping no picture; that key frame's time, or AV_NOPTS_VALUE.
    int64_t seekToKeyFrameFromUs(int64_t time_us);
    // 1 with a frame, 0 at the end of the stream, negative on a decoding error, or
    // MediaInput::kEndsEarly once the frames before the cut of a file cut short are returned.
    int next(AVFrame* frame);
    // Where a frame of this stream sits on the file time line.
    int64_t frameTimeUs(const AVFrame* frame) const;

    StreamDecoder& decoder() { return *decoder_; }
    const AVStream* stream() const { return input_.stream(stream_index_); }
    // The pixel shape its pictures are shown in (source_shape.h); the frames carry the stream's alone.
    AVRational shownSampleAspect() const;

private:
    FrameReader(MediaInput& input, int stream_index) : input_(input), stream_index_(stream_index) {}
    int decodeOne(AVFrame* frame);
    // A seek done: the decoder starts afresh and nothing read before it is returned.
    // target_us INT64_MIN returns every picture from the key frame on.
    void restartAfterSeek(int64_t target_us);
    // After a seek, the picture on screen at the target: the latest one that starts at or before
    // it; the picture decoded after it waits in next_.
    int pictureAtTarget(AVFrame* frame);

    MediaInput& input_;
    int stream_index_;
    std::unique_ptr<StreamDecoder> decoder_;
    PacketPtr packet_ = makePacket();
    FramePtr last_dropped_ = makeFrame();
    FramePtr next_ = makeFrame();  // decoded to find the picture at a target, returned next
    bool demux_ended_ = false;
    bool ends_early_ = false;  // the demuxer's end was the cut of a file cut short
    int64_t target_us_ = INT64_MIN;
};

}  // namespace kestrel::engine
