#include "engine/core/timing/held_end.h"

#include "engine/core/timing/pictures_on_screen.h"
#include "engine/core/timing/range_edges.h"

namespace kestrel::engine {

bool rangeEndsInsideAHold(MediaInput& input, int video_stream, int64_t end_us) {
    AVStream* st = input.stream(video_stream);
    if (!st || input.countedPictureLength(video_stream) > 0) return false;
    const AVRational usual = av_guess_frame_rate(input.format(), st, nullptr);
    if (usual.num <= 0 || usual.den <= 0) return false;
    const int64_t until_us = end_us > 0 ? end_us : contentEndUs(input);
    if (until_us <= 0) return false;
    // The picture on screen just before the end, read as every range edge reads it.
    const PicturesAround around = picturesAround(input, video_stream, until_us - kRangeEdgeSlackUs - 1);
    if (around.on_screen_us == AV_NOPTS_VALUE) return false;
    return 2 * (until_us - around.on_screen_us) > 3 * nominalPictureUs(input, video_stream);
}

}  // namespace kestrel::engine
