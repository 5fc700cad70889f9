#pragma once
// An encoder set to code pictures as its source was coded: at the source's average rate, and its
// interlacing and field order; MPEG-1/2 within its ceiling, with a buffer that holds its pictures.
// Used wherever a source's pictures are coded again in its own codec (output_coding.h).
#include "engine/core/ff_handles.h"
#include "engine/core/input/source_coding.h"

namespace kestrel::engine {

// Whether the encoder is one codeAsSource sets the source's rate for: every codec coded as its
// source (codedAsSource), so an edit keeps about the bits the source spent.
bool takesSourceRate(AVCodecID codec);

// Sets rate, interlacing and field order on an encoder not yet opened: H.264, HEVC and VP9 at the
// source's average, as their encoders take a bit rate alone (H.264 no coarser than about the
// source's coarse blocks, VP9 so where its rate is raised to the floor); MPEG-1/2 with a ceiling
// and buffer too. Where the source's rate is unknown, MPEG-1/2 take a fixed quantiser close to its
// quality, the others keep their constant-quality defaults.
void codeAsSource(AVCodecContext* ctx, const SourceCoding& coding);

}  // namespace kestrel::engine
