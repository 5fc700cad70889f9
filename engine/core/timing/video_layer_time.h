#pragma once
// Which picture of a video laid over the picture (a video watermark, picture-in-picture) shows
// at a time of the picture beneath. One rule, followed by the filter graph that the export and
// the preview player both build and by the editor's placement overlay, so that what the paused
// preview shows in the box is the picture the export writes there.
//
// The layer plays its used range from the range's first picture on, starting at start_us of the
// picture beneath; it shows nothing outside its window [start_us, end_us) and once its range
// has played (the overlay passes the picture beneath through after the layer's end).
#include "engine/core/input/media_input.h"

#include <cstdint>
#include <optional>

namespace kestrel::engine {

struct VideoLayerTime {
    int64_t start_us = 0;        // the window on the time line beneath
    int64_t end_us = 0;          // 0 or less: to the end
    int64_t range_start_us = 0;  // the first picture of the used range, on the layer file's time line
    int64_t range_end_us = 0;    // where the used range ends on that time line; 0: the file's end
};

// The times of a layer from its file and the window and range asked (file_end_us 0: to the
// file's end). The range starts on its first picture, as range_edges.h places range edges.
VideoLayerTime videoLayerTime(MediaInput& layer_file, int64_t start_us, int64_t end_us, int64_t file_start_us,
                              int64_t file_end_us);

// The time on the layer file's time line whose picture shows at t_us beneath; nothing where the
// layer shows none.
std::optional<int64_t> layerFileTimeUs(const VideoLayerTime& layer, int64_t t_us);

}  // namespace kestrel::engine
