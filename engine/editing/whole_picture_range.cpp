#include "engine/editing/whole_picture_range.h"

#include "engine/core/input/media_input.h"

#include <memory>

namespace kestrel::editing {

engine::RangeEdges wholePictureRange(const std::string& path, int64_t start_us, int64_t end_us) {
    const engine::RangeEdges asked{start_us, end_us};
    if (start_us <= 0 && end_us <= 0) return asked;
    std::unique_ptr<engine::MediaInput> input = engine::MediaInput::open(path);
    if (!input || input->isStillPicture() || input->bestVideoStream() < 0) return asked;
    return engine::pictureEdges(*input, start_us, end_us > start_us ? end_us : 0);
}

}  // namespace kestrel::editing
