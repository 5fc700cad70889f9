#pragma once

#include "engine/core/ff_handles.h"

namespace kestrel::engine {

// The lattice of colours a haldclut table is made from: 64 steps a channel, 512x512 pictures.
constexpr int kLatticeSteps = 64;
constexpr int kLatticeSide = 512;

// Every lattice colour once, red counting fastest, as haldclut reads the picture: float R'G'B',
// stated full range; null when no memory.
FramePtr colourLatticePicture();

}  // namespace kestrel::engine
