#include "engine/editing/whole_picture_range.h"

#include "engine/core/input/media_input.h"

#include <algorithm>
#include <memory>

namespace kestrel::editing {

engine::RangeEdges wholePictureRange(const std::string& path, int64_t start_us, int64_t end_us) {
    const engine::RangeEdges asked{start_us, end_us};
    std::unique_ptr<engine::MediaInput> input = engine::MediaInput::open(path);
    // A file cut short has no pictures to place an edge on past its cut: the range stays as
    // asked, so that showing it reads up to the cut and fails there instead of holding the last
    // picture before it.
    if (!input || input->isStillPicture() || input->bestVideoStream() < 0 || input->endsEarly()) return asked;
    engine::RangeEdges edges = start_us <= 0 && end_us <= 0 ? asked : engine::pictureEdges(*input, start_us, end_us > start_us ? end_us : 0);
    // From the file's start: from its first picture where the sound's priming comes before it, so
    // that picture is not held over the priming and every later one shown late.
    if (start_us <= 0) edges.start_us = std::max(edges.start_us, engine::picturesStartUs(*input));
    return edges;
}

}  // namespace kestrel::editing
