#pragma once
// Files that continue one another: one recording a DVD recorder or a camcorder stores in pieces
// (VTS_01_1.VOB, VTS_01_2.VOB), each cut where the one before reached its size, often inside an
// open group of pictures, the next file's times going on from the last one's. Joined file by
// file, the next file's leading pictures (decoded from the last file's last picture) and the
// sound frame cut at the seam are lost; read as one stream (file_sequence.h) they join whole.
#include <cstddef>
#include <vector>

#include "engine/core/join/join_plan.h"

namespace kestrel::engine {

// Clips [first, first + count) of a plan, joined as one clip: count 1 is the clip as it is;
// more is a run of files that continue one another, clip then reads them as one stream.
struct JoinClipRun {
    size_t first = 0;
    size_t count = 1;
    JoinClip clip;
};

// Whether next's file goes on where previous's stopped: the same kind of stream that may be read
// byte after byte (program or transport stream), the same streams coded alike, the previous
// taken to its end and the next from its start, no transition or change of volume between them,
// and the next file's first times within a moment of the previous one's last.
bool continuesFile(const JoinClipSource& previous, const JoinClipSource& next);

// The plan's clips, probed and in order, in runs: each run of files that continue one another
// becomes one clip; every other clip stands alone as it is.
std::vector<JoinClipRun> continuingRuns(const std::vector<JoinClipSource>& clips);

}  // namespace kestrel::engine
