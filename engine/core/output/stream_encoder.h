#pragma once
// An encoder for one output stream, opened from plain parameters.
#include "engine/core/ff_handles.h"
#include "engine/core/input/source_coding.h"

#include <cstdint>
#include <memory>
#include <string>

namespace kestrel::engine {

struct VideoEncodeParams {
    const AVCodec* codec = nullptr;
    int width = 0;
    int height = 0;
    int pixel_format = -1;
    AVRational time_base{0, 1};
    AVRational frame_rate{0, 1};      // kept as a rational: 30000/1001 stays so
    AVRational sample_aspect{0, 1};
    int64_t bit_rate = 0;             // bit/s; 0 lets the encoder choose its quality
    int fixed_quantiser = 0;          // without a bit rate: a fixed quantiser (2: close to the
                                      // source) for encoders that take one; 0: the encoder's default
    // Quantisation matrices (64 entries, natural order) for encoders that take them; null: the
    // encoder's own. MJPEG scales them by fixed_quantiser / 8, so 8 writes them as they are.
    const uint16_t* intra_matrix = nullptr;
    const uint16_t* chroma_intra_matrix = nullptr;
    bool global_header = false;       // the container wants the codec headers up front
    int threads = 0;                  // encoder threads; 0 lets FFmpeg choose
    // x264 holds a few pictures instead of dozens: fewer frame threads, and it looks a short way
    // ahead. For renders that must stay small in memory.
    bool few_pictures_held = false;
    // Pictures coded in the order they are shown (no B-frames): for containers that stamp only
    // some pictures, where a reader fills in the others from the one before.
    bool shown_order = false;
    // The pictures' colour description (AVColorRange, AVColorSpace, AVColorPrimaries,
    // AVColorTransferCharacteristic); written into the file. 0 / 2: unspecified.
    int color_range = 0, colorspace = 2, color_primaries = 2, color_trc = 2;
    // Coded as this source was (coding_as_source.h), for encoders that take its rate; its group
    // length too. Null: as the fields above say.
    const SourceCoding* as_source = nullptr;
    // AV_FIELD_TT or AV_FIELD_BB: the pictures are coded as fields (interlaced DCT and motion)
    // and the stream marked with that order; the pictures sent carry the same order.
    AVFieldOrder field_order = AV_FIELD_UNKNOWN;
};

struct AudioEncodeParams {
    const AVCodec* codec = nullptr;
    int sample_rate = 0;
    int sample_format = -1;
    int channels = 0;
    int64_t bit_rate = 0;
    // Variable-rate coding instead of a constant bit rate, for coders that have it (LAME): at
    // this quality (0 best to 9) where it is 0 or more, else around bit_rate as an average.
    bool variable_rate = false;
    int variable_quality = -1;
    bool global_header = false;
};

class StreamEncoder {
public:
    static std::unique_ptr<StreamEncoder> openVideo(const VideoEncodeParams& params, std::string* error = nullptr);
    // A bit rate the coder refuses for the channels and sample rate (Vorbis and Opus cap it for
    // mono, Vorbis for low rates) gives way to the nearest one it takes.
    static std::unique_ptr<StreamEncoder> openAudio(const AudioEncodeParams& params, std::string* error = nullptr);

    AVCodecContext* context() const { return context_.get(); }
    // Samples every audio frame must hold, 0 when any count is accepted.
    int requiredFrameSize() const;

    // Null starts draining. Returns 0 or an AVERROR.
    int send(const AVFrame* frame);
    // 0 with a packet in the encoder time base, AVERROR(EAGAIN) or AVERROR_EOF.
    int receive(AVPacket* packet);

private:
    CodecContextPtr context_;
};

// Whether the video encoder has no quality of its own to code at without a rate (the MPEG
// family's, MJPEG): openVideo gives one that gets neither a rate nor a quantiser a quantiser close
// to the source; a path with a rate to give (a join's richest clip's) gives it.
bool needsRateOrQuality(AVCodecID codec);

// Whether the audio encoder opens with these parameters (opened and closed at once).
bool audioEncoderOpens(const AudioEncodeParams& params);
// The bit rate nearest to params.bit_rate, in steps of 8 kbit/s, the audio encoder opens with
// (params.bit_rate itself when it does); 0 when it takes none.
int64_t nearestAudioBitRate(const AudioEncodeParams& params);

// The pixel format the encoder takes that loses least from `source`.
int choosePixelFormat(const AVCodec* codec, int source_format);
// For pictures coded as their source: the source's own format where the encoder takes it (a
// 10-bit HEVC source stays 10-bit), else choosePixelFormat's.
int choosePixelFormatAsSource(const AVCodec* codec, int source_format);
// The sample format, rate and channel count the encoder takes, nearest to the wish.
int chooseSampleFormat(const AVCodec* codec, int source_format);
int chooseSampleRate(const AVCodec* codec, int wanted_rate);
// True when a 4:2:0 or 4:2:2 format needs even sizes.
bool needsEvenSize(int pixel_format);

}  // namespace kestrel::engine
