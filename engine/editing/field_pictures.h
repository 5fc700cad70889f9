#pragma once
// What the editing engine's paths do with an interlaced source's fields besides what the output
// rule decides (output_coding.h): the reverse's "Original" codes every codec the engine codes as
// itself, and a picture made whole where fields were to be kept, or where the output's rate has
// room for them, is made one picture a field, so that every field's moment is shown once.
#include "engine/core/input/source_coding.h"
#include "engine/core/output/output_coding.h"

namespace kestrel::editing {

// Whether "Original" codes a source of this codec again in it: MPEG-1/2, H.264, HEVC and VP9.
bool codedAsItself(AVCodecID codec);

// An output coded as its interlaced source whose fields cannot be kept (an encoder that codes
// no fields, lines that move) shows each field's moment as a picture of its own, at twice the
// frame rate, instead of one picture a frame that leaves every second moment out.
engine::OutputCoding withEveryFieldShown(engine::OutputCoding coding);

// Whether a composed output at `rate` shows the source's pictures one a field: the source is
// interlaced, its pictures are made whole, and the rate has a tick for each field.
bool composedOneAField(const engine::SourceCoding& source, AVRational rate);

// The rate that shows every moment of the source: its field rate where it is interlaced, else
// the rate given.
AVRational momentRate(const engine::SourceCoding& source, AVRational frame_rate);

}  // namespace kestrel::editing
