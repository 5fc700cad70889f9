#pragma once
// A media's cut range as the pictures it holds: its edges placed on the source's pictures
// (range_edges.h), so the editing engine takes the same pictures of a range, each shown from when
// to when, as every cut, split and join does.
#include "engine/core/timing/range_edges.h"

#include <cstdint>
#include <string>

namespace kestrel::editing {

// The edges of [start_us, end_us) of the file at path (end 0: to its end) on whole pictures, a
// range from 0 starting where the pictures' time line does (range_edges.h picturesStartUs); as
// asked for a still picture, sound alone or a file that cannot be read.
engine::RangeEdges wholePictureRange(const std::string& path, int64_t start_us, int64_t end_us);

}  // namespace kestrel::editing
