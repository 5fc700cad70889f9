#include "engine/core/join/join_continuing_files.h"

extern "C" {
#include <libavformat/avformat.h>
}
#include <cstdlib>
#include <cstring>
#include <string>

#include "engine/core/input/file_sequence.h"
#include "engine/core/timing/range_edges.h"

namespace kestrel::engine {
namespace {

// How far the next file's first time may lie from the previous one's end: a picture or two
// reordered across the seam, far less than any pause in a recording.
constexpr int64_t kContinuingGapUs = 100000;

// Containers whose files, laid byte after byte, are one stream again.
bool readsOnAcrossFiles(const MediaInput& input) {
    const char* name = input.format()->iformat ? input.format()->iformat->name : "";
    return std::strcmp(name, "mpeg") == 0 || std::strcmp(name, "mpegts") == 0;
}

bool sameBytes(const uint8_t* a, int a_size, const uint8_t* b, int b_size) {
    return a_size == b_size && (a_size <= 0 || std::memcmp(a, b, size_t(a_size)) == 0);
}

// Every stream of one file has its match, coded alike, at the same place in the other.
bool sameStreams(const MediaInput& a, const MediaInput& b) {
    const AVFormatContext* fa = a.format();
    const AVFormatContext* fb = b.format();
    if (fa->nb_streams != fb->nb_streams) return false;
    for (unsigned i = 0; i < fa->nb_streams; ++i) {
        const AVCodecParameters* pa = fa->streams[i]->codecpar;
        const AVCodecParameters* pb = fb->streams[i]->codecpar;
        if (pa->codec_type != pb->codec_type || pa->codec_id != pb->codec_id || pa->width != pb->width ||
            pa->height != pb->height || pa->format != pb->format || pa->sample_rate != pb->sample_rate ||
            pa->ch_layout.nb_channels != pb->ch_layout.nb_channels ||
            av_cmp_q(pa->sample_aspect_ratio, pb->sample_aspect_ratio) != 0 ||
            !sameBytes(pa->extradata, pa->extradata_size, pb->extradata, pb->extradata_size))
            return false;
    }
    return true;
}

// The clip takes its file to the end (within the slack of a range's edge); file_end_us is
// contentEndUs of its file.
bool takenToTheEnd(const JoinClipSource& clip, int64_t file_end_us) {
    return clip.clip.end_us == 0 || clip.end_us + kRangeEdgeSlackUs >= file_end_us;
}

// Where the run's last clip ends on the time line of the files read as one: 0 for its file's end.
int64_t endInRun(const JoinClipSource& first, const JoinClipSource& last) {
    if (takenToTheEnd(last, contentEndUs(*last.input))) return 0;
    return last.clip.end_us + last.input->startTimeUs() - first.input->startTimeUs();
}

}  // namespace

bool continuesFile(const JoinClipSource& previous, const JoinClipSource& next) {
    const JoinClip& p = previous.clip;
    if ((p.transition != JoinTransitionKind::None && p.transition_us > 0) || p.volume != next.clip.volume) return false;
    if (next.clip.start_us != 0 || !readsOnAcrossFiles(*previous.input) || !readsOnAcrossFiles(*next.input)) return false;
    if (std::strcmp(previous.input->format()->iformat->name, next.input->format()->iformat->name) != 0) return false;
    if (!sameStreams(*previous.input, *next.input)) return false;
    const int64_t file_end_us = contentEndUs(*previous.input);
    if (!takenToTheEnd(previous, file_end_us)) return false;
    return std::llabs(next.input->startTimeUs() - (previous.input->startTimeUs() + file_end_us)) <= kContinuingGapUs;
}

std::vector<JoinClipRun> continuingRuns(const std::vector<JoinClipSource>& clips) {
    std::vector<JoinClipRun> runs;
    for (size_t i = 0; i < clips.size();) {
        size_t count = 1;
        while (i + count < clips.size() && continuesFile(clips[i + count - 1], clips[i + count])) ++count;
        std::vector<std::string> files;
        for (size_t k = i; k < i + count; ++k) files.push_back(clips[k].clip.path);
        const std::string sequence = count > 1 ? fileSequencePath(files) : std::string();
        JoinClipRun run;
        run.first = i;
        run.clip = clips[i].clip;
        if (!sequence.empty()) {
            const JoinClipSource& last = clips[i + count - 1];
            run.count = count;
            run.clip.path = sequence;
            run.clip.end_us = endInRun(clips[i], last);
            run.clip.transition = last.clip.transition;
            run.clip.transition_us = last.clip.transition_us;
        }
        runs.push_back(run);
        i += run.count;
    }
    return runs;
}

}  // namespace kestrel::engine
