#include "engine/core/output/program_stream_sound_times.h"

#include <algorithm>
#include <cstring>

namespace kestrel::engine {

namespace {

// The bytes FFmpeg's AC-3 reader reads of a frame before it knows the frame is there.
constexpr int kReadHeaderBytes = 7;
// The muxer flushes a packet at a time; a buffer of many packets keeps the calls few.
constexpr int kMuxerSideBytes = 1 << 16;

// Bit rates (kbit/s) of AC-3's frame size codes, two codes a rate.
constexpr int kAc3Kbps[19] = {32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 384, 448, 512, 576, 640};

// What starts the unit at `data` and how long it is: 0 while more bytes are needed to say, -1
// when the bytes are not a program stream's.
int unitLengthAt(const uint8_t* data, size_t size) {
    if (size < 4) return 0;
    if (data[0] != 0 || data[1] != 0 || data[2] != 1) return -1;
    const uint8_t code = data[3];
    if (code == 0xB9) return 4;  // end of the stream
    if (code == 0xBA) {          // pack header: MPEG-2 with its stuffing, or MPEG-1
        if (size < 5) return 0;
        if ((data[4] & 0xC0) != 0x40) return 12;
        if (size < 14) return 0;
        return 14 + (data[13] & 7);
    }
    if (code < 0xBB) return -1;  // a picture's start code: not a program stream's unit
    if (size < 6) return 0;
    const int length = 6 + ((data[4] << 8) | data[5]);
    return size >= size_t(length) ? length : 0;
}

// Where a packet's header keeps its time, and where its data begins.
struct PacketHeader {
    bool mpeg2 = false;
    int stuffing = 0;    // MPEG-1: stuffing bytes before the rest of the header
    int buffer_at = -1;  // MPEG-1: the two bytes of the decoder's buffer size, when present
    int time_at = -1;    // the presentation (and decoding) time, when present
    int time_bytes = 0;
    int payload = 0;
};

bool readHeader(const uint8_t* packet, int length, PacketHeader* header) {
    if (length < 9) return false;
    if ((packet[6] & 0xC0) == 0x80) {
        header->mpeg2 = true;
        const int flags = packet[7] >> 6;
        header->time_bytes = flags == 2 ? 5 : flags == 3 ? 10 : 0;
        header->time_at = header->time_bytes > 0 ? 9 : -1;
        header->payload = 9 + packet[8];
        return header->payload <= length && 9 + header->time_bytes <= header->payload;
    }
    int at = 6;
    while (at < length && packet[at] == 0xFF) ++at;
    header->stuffing = at - 6;
    if (at < length && (packet[at] & 0xC0) == 0x40) {
        header->buffer_at = at;
        at += 2;
    }
    if (at >= length) return false;
    const int kind = packet[at] & 0xF0;
    if (kind == 0x20) header->time_bytes = 5;
    else if (kind == 0x30) header->time_bytes = 10;
    else if (packet[at] != 0x0F) return false;
    header->time_at = header->time_bytes > 0 ? at : -1;
    header->payload = at + std::max(1, header->time_bytes);
    return header->payload <= length;
}

// Takes the time out of a packet's header, which keeps its length: the time's bytes become
// stuffing where each kind of header keeps it (MPEG-2 after its other fields, MPEG-1 in front).
void dropTime(uint8_t* packet, const PacketHeader& header) {
    if (header.mpeg2) {
        const int after = header.time_at + header.time_bytes;
        std::memmove(packet + header.time_at, packet + after, size_t(header.payload - after));
        std::memset(packet + header.payload - header.time_bytes, 0xFF, size_t(header.time_bytes));
        packet[7] &= 0x3F;
        return;
    }
    uint8_t buffer_size[2] = {0, 0};
    if (header.buffer_at >= 0) std::memcpy(buffer_size, packet + header.buffer_at, 2);
    int at = 6;
    for (int i = 0; i < header.stuffing + header.time_bytes - 1; ++i) packet[at++] = 0xFF;
    if (header.buffer_at >= 0) {
        packet[at++] = buffer_size[0];
        packet[at++] = buffer_size[1];
    }
    packet[at] = 0x0F;  // no time
}

}  // namespace

bool writesProgramStream(const AVOutputFormat* format) {
    if (!format) return false;
    for (const char* name : {"mpeg", "vob", "dvd", "svcd", "vcd"})
        if (std::strcmp(format->name, name) == 0) return true;
    return false;
}

int ac3FrameBytes(const uint8_t* header) {
    if (header[0] != 0x0B || header[1] != 0x77) return 0;
    const int bsid = header[5] >> 3;
    if (bsid > 10) return bsid <= 16 ? ((((header[2] & 0x07) << 8) | header[3]) + 1) * 2 : 0;  // E-AC-3
    const int rate_code = header[4] >> 6, size_code = header[4] & 0x3F;
    if (rate_code == 3 || size_code >= 38) return 0;
    const int kbps = kAc3Kbps[size_code >> 1];
    switch (rate_code) {
    case 0: return kbps * 4;                                    // 48 kHz: 2 words a kbit/s
    case 1: return (kbps * 96000 / 44100 + (size_code & 1)) * 2;  // 44.1 kHz: padded to whole words
    default: return kbps * 6;                                   // 32 kHz
    }
}

void ProgramStreamSoundTimes::take(const uint8_t* data, int size, std::vector<uint8_t>& out) {
    if (passing_) {
        out.insert(out.end(), data, data + size);
        return;
    }
    held_.insert(held_.end(), data, data + size);
    size_t at = 0;
    while (at < held_.size()) {
        const int length = unitLengthAt(held_.data() + at, held_.size() - at);
        if (length == 0) break;
        if (length < 0) {
            passing_ = true;  // not what the muxer writes: left as it is from here on
            break;
        }
        mendPacket(held_.data() + at, length);
        at += size_t(length);
    }
    if (passing_) at = held_.size();
    out.insert(out.end(), held_.begin(), held_.begin() + std::ptrdiff_t(at));
    held_.erase(held_.begin(), held_.begin() + std::ptrdiff_t(at));
}

void ProgramStreamSoundTimes::finish(std::vector<uint8_t>& out) {
    out.insert(out.end(), held_.begin(), held_.end());
    held_.clear();
}

void ProgramStreamSoundTimes::mendPacket(uint8_t* packet, int length) {
    if (packet[3] != 0xBD) return;  // AC-3 travels in the first private stream
    PacketHeader header;
    if (!readHeader(packet, length, &header) || header.payload + 4 > length) return;
    const int sub_stream = packet[header.payload];
    if (sub_stream < 0x80 || sub_stream > 0x87) return;
    Ac3Track& track = tracks_[size_t(sub_stream - 0x80)];
    if (track.lost) return;
    if (track.untime_next && header.time_bytes > 0) dropTime(packet, header);
    // After the sub-stream: the count of frames starting here and where the first one starts.
    const uint8_t* data = packet + header.payload + 4;
    const int size = length - header.payload - 4;
    int last_start = -1;
    int at = 0;
    while (at < size) {
        if (track.frame_left > 0) {
            const int skipped = std::min(track.frame_left, size - at);
            track.frame_left -= skipped;
            at += skipped;
            continue;
        }
        if (track.header_have == 0) last_start = at;
        while (track.header_have < int(track.header.size()) && at < size) track.header[size_t(track.header_have++)] = data[at++];
        if (track.header_have < int(track.header.size())) break;
        const int frame = ac3FrameBytes(track.header.data());
        if (frame < int(track.header.size())) {
            track.lost = true;
            return;
        }
        track.frame_left = frame - int(track.header.size());
        track.header_have = 0;
    }
    track.untime_next = last_start >= 0 && size - last_start < kReadHeaderBytes;
}

std::unique_ptr<ProgramStreamFile> ProgramStreamFile::open(const std::string& path, std::string* error) {
    std::unique_ptr<ProgramStreamFile> file(new ProgramStreamFile());
    const int rc = avio_open(&file->file_, path.c_str(), AVIO_FLAG_WRITE);
    if (rc < 0) {
        if (error) *error = "cannot write " + path + ": " + ffErrorText(rc);
        return nullptr;
    }
    auto* buffer = static_cast<uint8_t*>(av_malloc(kMuxerSideBytes));
    if (buffer) file->muxer_side_ = avio_alloc_context(buffer, kMuxerSideBytes, 1, file.get(), nullptr, &writeFromMuxer, nullptr);
    if (!file->muxer_side_) {
        av_free(buffer);
        if (error) *error = "out of memory for " + path;
        return nullptr;
    }
    return file;
}

ProgramStreamFile::~ProgramStreamFile() {
    if (muxer_side_) {
        av_freep(&muxer_side_->buffer);
        avio_context_free(&muxer_side_);
    }
    if (file_) avio_closep(&file_);
}

#if LIBAVFORMAT_VERSION_MAJOR >= 61
int ProgramStreamFile::writeFromMuxer(void* opaque, const uint8_t* data, int size) {
#else
int ProgramStreamFile::writeFromMuxer(void* opaque, uint8_t* data, int size) {
#endif
    auto* self = static_cast<ProgramStreamFile*>(opaque);
    self->ready_.clear();
    self->rewriting_.take(data, size, self->ready_);
    if (!self->ready_.empty()) avio_write(self->file_, self->ready_.data(), int(self->ready_.size()));
    if (self->file_->error < 0) return self->file_->error;
    return size;
}

int ProgramStreamFile::close() {
    if (!file_) return error_;
    if (muxer_side_) {
        avio_flush(muxer_side_);
        if (muxer_side_->error < 0 && error_ >= 0) error_ = muxer_side_->error;
    }
    ready_.clear();
    rewriting_.finish(ready_);
    if (!ready_.empty()) avio_write(file_, ready_.data(), int(ready_.size()));
    // The last bytes may still sit in the buffer: flush first and read the error while it can be seen.
    avio_flush(file_);
    if (file_->error < 0 && error_ >= 0) error_ = file_->error;
    const int closed = avio_closep(&file_);
    if (closed < 0 && error_ >= 0) error_ = closed;
    return error_;
}

}  // namespace kestrel::engine
