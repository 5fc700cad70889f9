#pragma once
// Buffers for the preview's pictures, kept as long as the player: a filter graph's own buffers
// go with the graph, which is made again after a change of settings or a step back, and every
// new 4K buffer costs a tenth of a second of page faults on a virtual machine (more on a busy
// one) while the clock runs. These are mapped in huge pages and reused once a picture is gone.
extern "C" {
#include <libavutil/buffer.h>
#include <libavutil/frame.h>
}

#include <cstddef>
#include <optional>

#include "engine/player/picture.h"

namespace kestrel::player {

class PicturePool {
public:
    PicturePool() = default;
    ~PicturePool();
    PicturePool(const PicturePool&) = delete;
    PicturePool& operator=(const PicturePool&) = delete;

    // The BGRA frame copied into one of the pool's buffers; nothing when out of memory.
    std::optional<Picture> copyOf(const AVFrame* bgra);

private:
    AVBufferPool* pool_ = nullptr;  // buffers still shown keep it until they come back
    size_t buffer_size_ = 0;
};

}  // namespace kestrel::player
