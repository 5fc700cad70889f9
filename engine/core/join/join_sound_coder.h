#pragma once
// The sound of a join whose pictures are copied, coded once over the joined time line. An MP3
// frame takes part of its bits from the frames before it (its bit reservoir): copied after a
// junction, the first frames find the bits of another place there and sound as noise or silence
// for tens of milliseconds. Instead each clip's sound is decoded from a little before its range
// (kSoundPrerollUs), trimmed to it at the sample, laid where the clip's pictures lie and coded
// in the source's codec, rate, channels and bit rate.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/ff_handles.h"
#include "engine/core/input/media_input.h"
#include "engine/core/input/stream_decoder.h"
#include "engine/core/output/media_output.h"
#include "engine/core/output/stream_encoder.h"
#include "engine/core/result_code.h"

namespace kestrel::engine {

// Whether copied packets of this sound cannot follow packets of another place cleanly, and an
// encoder of its codec can code it again.
bool soundJoinedByCoding(const AVCodecParameters* par);

class JoinSoundCoder {
public:
    // A file whose sound is joined, and its average bit rate (0 when not known).
    struct Track {
        std::string path;
        int64_t bit_rate = 0;
    };
    // An encoder like the first track's stream (codec, rate, channels), at a bit rate or, for
    // MP3, a rate mode and quality that keeps what every track holds (mp3_rate_mode.h), its
    // stream added to output.
    static std::unique_ptr<JoinSoundCoder> open(const AVStream* like, const std::vector<Track>& tracks,
                                                MediaOutput& output, std::string* error);

    // The next clip: its sound from start_us on the file's time line, laid from output_start_us.
    ResultCode startClip(const std::string& path, int64_t start_us, int64_t output_start_us, std::string* error);
    // Codes the clip's sound up to output time end_us, never past it.
    ResultCode codeUntil(int64_t end_us, std::string* error);
    // The clip ends at output time end_us: its sound fills up to there (silence where its file
    // has none left) and no further.
    ResultCode endClip(int64_t end_us, std::string* error);
    // The clip ends where its sound does (a whole file of sound alone, whose length is what its
    // decoder gives): every sample of it is laid, nothing after it. *end_us: the output time the
    // clip ended at, where the next one follows on to the sample. going_on hears the output time
    // coded so far and answers false to stop.
    ResultCode endClipWithItsSound(int64_t* end_us, const std::function<bool(int64_t)>& going_on, std::string* error);
    // Codes what is left and drains the encoder.
    ResultCode finish(std::string* error);

private:
    JoinSoundCoder(MediaOutput& output) : output_(output) {}
    int64_t toSamples(int64_t time_us) const;
    int64_t bufferEnd() const { return buffer_start_ + int64_t(buffer_.size()) / channels_; }
    // Reads and decodes until the buffer holds more or the clip's file has ended.
    ResultCode decodeMore(std::string* error);
    ResultCode receiveFrames(std::string* error);
    bool place(const AVFrame* frame, std::string* error);
    ResultCode encodeLaid(bool last, std::string* error);
    ResultCode encode(const AVFrame* frame, std::string* error);

    MediaOutput& output_;
    std::unique_ptr<StreamEncoder> encoder_;
    int stream_ = -1;
    int rate_ = 44100;
    int channels_ = 2;
    SwrPtr to_encoder_;  // interleaved float to the encoder's sample format
    int64_t encoded_samples_ = 0;

    // Interleaved float samples from output sample buffer_start_ on; those before laid_end_
    // are final, the rest decoded ahead for the current clip.
    std::vector<float> buffer_;
    int64_t buffer_start_ = 0;
    int64_t laid_end_ = 0;

    // The current clip.
    std::unique_ptr<MediaInput> input_;
    int audio_stream_ = -1;
    std::unique_ptr<StreamDecoder> decoder_;
    SwrPtr from_decoder_;
    std::string path_;
    int64_t clip_start_us_ = 0;        // on the clip file's time line
    int64_t clip_output_start_ = 0;    // in output samples
    int64_t next_sample_ = 0;          // where the next decoded frame follows on, from clip_start_us_
    bool follows_ = false;             // a frame of the clip was placed: the next follows it on
    bool clip_ended_ = true;
    PacketPtr packet_ = makePacket();
    FramePtr frame_ = makeFrame();
};

}  // namespace kestrel::engine
