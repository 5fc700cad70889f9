#pragma once
// How coarse a source's H.264 pictures are coded: the quantiser its blocks reach, read from the
// decoder's own account of each block over pictures spread through the stream. A picture coded
// again as its source is held no coarser than that (coding_as_source.h), which a low-rate
// phone clip reaches far above a fixed cap, and a clean camera's recording far below it.

namespace kestrel::engine {

class MediaInput;

// The quantiser that 95 % of the blocks read stay at or under (0-51); 0 where the stream is not
// H.264 or no picture decodes. Reads through a reader and decoder of its own (the input's
// position does not move).
int coarseQuantiser(const MediaInput& input, int stream_index);

}  // namespace kestrel::engine
