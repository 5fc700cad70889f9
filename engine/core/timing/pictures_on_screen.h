#pragma once
// Which picture of a source is on screen from when to when inside a range: one rule for every
// path that does not copy a whole file (split pieces, cuts and joins coded again, converts at a
// set rate, reverse, GIF and picture ticks). A source shows each picture from its presentation
// time until the next picture's, however long that is: screen recorders write a picture only
// when the screen changes and hold it for seconds, phones and editors hold pictures too.
//
// A range starts with the picture on screen at its start when that picture stays on screen past
// the start for more than half the source's nominal picture interval, else with the next; its
// end is placed by the same rule. On a constant rate an edge so moves onto the nearest picture
// start, and of two ranges that meet there each picture lands in exactly one. Inside a held
// picture the edge stays where it was asked, and the held picture is shown in both ranges for as
// long as it is on screen in each. range_edges.h places a range's edges by this rule.
#include "engine/core/input/media_input.h"

#include <cstdint>

namespace kestrel::engine {

// The source's pictures around a time, by where they start on the file time line.
struct PicturesAround {
    int64_t on_screen_us = AV_NOPTS_VALUE;  // the picture on screen then; none before the first
    int64_t next_us = AV_NOPTS_VALUE;       // the picture after it; none after the last
};

// The rule: where an edge asked at edge_us lies on the pictures around it, interval_us being
// the source's nominal picture interval. It moves onto the next picture's start when the picture
// on screen leaves within half an interval, back onto that picture's start when it began less
// than half an interval before, and stays inside a held picture.
int64_t placedEdgeUs(int64_t edge_us, const PicturesAround& around, int64_t interval_us);

// How long a picture of the stream lasts at its nominal rate (nominalRate in source_shape.h, which
// counts an interlaced picture once and a variable rate by its finest regular grid).
int64_t nominalPictureUs(const MediaInput& input, int stream_index);

// The stream's pictures around time_us, read from its packets' presentation times from the key
// frame before it (pictures timed by count: counted). Leaves the input at its start.
PicturesAround picturesAround(MediaInput& input, int stream_index, int64_t time_us);

// Fed the decoded pictures of a range in the order they are shown, from before its start (file
// time line), says which of them it shows from its start. The start is placed by the rule, so a
// picture starts there, or the range starts inside the showing of the latest picture before it.
class RangeStartPictures {
public:
    enum class Shown {
        Before,     // before the range: the latest such one is kept back, the range may start inside it
        KeptFirst,  // the range's first picture starts after the range does: the one kept back is
                    // shown from the start until this one
        First,      // the range's first picture, starting at its start
        Inside,     // any later picture; also a first one that starts late with none before it
                    // (a file whose pictures start after its sound), shown at its own time
    };

    // start_us 0 or less: the range has no start edge, no picture lies before it.
    explicit RangeStartPictures(int64_t start_us) : start_us_(start_us) {}

    Shown take(int64_t picture_us);
    // The input ended before a picture of the range came: the range lies inside the showing of the
    // picture kept back, which fills it from its start.
    bool onlyBefore() const { return kept_ && !started_; }
    int64_t startUs() const { return start_us_; }

private:
    int64_t start_us_ = 0;
    bool kept_ = false;
    bool started_ = false;
};

}  // namespace kestrel::engine
