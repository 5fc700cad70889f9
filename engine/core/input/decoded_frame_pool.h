#pragma once
// Picture buffers for one video decoder, shared by all of its frame threads.
//
// FFmpeg's own allocator gives every frame thread a pool of its own and zeroes each new buffer:
// a 4K decoder on eight cores fills some eighty 12 MB pictures in its first second, each written
// twice over. Here one pool serves every thread of the decoder, and large buffers are mapped
// fresh from the system (already zero) in huge pages where the system allows them. It holds a
// little more memory once warm (pages are not shared with the heap), so exports keep FFmpeg's.
extern "C" {
#include <libavcodec/avcodec.h>
}

#include <array>
#include <mutex>

namespace kestrel::engine {

class DecodedFramePool {
public:
    DecodedFramePool() = default;
    ~DecodedFramePool();
    DecodedFramePool(const DecodedFramePool&) = delete;
    DecodedFramePool& operator=(const DecodedFramePool&) = delete;

    // Makes the decoder take its picture buffers from this pool (which must outlive it).
    void attach(AVCodecContext* ctx);

private:
    static int getBuffer(AVCodecContext* ctx, AVFrame* frame, int flags);
    // The pools for pictures like this one, made again when the picture size or format changes.
    bool fitTo(AVCodecContext* ctx, const AVFrame* frame);
    void release();

    std::mutex mutex_;
    std::array<AVBufferPool*, 4> pools_{};
    std::array<int, 4> linesizes_{};
    int format_ = -1, width_ = 0, height_ = 0;
};

}  // namespace kestrel::engine
