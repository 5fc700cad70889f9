#pragma once
// AC-3 in an MPEG program stream, written so that FFmpeg reads every sound frame back at its own
// time. FFmpeg's AC-3 reader hands a frame over once it has read the next frame's 7-byte header,
// and times that next frame by the packet in which its header ends: a frame whose first bytes
// end one of the muxer's packets takes the following packet's time, and the frame after it
// repeats that time (or, where this happens packet after packet, every frame comes one frame
// early until it stops). The packet that follows such an end goes out without its time, so
// readers count its frames on from the last time they read, which is exact for frames of one
// length; every other byte the muxer writes is passed on as it is, and every packet keeps its
// length.
//
// The file sits between the muxer and the disk: the muxer writes into muxerSide(), and complete
// packets reach the file as soon as they are whole.
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/ff_handles.h"

namespace kestrel::engine {

// Whether the muxer writes an MPEG program stream (the muxers of .mpg, .vob, DVD, SVCD and VCD).
bool writesProgramStream(const AVOutputFormat* format);

// The bytes of an AC-3 or E-AC-3 frame from its first six bytes; 0 when they are no such header.
int ac3FrameBytes(const uint8_t* header);

// The rewriting of a program stream's bytes, in the order the muxer writes them.
class ProgramStreamSoundTimes {
public:
    // Takes the next bytes; appends to `out` every packet that is now whole, rewritten where needed.
    void take(const uint8_t* data, int size, std::vector<uint8_t>& out);
    // Appends what is still held (an unfinished packet is passed on as it is).
    void finish(std::vector<uint8_t>& out);

private:
    // One AC-3 stream (sub-stream 0x80 to 0x87 of the private stream).
    struct Ac3Track {
        bool lost = false;        // its bytes were not frames as expected: left as they are
        int frame_left = 0;       // bytes of the current frame still to come
        int header_have = 0;      // bytes of a frame's header read so far
        std::array<uint8_t, 6> header{};
        bool untime_next = false;  // the last packet ended inside a frame's header
    };

    // The length of the unit (pack header, system header, packet) at the start of held_, 0 while
    // more bytes are needed, -1 when the bytes are not a program stream's.
    int unitLength() const;
    void mendPacket(uint8_t* packet, int length);

    std::vector<uint8_t> held_;
    bool passing_ = false;  // the stream could not be read: everything goes through untouched
    std::array<Ac3Track, 8> tracks_{};
};

// The muxer's side of an output file written through ProgramStreamSoundTimes.
class ProgramStreamFile {
public:
    static std::unique_ptr<ProgramStreamFile> open(const std::string& path, std::string* error);
    ~ProgramStreamFile();
    ProgramStreamFile(const ProgramStreamFile&) = delete;
    ProgramStreamFile& operator=(const ProgramStreamFile&) = delete;

    AVIOContext* muxerSide() const { return muxer_side_; }
    // Passes on everything held and closes the file; the first write error, or 0.
    int close();

private:
    ProgramStreamFile() = default;
#if LIBAVFORMAT_VERSION_MAJOR >= 61
    static int writeFromMuxer(void* opaque, const uint8_t* data, int size);
#else
    static int writeFromMuxer(void* opaque, uint8_t* data, int size);
#endif

    AVIOContext* file_ = nullptr;
    AVIOContext* muxer_side_ = nullptr;
    ProgramStreamSoundTimes rewriting_;
    std::vector<uint8_t> ready_;
    int error_ = 0;
};

}  // namespace kestrel::engine
