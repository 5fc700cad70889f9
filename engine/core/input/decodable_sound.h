#pragma once
// Whether a file's sound can be decoded at all: a file whose head names a sound format over data
// of another kind (a FLAC header over a Matroska body) opens, states a length and a stream, and
// yields no sound. Where the sound is all an output would hold, such a source is refused as
// damaged, as one whose pictures cannot be decoded is, rather than written as an empty file or
// as silence.
#include "engine/core/input/media_input.h"

namespace kestrel::engine {

// Whether one of the first packets of the stream decodes to sound. Leaves the input at its start.
bool soundDecodes(MediaInput& input, int stream_index);

}  // namespace kestrel::engine
