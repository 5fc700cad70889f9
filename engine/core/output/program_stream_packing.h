#pragma once
// The packet size of an MPEG-1 program stream, chosen so that its sound packets end between
// sound frames: FFmpeg's reader gives a packet's time to the frame whose header it finishes
// reading there, so a frame that starts in the last few bytes of one packet would take the
// next packet's time and the frame after it would repeat that time.
#include "engine/core/ff_handles.h"

namespace kestrel::engine {

// The packet size for this muxer and its streams, or 0 to keep the muxer's own.
int programStreamPacketSize(const AVFormatContext* format);

}  // namespace kestrel::engine
