#pragma once
// One convert run: demux -> (copy | decode -> filter graph -> encode) -> mux, written to a
// temporary file the caller renames into place.
#include "engine/core/graph/frame_conformer.h"
#include "engine/core/graph/filter_graph.h"
#include "engine/core/input/media_input.h"
#include "engine/core/output/media_output.h"
#include "engine/core/result_code.h"
#include "engine/core/input/stream_decoder.h"
#include "engine/core/output/stream_encoder.h"
#include "engine/mediacore/convert_settings.h"
#include "engine/mediacore/convert_smart_cut.h"

#include <functional>
#include <memory>
#include <vector>
#include <string>

namespace kestrel::mediacore {

// A stream a run could not take: the output's container would not hold it, or no decoder opens
// it; as the source has it.
struct StreamRefusal {
    enum Cause { None, FileType, NoDecoder };
    Cause cause = None;
    int output_index = -1;  // the output stream the container refused, -1 for another cause
    int source_index = -1;  // -1: made inside the run (music alone)
    AVMediaType type = AVMEDIA_TYPE_UNKNOWN;
    int number = 0;         // among the source's streams of its type, from 1; 0 when made by the run
    std::string codec;      // the codec's short name, "aac"
    std::string format;     // the output's file type by its extension, "flv"
};

class ConvertPipeline {
public:
    using StopCheck = std::function<bool()>;
    using ProgressSink = std::function<void(double)>;

    ConvertPipeline(const ConvertSettings& settings, StopCheck stopped, ProgressSink progress)
        : settings_(settings), stopped_(std::move(stopped)), progress_(std::move(progress)) {}

    engine::ResultCode run(const std::string& input_path, const std::string& write_path);
    // After a run that failed on one stream (EncoderMissing on its header, DecodeFailed on its
    // decoder): which one.
    const StreamRefusal& refusal() const { return refused_; }

private:
    // One output stream and how it is made.
    struct Lane {
        int in_index = -1;               // -1: the sound is made inside the graph (music alone)
        bool copy = false;
        std::unique_ptr<engine::StreamDecoder> decoder;
        std::unique_ptr<engine::FilterGraph> graph;
        std::unique_ptr<engine::FrameConformer> conformer;  // video: keeps the graph's input size
        std::unique_ptr<engine::StreamEncoder> encoder;
        int out_index = -1;
        int64_t start_offset = 0;        // container start in the input stream's time base
        bool input_done = false;         // nothing more is needed from the input
        bool graph_done = false;
        int64_t reached_us = 0;          // output time line reached
        int64_t last_shown_us = AV_NOPTS_VALUE;  // copied: the latest picture shown (file time line)
        int64_t shown_end_us = AV_NOPTS_VALUE;   // copied: where the latest packet's showing ends
        bool wrote = false;
        int64_t stamp_shift = 0;         // copied SBR sound: moved so its first frame starts at the range
    };

    engine::ResultCode prepare(const std::string& input_path, const std::string& write_path);
    engine::ResultCode setupVideo();
    engine::ResultCode setupAudio();
    engine::ResultCode addCopiedSoundTracks();
    Lane* laneOf(int stream_index);
    engine::ResultCode renderTextWatermarks(engine::VideoSettings& video, int source_w, int source_h);
    KeptCut keptCut(int stream_index);
    // The turn coded pictures get: the angle asked, plus the source's own when it is kept as shown.
    int codedTurn() const;
    engine::ResultCode mainLoop();
    // Keeps where the latest packet read ends (read_end_us_).
    void noteReadEnd(const AVPacket* packet);
    bool capReached();
    bool pastTheCap(const Lane& lane, int64_t at_us) const;
    engine::ResultCode handlePacket(Lane& lane, AVPacket* packet);
    engine::ResultCode copyPacket(Lane& lane, AVPacket* packet);
    engine::ResultCode smartCutPacket(AVPacket* packet);
    SmartCutVideo::Writer smartCutWriter();
    engine::ResultCode decodeAndFilter(Lane& lane, const AVPacket* packet);
    engine::ResultCode drainGraph(Lane& lane, int64_t until_us);
    engine::ResultCode encodeFrame(Lane& lane, AVFrame* frame);
    engine::ResultCode finishLane(Lane& lane);
    engine::ResultCode codeHeldPictureAtTheEnd(Lane& lane);
    int writeVideo(AVPacket* packet, AVRational time_base);
    engine::ResultCode writeHeldVideo();
    engine::ResultCode headerFailure(int averror);
    engine::ResultCode undecodable(int source_index);
    int numberOfItsKind(int source_index) const;
    int64_t usualPictureLength(AVRational time_base) const;
    bool cutHasEnd() const { return cut_end_us_ > 0; }

    const ConvertSettings& settings_;
    StopCheck stopped_;
    ProgressSink progress_;
    std::unique_ptr<engine::MediaInput> input_;
    std::unique_ptr<engine::MediaOutput> output_;
    Lane video_;
    Lane audio_;
    std::vector<Lane> more_sound_;  // the source's other sound tracks, copied as the first one is
    std::unique_ptr<SmartCutVideo> smart_cut_;  // the picture kept, re-encoded only at the cut ends
    int64_t cut_start_us_ = 0;
    int64_t cut_end_us_ = 0;             // 0: to the end of the file
    // Where the pictures and sound coded again start: cut_start_us_, or for a range from the
    // file's start its pictures' start (range_edges.h), the sound's priming before it left out.
    int64_t coded_start_us_ = 0;
    int64_t range_us_ = 0;               // length of the part converted, for progress
    bool capped_ = false;                // the size cap is reached: only what the piece must still hold comes
    bool ends_inside_hold_ = false;      // the range ends while its last picture is held (held_end.h)
    bool copies_hidden_start_ = false;   // a whole file copied: its pictures before its showing starts too
    bool read_to_the_end_ = false;       // the packet loop stopped at the end of what the file holds
    int64_t read_end_us_ = INT64_MIN;    // where the latest packet read ends (file time line)
    engine::PacketPtr packet_ = engine::makePacket();
    engine::FramePtr frame_ = engine::makeFrame();
    engine::FramePtr filtered_ = engine::makeFrame();
    engine::PacketPtr encoded_ = engine::makePacket();
    engine::FramePtr last_coded_ = engine::makeFrame();  // the last picture given to the video encoder (graph time)
    engine::PacketPtr held_video_;       // the last video packet, written when the next comes or at the end
    AVRational held_time_base_{1, 1};
    int64_t latest_shown_us_ = INT64_MIN;  // the latest picture written before the held one
    StreamRefusal refused_;
};

// Whether a run from input with the asked video codec ("" or "copy": the source's) into a file of
// output_name's container encodes its picture in a format that needs even sizes: 1 yes, 0 no
// (or no picture is written), -1 when there is no such container or no encoder for it.
int evenSizeRule(const engine::MediaInput& input, const std::string& video_codec, const std::string& output_name);

}  // namespace kestrel::mediacore
