#pragma once
// Buffers for the preview's pictures, kept as long as the player: a filter graph's own buffers
// go with the graph, which is made again after a change of settings or a step back, and every
// new 4K buffer costs a tenth of a second of page faults on a virtual machine (more on a busy
// one) while the clock runs. These are mapped in huge pages and reused once a picture is gone.
#include <optional>

#include "engine/core/ff_handles.h"
#include "engine/core/input/mapped_buffer.h"
#include "engine/player/picture.h"

namespace kestrel::player {

class PicturePool {
public:
    // The BGRA frame copied into one of the pool's buffers; nothing when out of memory.
    std::optional<Picture> copyOf(const AVFrame* bgra);

private:
    engine::MappedBufferPool buffers_;
};

}  // namespace kestrel::player
