#pragma once
// The filter stage after composition, one piece of code for the preview and the export: the
// last filter added to a virtual video packs every composed picture (inside its time range
// with the views apart, outside with both views the same, so the output keeps one shape).
#include "engine/editing/composition_plan.h"
#include "engine/editing/compositor.h"

namespace kestrel::editing {

// Picture size after the stage for composed pictures of width x height.
void filteredSize(const CompositionPlan& plan, int width, int height, int* out_width, int* out_height);
// Output pictures per composed picture (2 for alternating views).
int filteredPicturesPerFrame(const CompositionPlan& plan);
// Writes the stage's picture for the composed picture `in` at t_us to `out` (another canvas,
// whose buffer is reused); `view` picks which of the alternating views this output picture
// shows. A copy of `in` when the plan has no filter.
void applyFilterStage(const CompositionPlan& plan, int64_t t_us, int view, const Canvas& in, Canvas* out);
// The same in place. Nothing when the plan has no filter.
void applyFilterStage(const CompositionPlan& plan, int64_t t_us, int view, Canvas* canvas);

}  // namespace kestrel::editing
