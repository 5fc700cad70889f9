#include "engine/editing/filter_stage.h"

#include "engine/editing/stereo_filter.h"

#include <cstdint>
#include <vector>

namespace kestrel::editing {

namespace {
const FilterPlan* activeFilter(const CompositionPlan& plan) {
    for (auto it = plan.filters.rbegin(); it != plan.filters.rend(); ++it)
        if (it->stereo) return &*it;
    return nullptr;
}
}  // namespace

void filteredSize(const CompositionPlan& plan, int width, int height, int* out_width, int* out_height) {
    const FilterPlan* filter = activeFilter(plan);
    if (!filter) {
        *out_width = width, *out_height = height;
        return;
    }
    stereoOutputSize(*filter->stereo, width, height, out_width, out_height);
}

int filteredPicturesPerFrame(const CompositionPlan& plan) {
    const FilterPlan* filter = activeFilter(plan);
    return filter ? stereoFramesPerPicture(*filter->stereo) : 1;
}

void applyFilterStage(const CompositionPlan& plan, int64_t t_us, int view, const Canvas& in, Canvas* out) {
    const FilterPlan* filter = activeFilter(plan);
    if (!filter) {
        *out = in;
        return;
    }
    bool inside = t_us >= filter->start_us && t_us < filter->end_us;
    // The packed picture is its pixels alone; the buffer out held is written again rather than
    // mapped afresh, which costs a page fault for every page of a picture.
    std::vector<uint8_t> buffer = std::move(out->bgra);
    *out = Canvas{};
    out->bgra = std::move(buffer);
    packStereo(*filter->stereo, in, view, inside, out);
}

void applyFilterStage(const CompositionPlan& plan, int64_t t_us, int view, Canvas* canvas) {
    if (!activeFilter(plan)) return;
    Canvas packed;
    applyFilterStage(plan, t_us, view, *canvas, &packed);
    *canvas = std::move(packed);
}

}  // namespace kestrel::editing
