#pragma once
// The colours of the pictures the editing engine composes for an export (colour_description.h
// composedColours), from the video files of the plan as each is shown.
#include "engine/core/output/colour_description.h"
#include "engine/editing/composition_plan.h"

namespace kestrel::editing {

// For an output of width x height. Photos and files that do not open state nothing.
engine::ColourDescription composedColours(const CompositionPlan& plan, int width, int height);

}  // namespace kestrel::editing
