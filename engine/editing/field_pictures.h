#pragma once
// What the editing engine's composed outputs do with an interlaced source's fields besides what
// the output rule decides (output_coding.h): where the output's rate has a tick for each field,
// its pictures are made whole one a field, so that every field's moment is shown once.
#include "engine/core/input/source_coding.h"

namespace kestrel::editing {

// Whether a composed output at `rate` shows the source's pictures one a field: the source is
// interlaced and the rate has a tick for each field.
bool composedOneAField(const engine::SourceCoding& source, AVRational rate);

// The rate that shows every moment of the source: its field rate where it is interlaced, else
// the rate given.
AVRational momentRate(const engine::SourceCoding& source, AVRational frame_rate);

}  // namespace kestrel::editing
