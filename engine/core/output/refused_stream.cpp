// Which stream a refused header stumbled on: the muxer says only "invalid argument", and a user
// needs to hear which of the source's streams the chosen file type cannot hold.
#include "engine/core/output/media_output.h"

extern "C" {
#include <libavformat/avformat.h>
}

namespace kestrel::engine {
namespace {

// Whether the container takes a header of the first `count` streams of `written`, written to
// memory.
bool takesFirstStreams(const AVFormatContext* written, unsigned count) {
    OutputFormatPtr trial;
    {
        AVFormatContext* context = nullptr;
        if (avformat_alloc_output_context2(&context, written->oformat, nullptr, nullptr) < 0 || !context) return true;
        trial.reset(context);
    }
    for (unsigned i = 0; i < count; ++i) {
        AVStream* st = avformat_new_stream(trial.get(), nullptr);
        if (!st || avcodec_parameters_copy(st->codecpar, written->streams[i]->codecpar) < 0) return true;
        st->time_base = written->streams[i]->time_base;
    }
    const bool memory = !(trial->oformat->flags & AVFMT_NOFILE);
    if (memory && avio_open_dyn_buf(&trial->pb) < 0) return true;
    const bool taken = avformat_write_header(trial.get(), nullptr) >= 0;
    if (taken) av_write_trailer(trial.get());  // the muxer's own state goes with it
    if (memory) {
        uint8_t* bytes = nullptr;
        avio_close_dyn_buf(trial->pb, &bytes);
        av_free(bytes);
        trial->pb = nullptr;
    }
    return taken;
}

}  // namespace

int MediaOutput::refusedStream() const {
    for (unsigned count = 1; count <= format_->nb_streams; ++count)
        if (!takesFirstStreams(format_.get(), count)) return int(count) - 1;
    return -1;
}

}  // namespace kestrel::engine
