/*
 * Allocates zeroed buffers, from the heap below kMappedBufferFrom and by mmap from there on, and
 * keeps those of one size for reuse. newMappedBuffer is the allocator behind MappedBufferPool and
 * DecodedFramePool alike.
 */
#include "engine/core/input/mapped_buffer.h"

extern "C" {
#include <libavutil/imgutils.h>
}

#include <sys/mman.h>

#include <cstdint>

namespace kestrel::engine {
namespace {

constexpr size_t kPage = 4096;

// The opaque pointer carries the mapped length itself, not an address: munmap needs it, and the
// buffer knows only the size asked for.
void unmapBuffer(void* length, uint8_t* data) { munmap(data, reinterpret_cast<uintptr_t>(length)); }

}  // namespace

AVBufferRef* newMappedBuffer(void*, size_t size) {
    if (size < kMappedBufferFrom) return av_buffer_allocz(size);
    const size_t length = (size + kPage - 1) / kPage * kPage;
    void* data = mmap(nullptr, length, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (data == MAP_FAILED) return nullptr;
    // Where the system does not allow huge pages this is refused, and ordinary pages are used.
    madvise(data, length, MADV_HUGEPAGE);
    AVBufferRef* buffer = av_buffer_create(static_cast<uint8_t*>(data), size, unmapBuffer,
                                           reinterpret_cast<void*>(uintptr_t(length)), 0);
    // Without a buffer nothing would ever call unmapBuffer, so the mapping is given back here.
    if (!buffer) munmap(data, length);
    return buffer;
}

MappedBufferPool::~MappedBufferPool() { av_buffer_pool_uninit(&pool_); }

AVBufferRef* MappedBufferPool::get(size_t size) {
    if (size != size_ || !pool_) {
        // Only drops this pool's own hold: FFmpeg frees the old pool once its last buffer returns.
        av_buffer_pool_uninit(&pool_);
        size_ = 0;
        pool_ = av_buffer_pool_init2(size, nullptr, newMappedBuffer, nullptr);
        if (!pool_) return nullptr;
        size_ = size;
    }
    return av_buffer_pool_get(pool_);
}

void copyPlane(uint8_t* to, int to_stride, const uint8_t* from, int from_stride, int bytes, int height) {
    av_image_copy_plane(to, to_stride, from, from_stride, bytes, height);
}

}  // namespace kestrel::engine
