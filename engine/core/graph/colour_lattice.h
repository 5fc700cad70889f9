#pragma once

#include "engine/core/ff_handles.h"

#include <string>

namespace kestrel::engine {

// The lattice of colours a haldclut table is made from: 64 steps a channel, 512x512 pictures.
constexpr int kLatticeSteps = 64;
constexpr int kLatticeSide = 512;

// Every lattice colour once, red counting fastest, as haldclut reads the picture: float R'G'B',
// stated full range; null when no memory.
FramePtr colourLatticePicture();

// A lattice picture (float R'G'B') through a chain of libavfilter text, one thread; null when
// the chain fails.
FramePtr latticeThroughChain(const FramePtr& lattice, const std::string& chain);

}  // namespace kestrel::engine
