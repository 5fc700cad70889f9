#pragma once
// A muxer writing to `write_path`, with the container chosen from another name's extension
// (the final name; the file itself is written under a temporary name first).
#include "engine/core/ff_handles.h"
#include "engine/core/input/source_coding.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace kestrel::engine {

class ProgramStreamFile;

class MediaOutput {
public:
    static std::unique_ptr<MediaOutput> open(const std::string& write_path, const std::string& name_for_format,
                                             std::string* error = nullptr);
    // The container for a name's extension, to ask what it holds; nothing is opened or written.
    static std::unique_ptr<MediaOutput> describe(const std::string& name_for_format);
    ~MediaOutput();

    const AVOutputFormat* format() const { return format_->oformat; }
    bool wantsGlobalHeader() const { return (format_->oformat->flags & AVFMT_GLOBALHEADER) != 0; }
    // True for sound file types (by the final name's extension): a video source's picture is left out.
    bool audioOnly() const { return audio_only_; }
    // True when the container can hold this codec.
    bool accepts(AVCodecID codec) const;

    // New stream from an opened encoder, or for copied packets. Returns its index or an AVERROR.
    // hdr10: the HDR10 data the pictures keep, stated in the container where it has a place for
    // it (Matroska, WebM).
    int addStream(const AVCodecContext* encoder, const SourceColours* hdr10 = nullptr);
    // shown_sample_aspect: a picture stream's pixel shape as its source's description reads it
    // (shownSampleAspect), written into the container and the stream's parameters alike, which
    // the muxer refuses to see differ; 0/1 for streams without pictures.
    int addCopyStream(const AVStream* source, AVRational shown_sample_aspect = AVRational{0, 1});
    // The rate a stream of copied pictures states, in place of its source's average; before the
    // header. Matroska gives every picture whose length it does not state that rate's.
    void statePictureRate(int stream_index, AVRational rate);

    // A cover picture copied from a source's attached picture stream (its one packet written
    // with writeCover once the header is written). Returns its index or an AVERROR.
    int addCoverStream(const AVStream* source);
    int writeCover(const AVStream* source, int stream_index);
    // Tags (title, artist, album, ...) written with the file; before the header.
    void copyTags(const AVDictionary* tags);

    // Every time stamp of the stream written this much later (µs); before the header. Pictures
    // coded again on a clock of whole picture ticks from their first picture start where that
    // picture starts beside sound copied on the source's own clock.
    void startStreamLater(int stream_index, int64_t later_us);

    int writeHeader();
    // After the muxer refused the header: the first stream it will not take beside the ones
    // before it (FLV holds one sound stream), -1 when it takes each of them.
    int refusedStream() const;
    const AVCodecParameters* streamParameters(int index) const { return format_->streams[index]->codecpar; }
    // Moves the packet from `from` time base into the stream's and writes it interleaved.
    int write(AVPacket* packet, int stream_index, AVRational from);
    int finish();
    int64_t bytesWritten() const;

private:
    MediaOutput() = default;
    OutputFormatPtr format_;
    bool header_written_ = false;
    bool finished_ = false;
    // A copied FLAC stream: its samples counted and its last packet held, to carry the
    // STREAMINFO of what was copied (copied_flac_header.h).
    struct FlacCopy {
        int stream = -1;
        int64_t samples = 0;
        PacketPtr held;
    };
    int writeNow(AVPacket* packet);
    int writeHeldFlac(FlacCopy& flac);

    std::vector<int64_t> last_dts_;  // per output stream, in its time base
    // Per output stream, in its time base: added to every time stamp of a sound stream whose
    // encoder delay this muxer would otherwise count twice (sound_delay_mux.h).
    std::vector<int64_t> delay_ticks_;
    std::vector<int64_t> later_us_;  // per output stream, from startStreamLater
    std::vector<FlacCopy> flac_copies_;
    std::string name_;  // the final name, whose extension is the file type
    // A program stream goes to its file through the mending of its sound times
    // (program_stream_sound_times.h); null for every other container.
    std::unique_ptr<ProgramStreamFile> program_stream_;
    bool audio_only_ = false;
};

}  // namespace kestrel::engine
