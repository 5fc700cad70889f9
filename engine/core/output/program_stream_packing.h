#pragma once
// The packet size of an MPEG-1 program stream whose sound frames are all of one length: about
// as many whole frames a packet as fit the muxer's own 2048 bytes. Packets of few frames keep a
// reader's estimate of the sound's length (from its last stamped packet) close to what decodes.
// The packets do not always end between frames (a pack header takes its bytes from some of
// them): a frame that starts in a packet's last bytes is mended on the way to the file
// (program_stream_sound_times.h).
#include "engine/core/ff_handles.h"

namespace kestrel::engine {

// The packet size for this muxer and its streams, or 0 to keep the muxer's own.
int programStreamPacketSize(const AVFormatContext* format);

}  // namespace kestrel::engine
