#pragma once
// Whether a range of a file's time line ends while a picture is held on screen (a screen
// recording writes a picture only when the screen changes, a phone while the scene is still): the
// range's last picture then lasts to the range's end, longer than the file's usual picture.
#include "engine/core/input/media_input.h"

#include <cstdint>

namespace kestrel::engine {

// Whether a picture on screen for shown_us is held: on screen more than one and a half usual
// picture lengths (usual_us), so that a copy of the file's usual rate would end it early.
bool heldPastUsualLength(int64_t shown_us, int64_t usual_us);

// Whether the last picture shown before end_us (0: the end of the file's content) is still on
// screen at end_us more than one and a half usual picture lengths after it started (the picture
// found by picturesAround, as every range edge finds it). Reads the packets round the end (no
// decoding); leaves the input at its start. False for a stream timed by count or without a
// usual rate.
bool rangeEndsInsideAHold(MediaInput& input, int video_stream, int64_t end_us);

// Whether the picture on screen at start_us (a range's start, placed by the range rule) stays on
// screen inside the range [start_us, end_us) more than one and a half usual picture lengths: a
// range played backwards ends on it, held. Same reading and limits as rangeEndsInsideAHold.
bool rangeStartsInsideAHold(MediaInput& input, int video_stream, int64_t start_us, int64_t end_us);

}  // namespace kestrel::engine
