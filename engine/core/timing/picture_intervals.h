#pragma once
// The rate a stream's pictures come at, read from their own times. A file may state only the
// average of uneven times as its rate: a variable-rate phone clip or screen recording copied
// into Matroska states its average as the stream's rate and as every picture's length. The
// pictures' own intervals say which regular grid they lie on.
extern "C" {
#include <libavutil/rational.h>
}
#include <cstdint>
#include <vector>

namespace kestrel::engine {

// The rate of the grid the pictures lie on (times in ticks of time_base, in any order): the
// smallest interval that recurs between successive pictures, where nine gaps in ten or more are
// whole numbers of it. Gaps within a tick of rounding of each other are one interval; an
// interval met only once or twice among many (a stray time) does not count. The interval is
// measured over every gap that is a few whole intervals long, so a rate of 29.97 stored in
// milliseconds is told from 30; a usual rate met within that precision is given exactly
// (30000/1001, 60/1). 0/1 when no interval recurs or the pictures lie on no grid (times that
// jitter).
AVRational gridPictureRate(std::vector<int64_t> times, AVRational time_base);

}  // namespace kestrel::engine
