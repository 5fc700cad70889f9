#pragma once
// The matrix a player reads a picture's YUV with. Players and browsers read a picture that
// states none by its size: BT.709 from high definition up (1280 wide, or more than 576 lines),
// BT.601 below. Every preview and path reads a source's matrix through here (its description,
// the decoder's and the stream's colours), so they all show it as a player does.
namespace kestrel::engine {

// Whether a picture of this size is high definition.
bool isHighDefinition(int width, int height);

// The AVColorSpace `stated` where the picture states one; otherwise BT.709 for high definition
// and BT.601 (SMPTE 170M) below it. RGB pictures, and HDR ones (PQ, HLG: the mapping to SDR
// reads an unstated matrix as BT.2020's), keep what they state.
int matrixAsShown(int stated, int pixel_format, int transfer, int width, int height);

}  // namespace kestrel::engine
