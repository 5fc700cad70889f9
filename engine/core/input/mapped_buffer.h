#pragma once
// Large picture buffers mapped from the system on their own, in huge pages where it allows
// them. A buffer written whole for the first time costs one page fault per page: for a 4K
// picture that is eight thousand small pages, which on a virtual machine take a tenth of a
// second, against some sixteen huge ones.
extern "C" {
#include <libavutil/buffer.h>
}

#include <cstddef>
#include <cstdint>

namespace kestrel::engine {

// From this size on a buffer is mapped on its own; smaller ones come from the heap.
constexpr size_t kMappedBufferFrom = size_t(1) << 20;

// A buffer of size bytes, zeroed (fresh mappings are); null when out of memory. Fits
// av_buffer_pool_init2's allocator (the first argument is unused).
AVBufferRef* newMappedBuffer(void* unused, size_t size);

// Mapped buffers of one size, reused once given back; made anew for another size. Buffers still
// held keep their memory until they come back.
class MappedBufferPool {
public:
    MappedBufferPool() = default;
    ~MappedBufferPool();
    MappedBufferPool(const MappedBufferPool&) = delete;
    MappedBufferPool& operator=(const MappedBufferPool&) = delete;

    // A buffer of size bytes; null when out of memory.
    AVBufferRef* get(size_t size);

private:
    AVBufferPool* pool_ = nullptr;
    size_t size_ = 0;
};

// Copies a picture plane of height lines of bytes each.
void copyPlane(uint8_t* to, int to_stride, const uint8_t* from, int from_stride, int bytes, int height);

}  // namespace kestrel::engine
