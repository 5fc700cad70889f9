#pragma once
// An MPEG-1/2 encoder set to code pictures as its source was coded: at the source's average
// rate within its ceiling, with a buffer that holds its pictures, and its interlacing and field
// order. Used wherever such a source's pictures are coded again in its own codec.
#include "engine/core/ff_handles.h"
#include "engine/core/input/source_coding.h"

namespace kestrel::engine {

// Whether the encoder is one codeAsSource sets a rate for: MPEG-1/2 take the rate they are
// given (their own default is a fraction of a recording's); H.264 and HEVC keep their
// constant-quality defaults.
bool takesSourceRate(AVCodecID codec);

// Sets rate, ceiling, buffer, interlacing and field order on an encoder not yet opened. Where the
// source's rate is unknown, a fixed quantiser close to its quality.
void codeAsSource(AVCodecContext* ctx, const SourceCoding& coding);

}  // namespace kestrel::engine
