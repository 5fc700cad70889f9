#pragma once
// How coarse a source's H.264 or VP9 pictures are coded: the quantiser its blocks reach, read from
// the decoder's own account of each block (VP9: of each picture) over pictures spread through the
// stream. A picture coded again as its source is held no coarser than that (coding_as_source.h),
// which a low-rate phone clip reaches far above a fixed cap, and a clean camera's recording far
// below it.

namespace kestrel::engine {

class MediaInput;

// The quantiser that 95 % of the blocks read stay at or under (H.264 0-51, VP9's index 0-255); 0
// where the stream is neither or no picture decodes. Reads through a reader and decoder of its
// own (the input's position does not move).
int coarseQuantiser(const MediaInput& input, int stream_index);

}  // namespace kestrel::engine
