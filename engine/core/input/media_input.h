#pragma once
// An opened media file: demuxing, stream lookup and the facts a probe reports.
#include "engine/core/ff_handles.h"

extern "C" {
#include <libavutil/mastering_display_metadata.h>
}
#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace kestrel::engine {

class MediaInput {
public:
    // What readPacket returns where a file ends before the packets its index describes: a copy
    // or download cut off, or a camera that wrote its index first and lost power.
    static constexpr int kEndsEarly = FFERRTAG('K', 'C', 'U', 'T');

    // Opens and probes the file; null with a message when it holds no readable media.
    static std::unique_ptr<MediaInput> open(const std::string& path, std::string* error = nullptr);

    const std::string& path() const { return path_; }
    AVFormatContext* format() const { return format_.get(); }
    AVStream* stream(int index) const;
    int streamCount() const;

    // Streams of a kind in file order; cover pictures are not video.
    std::vector<int> streamsOfType(AVMediaType type) const;
    // The stream FFmpeg would pick, -1 when there is none.
    int bestVideoStream() const { return best_video_; }
    int bestAudioStream() const { return best_audio_; }
    // The audio stream with this index, or the default one when the index names no audio stream.
    int audioStreamOrDefault(int index) const;
    // Whether a player showing stream `shown` plays stream `other` with it: false where the file
    // lists programs (a broadcast's services) and `other` belongs only to programs that do not
    // hold `shown`.
    bool playedWith(int shown, int other) const;

    // Whole length; 0 for a still picture.
    int64_t durationUs() const { return duration_us_; }
    // Container start time: every time this engine reports is counted from it.
    int64_t startTimeUs() const { return start_time_us_; }
    bool isStillPicture() const { return still_picture_; }
    // Raw elementary streams carry no time stamps: their pictures are timed by count, one
    // picture length (in the stream's time base) each from the first. 0 for a stream that is
    // timed by the file. Such a stream's packets come without times, every seek reads the file
    // from its first byte again, and decoders number its pictures (StreamDecoder::countFrames).
    int64_t countedPictureLength(int stream_index) const { return stream_index == counted_stream_ ? counted_step_ : 0; }

    // Where the first picture a decoder can show starts (file time line), when the video's first
    // packets need a key frame the file does not hold (a clip trimmed between key frames by a
    // copying tool): its first key frame's. AV_NOPTS_VALUE when the first picture decodes.
    int64_t firstDecodablePictureUs() const { return first_decodable_picture_us_; }

    // A stream's nominal rate once worked out (nominalRate in source_shape.h reads the pictures'
    // times for it), so that it is read once per opened file; false until remembered.
    bool rememberedRate(int stream_index, AVRational* rate) const;
    void rememberRate(int stream_index, AVRational rate) const;

    // The HDR10 data of a stream's first picture once decoded for it (describeCoding), so that
    // the picture is decoded once per opened file; null until remembered.
    struct Hdr10Data {
        std::optional<AVMasteringDisplayMetadata> mastering_display;
        std::optional<AVContentLightMetadata> content_light;
    };
    const Hdr10Data* rememberedFirstPictureHdr10(int stream_index) const;
    void rememberFirstPictureHdr10(int stream_index, const Hdr10Data& data) const;

    // Clockwise angle the stream must be turned by to be seen upright: 0, 90, 180 or 270.
    int displayRotationDeg(int stream_index) const;
    // A picture file's EXIF orientation (1..8; 1 = as stored), read once when it is opened.
    // What a source shows is described by describeSource (source_shape.h), which reads this.
    int pictureOrientation() const { return picture_orientation_; }

    // Seeks every stream to a key frame shown at or before time_us (file time line), so that
    // decoding the video from there gives the picture shown at time_us: where the demuxer lands
    // on a frame that is not a key frame (streams without an index, such as MPEG-TS) or on a key
    // frame shown later (MP4 seeks by decoding time), it tries earlier points, and
    // at the start it reads the file from its first byte again. A seek to the start of an input
    // nothing has been read from yet does nothing: a one-packet picture stays readable.
    bool seekUs(int64_t time_us);
    // Seeks for reading presentation times only, never for decoding: every picture shown from
    // time_us on, and the one on screen then, is read after it. Program and transport streams
    // carry no index and land on any packet, rarely a key frame, so seekUs reads them from their
    // first byte (a whole DVD title for a time near its end); here any packet decoded a
    // second or more before time_us will do, reordering moving a picture by a few at most.
    // Other files: seekUs.
    bool seekToReadTimesUs(int64_t time_us);
    // Seeks to the first key frame the demuxer's index holds at or after time_us (a time taken
    // from that index: MP4's are decoding times), without stepping back: decoding from there
    // gives every picture shown from that key frame on. Returns the key frame's time (file time
    // line), or AV_NOPTS_VALUE where the seek fails or lands on no key frame, or the file has
    // no index to seek by (MPEG program and transport streams, raw streams); where to read next
    // is then unknown until the next seek.
    int64_t seekToKeyFrameFromUs(int64_t time_us);
    // Whether the file ends before the packets its index describes: what lies before the cut
    // reads as usual, and a read that reaches the cut returns kEndsEarly instead of the end.
    bool endsEarly() const { return ends_early_; }
    // Next packet of any stream: 0, AVERROR_EOF, kEndsEarly or another error. An MPEG video picture the
    // container stored without its presentation time gets it (see timeUnstampedPicture); a sound
    // frame of an MPEG stream given the time of the frame after it gets its own (see
    // timeSoundFrameBeforeRepeat).
    int readPacket(AVPacket* packet);

    // Stream time (in its time base) <-> file time line in microseconds.
    int64_t toFileTimeUs(int stream_index, int64_t pts) const;
    int64_t fromFileTimeUs(int stream_index, int64_t time_us) const;

private:
    MediaInput() = default;
    bool seekOnceUs(int64_t time_us);
    bool seekForwardOnceUs(int64_t time_us);
    bool rewind();
    // Whether the packet read next is the file's first (by time): a demuxer that seeks by its
    // pictures' index (Matroska's cues) can land past sound stored before the first picture.
    bool landsOnFirstPacket();
    // Seeks every stream to its first packet, by the stream whose first packet the index puts
    // earliest, where that packet lies before the file's start; false otherwise. A seek by time
    // to the start lands each stream on the packet shown there and skips one shown before it: an
    // MP4's first sound packet, which its edit list hides (AAC's priming), and without which the
    // sound starts as a fade from silence.
    bool seekToFirstPackets();
    // Reads on after a seek until the first video packet; whether it holds a key frame shown at
    // or before time_us.
    bool landsOnKeyFrameBefore(int64_t time_us);
    // Reads on after a seek until a video packet with a time; whether it is decoded at or before
    // time_us.
    bool landsDecodedBefore(int64_t time_us);
    // Reads a raw elementary stream through once: its pictures are counted and timed by count.
    void measureUntimedLength();
    // Reads a timed file through once: where its last picture or sound frame ends (µs, file time
    // line), for a file that states no length.
    int64_t measureStatedlessLength();
    // Gives an MPEG video reference picture (I or P) whose packet came without a presentation
    // time the decoding time of the next reference picture, when it is shown; reads ahead.
    void timeUnstampedPicture(AVPacket* packet);
    // Whether an MPEG video packet's picture was stored without a presentation time that FFmpeg
    // then made its decoding time: a reference picture shown when decoded, in a stream whose
    // stored times show reference pictures a picture after.
    bool pictureTimedAtDecoding(const AVPacket* packet);
    // Moves a sound frame whose time is not before the next frame's of its stream to one frame
    // length before that frame; reads ahead.
    void timeSoundFrameBeforeRepeat(AVPacket* packet);
    // The index-th packet read ahead of the caller (0: the one it gets next), reading as needed;
    // null at the end of the file or past most packets ahead.
    const AVPacket* packetAhead(size_t index, size_t most);
    // Reads ahead to the video's first key frame where its first packet is not one.
    void findFirstDecodablePicture();
    // The EXIF orientation of a picture file's picture, from its first packets read ahead.
    int readPictureOrientation();

    std::string path_;
    InputFormatPtr format_;
    int best_video_ = -1;
    int best_audio_ = -1;
    int64_t duration_us_ = 0;
    int64_t start_time_us_ = 0;
    bool still_picture_ = false;
    bool read_since_seek_ = false;
    int64_t first_packet_us_ = AV_NOPTS_VALUE;  // when the file's first packet starts
    int64_t first_decodable_picture_us_ = AV_NOPTS_VALUE;
    int counted_stream_ = -1;
    int64_t counted_step_ = 0;
    int picture_orientation_ = 1;
    bool stamped_per_packet_ = false;  // an MPEG program or transport stream
    bool ends_early_ = false;
    // Streams (by index) whose stored times show reference pictures after they are decoded.
    std::vector<bool> shown_after_decoding_;
    std::deque<PacketPtr> ahead_;  // packets read ahead of the caller, in file order
    mutable std::vector<std::pair<int, AVRational>> nominal_rates_;  // by stream index
    mutable std::vector<std::pair<int, Hdr10Data>> first_picture_hdr10_;  // by stream index
};

// Whether an opened file's index places a packet past its last byte: a file cut short. Only
// entries that state their size count (an MP4's sample table): an index of positions alone (an
// MP3's table of contents) is an estimate.
bool indexPastFileEnd(AVFormatContext* fmt);

// Normalises any angle in degrees to 0..359.
int normalizedAngle(int degrees);

}  // namespace kestrel::engine
