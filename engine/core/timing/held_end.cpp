/*
 * Tells whether the edge of a range falls while one picture stays up for longer than the stream's
 * usual picture. Both range tests find the picture with picturesAround, work out how long it is
 * shown up to the point that matters and leave the comparison to heldPastUsualLength. Where there
 * is no usual length or no picture, the answer is false.
 */
#include "engine/core/timing/held_end.h"

#include "engine/core/timing/pictures_on_screen.h"
#include "engine/core/timing/range_edges.h"

#include <algorithm>

namespace kestrel::engine {

// One and a half in whole numbers: with a usual length of 40000, 60000 is not held and 60001 is.
bool heldPastUsualLength(int64_t shown_us, int64_t usual_us) { return usual_us > 0 && 2 * shown_us > 3 * usual_us; }

namespace {

// The stream's usual picture length, 0 where it has none or its pictures are timed by count.
int64_t usualPictureUs(MediaInput& input, int video_stream) {
    AVStream* st = input.stream(video_stream);
    if (!st || input.countedPictureLength(video_stream) > 0) return 0;
    const AVRational usual = av_guess_frame_rate(input.format(), st, nullptr);
    if (usual.num <= 0 || usual.den <= 0) return 0;
    return nominalPictureUs(input, video_stream);
}

}  // namespace

bool rangeStartsInsideAHold(MediaInput& input, int video_stream, int64_t start_us, int64_t end_us) {
    const int64_t usual_us = usualPictureUs(input, video_stream);
    if (usual_us <= 0 || end_us <= start_us) return false;
    const PicturesAround around = picturesAround(input, video_stream, start_us + kRangeEdgeSlackUs);
    if (around.on_screen_us == AV_NOPTS_VALUE) return false;
    // Only the time inside the range counts: the picture leaves at the next one or at end_us,
    // whichever comes first, and at end_us when none follows.
    const int64_t leaves_us = around.next_us == AV_NOPTS_VALUE ? end_us : std::min(around.next_us, end_us);
    return heldPastUsualLength(leaves_us - start_us, usual_us);
}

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
    return heldPastUsualLength(until_us - around.on_screen_us, nominalPictureUs(input, video_stream));
}

}  // namespace kestrel::engine
