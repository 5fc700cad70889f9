#pragma once
// Pictures of a kept H.264, HEVC or MPEG-2 stream decoded and coded again in the same codec,
// picture size, format (bit depth, chroma), profile, level, colour tags, interlacing and field
// order (MPEG-2: its rate too), for a stretch of a cut whose packets cannot be copied. The
// stretch starts with an IDR picture (MPEG-2: a closed group) that carries its own parameter
// sets and has no reordering, so it can sit between the source's own packets. Its pictures are
// coded on a thread of their own while the next ones are decoded; the packets are still written
// on the caller's thread, in the order they were coded.
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>

#include "engine/core/ff_handles.h"
#include "engine/core/input/media_input.h"
#include "engine/core/input/source_coding.h"
#include "engine/core/result_code.h"
#include "engine/core/input/stream_decoder.h"
#include "engine/core/timing/pictures_on_screen.h"
#include "engine/mediacore/nal_stream.h"
#include "engine/mediacore/stretch_encoder_thread.h"

namespace kestrel::mediacore {

class RecodedStretch {
public:
    // Writes a packet whose times are in `time_base`; returns a muxer code (< 0 on failure).
    using Writer = PacketWriter;

    struct Span {
        int64_t from_us = 0;      // pictures shown from here (file time line) ...
        int64_t to_us = 0;        // ... to here (exclusive; 0: no end) are coded
        int64_t offset = 0;       // subtracted from every time stamp (stream time base): the cut start
        int64_t dts_shift = 0;    // subtracted from decoding times only, so they come before the
                                  // decoding times of the copied packets that follow (not where
                                  // delaysReferences(): see there)
        // Where the stretch ends the file in a container that gives every picture one stated
        // length (Matroska): that length (µs). A last picture held on longer to to_us is coded
        // once more that long before it, so that it stays on screen to the end. 0: none.
        int64_t hold_last_us = 0;
    };

    static std::unique_ptr<RecodedStretch> open(engine::MediaInput& input, int stream_index, const NalStream& nal,
                                                const Span& span);
    ~RecodedStretch();

    // One packet of the stream in file order; damaged packets are skipped.
    engine::ResultCode decode(const AVPacket* packet, const Writer& write);
    // Drains the decoder and the encoder.
    engine::ResultCode finish(const Writer& write);

    bool wrote() const { return wrote_; }
    // An MPEG-2 stream whose sequence does not say low delay: its decoder shows each reference
    // picture (I or P) when it decodes the next one, and a reader times a picture stored without
    // its presentation time (a program stream leaves it out where a picture starts in the last
    // bytes of a packet) by that rule. Every picture of the stretch is a reference picture, so
    // each is decoded when the one before it is shown, the first one picture before its own
    // showing (when the picture before the stretch is shown). Known once the first picture came.
    bool delaysReferences() const { return delays_references_; }
    // The presentation time of the stretch's last picture (stream time base, less the span's
    // offset), AV_NOPTS_VALUE before one was coded; read after finish().
    int64_t lastShown() const { return last_shown_; }
    // The output time line reached (µs), for the run's pacing.
    int64_t reachedUs() const { return reached_us_; }

private:
    RecodedStretch(engine::MediaInput& input, int stream_index, const NalStream& nal, const Span& span);
    engine::ResultCode receiveFrames(const Writer& write);
    // Hands a picture of the span to the encoder thread, its time counted from the cut start.
    engine::ResultCode hand(AVFrame* frame);
    // Codes the last picture handed once more before the span's end (Span::hold_last_us).
    engine::ResultCode holdLastToEnd();
    engine::ResultCode openEncoder(const AVFrame* frame);
    // On the encoder's thread: codes one picture (nullptr: drains the encoder).
    engine::ResultCode encode(AVFrame* frame, const Writer& hold);
    // The caller's writer, keeping account of what it wrote.
    Writer counted(const Writer& write);
    // Writes the packets coded so far.
    engine::ResultCode writeCoded(const Writer& write);

    engine::MediaInput& input_;
    int stream_index_ = -1;
    const AVStream* stream_ = nullptr;
    const NalStream& nal_;
    Span span_;
    engine::SourceCoding coding_;  // MPEG-2: how the source is coded, read with the first picture
    std::unique_ptr<engine::StreamDecoder> decoder_;
    engine::CodecContextPtr encoder_;
    std::deque<int64_t> shown_;  // times of the pictures sent to an encoder that counts pictures
    // The span may start inside the showing of a picture before it (a held one): that picture
    // is kept back and coded first, from the span's start (pictures_on_screen.h).
    engine::RangeStartPictures span_start_;
    engine::FramePtr before_start_ = engine::makeFrame();
    engine::FramePtr last_handed_ = engine::makeFrame();  // kept only for Span::hold_last_us
    // The source shows each picture as soon as it is decoded (its sequence says low delay): so
    // must the stretch, or a decoder holds a picture back, or shows one twice, where they meet.
    // Read from the decoder before the encoder thread starts.
    bool low_delay_ = false;
    bool delays_references_ = false;
    // On the encoder's thread until it ends: the presentation time of the picture coded last.
    int64_t last_shown_ = AV_NOPTS_VALUE;
    // Uses encoder_ and shown_ (declared after them, so it ends first); started with the first picture.
    std::unique_ptr<StretchEncoderThread> encoder_thread_;
    int64_t reached_us_ = 0;
    bool wrote_ = false;
};

}  // namespace kestrel::mediacore
