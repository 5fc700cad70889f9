#pragma once
// An encoder set to write a source's colours as they were: its colour description, and for HDR10
// its mastering display and content light level, which a player maps the picture's light by.
// FFmpeg 5.1's x264 and x265 wrappers pass none of a frame's HDR10 side data on: the encoders'
// own options write it into the stream (SEI messages).
#include "engine/core/ff_handles.h"
#include "engine/core/input/source_coding.h"
#include "engine/core/output/stream_encoder.h"

#include <string>

namespace kestrel::engine {

// x265's options for the HDR10 data (`master-display=...:max-cll=...:hdr10=1`); empty where the
// colours carry none.
std::string x265Hdr10Options(const SourceColours& colours);
// x264's (`mastering-display=...:cll=...`); empty where the colours carry none.
std::string x264Hdr10Options(const SourceColours& colours);

// The colour description of pictures that keep `colours`, coded in params.pixel_format (a
// full-range source's pictures made limited say so), written into params.
void describeColours(VideoEncodeParams& params, const SourceColours& colours);

// Adds the HDR10 data to the output stream as the container's own record of it (Matroska and
// WebM write it; FFmpeg 5.1's MP4 writer does not, the SEI messages carry it there).
int addHdr10StreamData(AVStream* stream, const SourceColours& colours);

}  // namespace kestrel::engine
