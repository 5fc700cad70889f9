/*
 * Settling a layer's times may read packets and move the input, so it is done once; each later
 * lookup is arithmetic on the stored result.
 */
#include "engine/core/timing/video_layer_time.h"

#include "engine/core/timing/range_edges.h"

#include <algorithm>

namespace kestrel::engine {

VideoLayerTime videoLayerTime(MediaInput& layer_file, int64_t start_us, int64_t end_us, int64_t file_start_us,
                              int64_t file_end_us) {
    VideoLayerTime layer;
    layer.start_us = start_us;
    layer.end_us = end_us;
    file_start_us = std::max<int64_t>(0, file_start_us);
    layer.range_start_us = file_start_us > 0 ? pictureEdges(layer_file, file_start_us, 0).start_us : 0;
    // Compared with the start as asked, not as placed; an end at or before it means no end.
    layer.range_end_us = file_end_us > file_start_us ? file_end_us : 0;
    return layer;
}

std::optional<int64_t> layerFileTimeUs(const VideoLayerTime& layer, int64_t t_us) {
    if (t_us < layer.start_us) return std::nullopt;
    if (layer.end_us > 0 && t_us >= layer.end_us) return std::nullopt;
    // Window start 2000000, range start 500000: t_us 3000000 gives 1500000.
    const int64_t file_us = layer.range_start_us + (t_us - layer.start_us);
    if (layer.range_end_us > 0 && file_us >= layer.range_end_us) return std::nullopt;
    return file_us;
}

}  // namespace kestrel::engine
