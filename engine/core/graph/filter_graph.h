#pragma once
// THE filter-graph builder: settings plus the parameters of a decoded stream give one libavfilter
// graph (buffer source in, buffer sink out). Export and preview both push their frames through it,
// so what is previewed is what is written. Rebuild it when the settings change.
//
// Frames pushed must carry their time on the source file's time line (0 = file start) in the
// declared time base: watermark windows, subtitles and the cut are read against it.
#include "engine/core/ff_handles.h"
#include "engine/core/render_settings.h"
#include "engine/core/timing/pictures_on_screen.h"

#include <memory>
#include <string>

namespace kestrel::engine {

struct SourceColours;

struct VideoSourceParams {
    int width = 0;
    int height = 0;
    int pixel_format = -1;            // AVPixelFormat
    AVRational time_base{1, 1000000};
    AVRational sample_aspect{0, 1};
    AVRational frame_rate{0, 1};
    // AVColorSpace, as a player reads the pictures (shown_matrix.h): every conversion of them
    // reads them with it, whatever the frames state.
    int color_space = -1;
    int color_range = -1;             // AVColorRange
    int color_primaries = -1;         // AVColorPrimaries
    int color_trc = -1;               // AVColorTransferCharacteristic
    // sample_aspect: the source's pixel shape from its description (shownSampleAspect), not the
    // decoder's, which holds the stream's alone.
    static VideoSourceParams fromDecoder(const AVCodecContext* decoder, AVRational time_base, AVRational sample_aspect);
    // The pixel format and colours of the one description of a source (source_coding.h).
    static VideoSourceParams fromColours(const SourceColours& colours);
};

struct AudioSourceParams {
    int sample_rate = 0;
    int sample_format = -1;           // AVSampleFormat
    AVChannelLayout layout{};
    AVRational time_base{1, 1000000};
    static AudioSourceParams fromDecoder(const AVCodecContext* decoder, AVRational time_base);

    AudioSourceParams() = default;
    AudioSourceParams(const AudioSourceParams& other) { *this = other; }
    AudioSourceParams& operator=(const AudioSourceParams& other);
    ~AudioSourceParams() { av_channel_layout_uninit(&layout); }
};

// What the audio encoder takes; 0 or -1 leaves a field to the source.
struct AudioSinkFormat {
    int sample_rate = 0;
    int sample_format = -1;
    int channels = 0;
    int frame_size = 0;               // > 0: every frame but the last has exactly this many samples
};

// Picture size after rotation, crop and scaling, as the builder will produce it.
struct PictureGeometry {
    int turned_width = 0, turned_height = 0;    // after the rotation
    int output_width = 0, output_height = 0;    // after crop, scale and even rounding
    // The picture inside the output: the output itself, or less where a box is padded black.
    int picture_width = 0, picture_height = 0;
    int picture_x = 0, picture_y = 0;
};
// Fails (returns false) when the crop leaves nothing. sample_aspect is the source's pixel shape
// (0/1 or 1/1: square), which a picture fitted into a box keeps.
bool computeGeometry(int source_width, int source_height, const VideoSettings& settings, PictureGeometry* out,
                     AVRational sample_aspect = AVRational{1, 1});

class FilterGraph {
public:
    static std::unique_ptr<FilterGraph> buildVideo(const VideoSourceParams& source, const VideoSettings& settings,
                                                   std::string* error = nullptr);
    // main may be null: the sound then comes from the music alone (over silence).
    static std::unique_ptr<FilterGraph> buildAudio(const AudioSourceParams* main, const AudioSettings& settings,
                                                   const AudioSinkFormat& sink_format, std::string* error = nullptr);

    // Hands a frame to the graph (its data is taken over); null marks the end of the input, at
    // the end of the last frame pushed (or at the cut's end, if earlier).
    int push(AVFrame* frame);
    // A picture is shown from pts on (in the input time base): the ones pushed before it last
    // until then. For a decoder that stops reading at the cut's end without decoding the
    // picture there (pictures are shown no earlier than they are decoded).
    void noteNextPictureAt(int64_t pts);
    // 0 with a frame, AVERROR(EAGAIN) when more input is needed, AVERROR_EOF at the end.
    int pull(AVFrame* frame);

    bool hasSource() const { return source_ != nullptr; }
    // Every filter of the graph makes each output frame from its input frame alone (scaling,
    // turning, cropping, colour, subtitles drawn at the frame's time): it keeps no earlier frame
    // and no clock, so a frame earlier than the last one pushed comes out as from a fresh graph.
    bool holdsNoPastFrames() const;
    AVRational outputTimeBase() const;
    AVRational outputFrameRate() const;
    AVRational outputSampleAspect() const;
    int outputWidth() const;
    int outputHeight() const;
    int outputFormat() const;
    int outputSampleRate() const;
    int outputChannelLayout(AVChannelLayout* layout) const;

private:
    // How the end of the input is placed: the pushed frames' time base, the source rate (for a
    // lone video frame) and the cut's end, if any.
    void setInputClock(AVRational time_base, AVRational frame_rate, int64_t cut_end_us);
    // The pictures a range starting at cut_start_us shows (pictures_on_screen.h): those before
    // it are left out, the latest held back, as the range may start inside its showing.
    void startRangeAt(int64_t cut_start_us);
    // Made at a frame rate: the ticks count from the range's first picture, moved onto the
    // range's start.
    void followRate();
    void noteInputEnd(const AVFrame* frame);
    int add(AVFrame* frame);

    FilterGraphPtr graph_;
    AVFilterContext* source_ = nullptr;
    AVFilterContext* sink_ = nullptr;
    bool ended_ = false;
    AVRational input_time_base_{0, 1};
    AVRational input_frame_rate_{0, 1};
    int64_t cut_end_pts_ = AV_NOPTS_VALUE;
    int64_t last_pts_ = AV_NOPTS_VALUE;
    int64_t input_end_pts_ = AV_NOPTS_VALUE;
    RangeStartPictures range_start_{0};
    FramePtr before_start_ = makeFrame();        // the latest picture before the range's start
    bool rate_follows_ = false;
    int64_t cut_start_pts_ = 0;
    int64_t picture_shift_ = AV_NOPTS_VALUE;     // how far the range's first picture is moved back
    int64_t next_picture_pts_ = AV_NOPTS_VALUE;  // the first picture shown after the cut's end

    friend class VideoGraphBuilder;
    friend class AudioGraphBuilder;
};

}  // namespace kestrel::engine
