/*
 * Builds the libavfilter graph for the output's sound. The main sound is trimmed, levelled and
 * changed in speed, or silence of the output's length stands in for it; music tracks get branches
 * of their own, and a mix joins them before the format step and the sink. Because the mix comes
 * after the speed change, music times count on the output's time line and music keeps its own
 * tempo. A GraphError thrown on the way ends in buildAudio as a null graph with an error text.
 */
#include "engine/core/graph/filter_graph.h"
#include "engine/core/graph/graph_assembler.h"
#include "engine/core/input/media_input.h"

extern "C" {
#include <libavfilter/buffersink.h>
#include <libavutil/samplefmt.h>
}
#include <algorithm>
#include <vector>

namespace kestrel::engine {

namespace {

std::string layoutText(const AVChannelLayout& layout) {
    char text[128] = {};
    if (av_channel_layout_describe(&layout, text, sizeof text) < 0) return "stereo";
    return text;
}

// atempo takes 0.5..2 per stage; a chain of stages reaches 0.1..4 and more.
std::vector<double> tempoStages(double speed) {
    std::vector<double> stages;
    // 5.0 gives the stages 2, 2 and 1.25, whose product is 5; 0.2 gives 0.5, 0.5 and 0.8. The
    // speed must be above 0, or the second loop would not end.
    while (speed > 2.0) { stages.push_back(2.0); speed /= 2.0; }
    while (speed < 0.5) { stages.push_back(0.5); speed /= 0.5; }
    if (std::abs(speed - 1.0) > 1e-9) stages.push_back(speed);
    return stages;
}

}  // namespace

class AudioGraphBuilder {
public:
    // Keeps references to the settings and the sink format, so both must outlive the builder. The
    // graph must already have its AVFilterGraph allocated.
    AudioGraphBuilder(FilterGraph& graph, const AudioSourceParams* main, const AudioSettings& settings, const AudioSinkFormat& sink)
        : graph_(graph), asm_(graph.graph_.get()), main_(main), settings_(settings), sink_(sink) {}

    void build() {
        std::vector<AVFilterContext*> inputs;
        inputs.push_back(main_ ? addMain() : addSilence());
        for (const MusicTrack& track : settings_.music)
            if (AVFilterContext* music = addMusic(track)) inputs.push_back(music);
        AVFilterContext* cur = inputs.front();
        if (inputs.size() > 1) {
            // The first input sets the length, so the main sound or the silence has to stay at
            // index 0, and music that runs longer is cut off. With normalize at 0 the inputs are
            // added at their own levels; otherwise amix would scale them down.
            AVFilterContext* mix = asm_.add("amix", {{"inputs", std::to_string(inputs.size())},
                                                    {"duration", "first"},
                                                    {"normalize", "0"}});
            for (size_t i = 0; i < inputs.size(); ++i) asm_.link(inputs[i], 0, mix, static_cast<unsigned>(i));
            cur = mix;
        }
        FilterOptions format;
        // 0 is a real sample format (unsigned 8-bit), so only a negative value means no demand
        // here, while 0 leaves the rate and the channels open.
        if (sink_.sample_format >= 0)
            format.push_back({"sample_fmts", av_get_sample_fmt_name(static_cast<AVSampleFormat>(sink_.sample_format))});
        if (sink_.sample_rate > 0) format.push_back({"sample_rates", std::to_string(sink_.sample_rate)});
        if (sink_.channels > 0) {
            AVChannelLayout layout{};
            av_channel_layout_default(&layout, sink_.channels);
            format.push_back({"channel_layouts", layoutText(layout)});
            av_channel_layout_uninit(&layout);
        }
        if (!format.empty()) cur = asm_.chain(cur, "aformat", format);
        graph_.sink_ = asm_.chain(cur, "abuffersink");
        asm_.configure();
        // The sink then gives out frames of exactly this many samples, as encoders with a fixed
        // frame size need; only the last may be shorter.
        if (sink_.frame_size > 0) av_buffersink_set_frame_size(graph_.sink_, static_cast<unsigned>(sink_.frame_size));
    }

private:
    AVFilterContext* addMain() {
        const char* format = av_get_sample_fmt_name(static_cast<AVSampleFormat>(main_->sample_format));
        if (!format || main_->sample_rate <= 0) throw GraphError("bad audio source parameters");
        graph_.source_ = asm_.add("abuffer", {{"time_base", std::to_string(main_->time_base.num) + "/" + std::to_string(main_->time_base.den)},
                                              {"sample_rate", std::to_string(main_->sample_rate)},
                                              {"sample_fmt", format},
                                              {"channel_layout", layoutText(main_->layout)}});
        AVFilterContext* cur = graph_.source_;
        if (settings_.cut_start_us > 0 || settings_.cut_end_us > 0) {
            FilterOptions trim;
            if (settings_.cut_start_us > 0) trim.push_back({"start", number(settings_.cut_start_us / 1e6)});
            if (settings_.cut_end_us > 0) trim.push_back({"end", number(settings_.cut_end_us / 1e6)});
            cur = asm_.chain(cur, "atrim", trim);
        }
        if (settings_.main_volume != 1.0)
            cur = asm_.chain(cur, "volume", {{"volume", number(std::max(0.0, settings_.main_volume))}, {"precision", "float"}});
        // Moves the cut's start to time 0 by a fixed amount, not by the first frame's time, so
        // sound that begins late in the range keeps its gap.
        if (settings_.cut_start_us != 0)
            cur = asm_.chain(cur, "asetpts", {{"expr", "PTS-" + number(settings_.cut_start_us / 1e6) + "/TB"}});
        for (double stage : tempoStages(settings_.speed > 0 ? settings_.speed : 1.0))
            cur = asm_.chain(cur, "atempo", {{"tempo", number(stage)}});
        return cur;
    }

    // Silence as long as the output, so music has a time line to be mixed into.
    AVFilterContext* addSilence() {
        if (settings_.output_duration_us <= 0) throw GraphError("no length for a sound made of music alone");
        int rate = sink_.sample_rate > 0 ? sink_.sample_rate : 44100;
        AVFilterContext* cur = asm_.add("anullsrc", {{"sample_rate", std::to_string(rate)}, {"channel_layout", "stereo"}});
        // anullsrc does not end by itself; without this trim the mix, which lasts as long as its
        // first input, would not end either.
        return asm_.chain(cur, "atrim", {{"duration", number(settings_.output_duration_us / 1e6)}});
    }

    AVFilterContext* addMusic(const MusicTrack& track) {
        int64_t span_us = track.timeline_end_us - track.timeline_start_us;
        // An empty span or path only skips the track, while a file that cannot be opened or has no
        // sound stops the whole build.
        if (span_us <= 0 || track.path.empty()) return nullptr;
        std::string error;
        std::unique_ptr<MediaInput> probe = MediaInput::open(track.path, &error);
        if (!probe || probe->bestAudioStream() < 0) throw GraphError("music cannot be read: " + track.path);
        int64_t file_us = probe->durationUs();
        int64_t src_start = std::max<int64_t>(0, track.source_start_us);
        // An end not after the start means up to the file's end. Start 2 s and end 5 s in a 4 s
        // file give 2 to 4, so 2 s are used. With neither an end nor a known file length, nothing
        // is left and the track is skipped.
        int64_t src_end = track.source_end_us > src_start ? track.source_end_us : file_us;
        if (file_us > 0) src_end = std::min(src_end, file_us);
        int64_t used_us = src_end - src_start;
        if (used_us <= 0) return nullptr;
        int rate = probe->stream(probe->bestAudioStream())->codecpar->sample_rate;

        AVFilterContext* cur = asm_.add("amovie", {{"filename", track.path}});
        cur = asm_.chain(cur, "atrim", {{"start", number(src_start / 1e6)}, {"end", number(src_end / 1e6)}});
        // atrim keeps the file's times, so they are set back to 0, from where the fades below
        // count.
        cur = asm_.chain(cur, "asetpts", {{"expr", "PTS-STARTPTS"}});
        if (span_us > used_us && rate > 0) {
            // aloop counts in samples: 2 s at 48,000 Hz are 96,000. It repeats without end, and
            // the next trim stops it at the span, so a 5 s span plays the piece two and a half
            // times.
            int64_t loop_samples = av_rescale(used_us, rate, 1000000);
            cur = asm_.chain(cur, "aloop", {{"loop", "-1"}, {"size", std::to_string(std::min<int64_t>(loop_samples, INT32_MAX))}});
        }
        cur = asm_.chain(cur, "atrim", {{"duration", number(span_us / 1e6)}});
        if (track.fade_in_us > 0)
            cur = asm_.chain(cur, "afade", {{"type", "in"}, {"start_time", "0"}, {"duration", number(std::min(track.fade_in_us, span_us) / 1e6)}});
        if (track.fade_out_us > 0) {
            // A fade longer than the span is shortened to it. With a span of 10 s, a fade of 3 s
            // starts at 7 s.
            int64_t fade = std::min(track.fade_out_us, span_us);
            cur = asm_.chain(cur, "afade", {{"type", "out"}, {"start_time", number((span_us - fade) / 1e6)}, {"duration", number(fade / 1e6)}});
        }
        if (track.volume != 1.0)
            cur = asm_.chain(cur, "volume", {{"volume", number(std::max(0.0, track.volume))}, {"precision", "float"}});
        // Comes after the fades, whose times count from the music's own start. The delay is in
        // whole milliseconds and applies to all channels.
        if (track.timeline_start_us > 0)
            cur = asm_.chain(cur, "adelay", {{"delays", std::to_string(track.timeline_start_us / 1000)}, {"all", "1"}});
        return cur;
    }

    FilterGraph& graph_;
    GraphAssembler asm_;
    const AudioSourceParams* main_;
    const AudioSettings& settings_;
    const AudioSinkFormat& sink_;
};

std::unique_ptr<FilterGraph> FilterGraph::buildAudio(const AudioSourceParams* main, const AudioSettings& settings,
                                                     const AudioSinkFormat& sink_format, std::string* error) {
    std::unique_ptr<FilterGraph> graph(new FilterGraph());
    graph->graph_.reset(avfilter_graph_alloc());
    if (!graph->graph_) return nullptr;
    try {
        AudioGraphBuilder(*graph, main, settings, sink_format).build();
        // Silence has no source to push frames into, so only a main sound gets a clock. The frame
        // rate 0/1 is ignored by setInputClock.
        if (main) graph->setInputClock(main->time_base, AVRational{0, 1}, settings.cut_end_us);
    } catch (const GraphError& e) {
        if (error) *error = e.what();
        return nullptr;
    }
    return graph;
}

}  // namespace kestrel::engine
