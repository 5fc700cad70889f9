/*
 * Flattens a composition into a plan of layers, sounds and filters that the preview or export can
 * use without touching the live objects. makePlan() takes no lock, so its caller must hold
 * compositionMutex(). It gathers scenes first, then audio tracks, and last lets
 * followRangeLength() adjust the end of the video to the whole pictures of a cut.
 */
#include "engine/editing/composition_plan.h"

#include <algorithm>
#include <vector>

namespace kestrel::editing {

int64_t LayerPlan::sourceTimeUs(int64_t t_us) const {
    int64_t source = cut_start_us + std::max<int64_t>(0, t_us - show_start_us);
    // Past the cut its last microsecond is held: with a cut of 2000000 to 5000000 shown from
    // 1000000, time 4500000 maps to 5500000 and is brought back to 4999999. An unset cut (0, 0)
    // has no upper limit.
    if (cut_end_us > cut_start_us) source = std::min(source, cut_end_us - 1);
    return source;
}

namespace {

// A scene shown by one media playing its cut once: when its range is moved onto whole pictures
// the scene is as long as those pictures, so that its last one is not held in a picture slot
// past the range.
struct RangeLength {
    size_t layer = 0;
    int sound = -1;              // the media's own sound in the plan, -1: none
    int64_t asked_end_us = 0;    // the scene's end as set
    int64_t pictures_end_us = 0; // where the range's pictures end on the time line
};

// The scene's length is compared with the cut as asked, not as moved onto whole pictures; a scene
// set longer or shorter than its cut on purpose keeps its length.
bool playsItsCutOnce(const Scene& scene, const Media& media, const LayerPlan& layer) {
    return scene.media.size() == 1 && media.cut_end_us > media.cut_start_us && media.shown_end_us > media.shown_start_us &&
           layer.show_start_us == scene.start_us && layer.show_end_us == scene.end_us &&
           layer.show_end_us - layer.show_start_us == media.cut_end_us - media.cut_start_us;
}

// The length follows the pictures only where nothing else runs past the range's last picture
// (the last scene of the video); elsewhere the last picture is held to the scene's end.
void followRangeLength(const RangeLength& range, CompositionPlan* plan) {
    int64_t others_end_us = 0;
    for (size_t i = 0; i < plan->layers.size(); ++i)
        if (i != range.layer) others_end_us = std::max(others_end_us, plan->layers[i].show_end_us);
    for (size_t i = 0; i < plan->sounds.size(); ++i)
        if (int(i) != range.sound) others_end_us = std::max(others_end_us, plan->sounds[i].timeline_end_us);
    // total_us also counts scenes that gave no layer, so a later empty scene blocks the change
    // too. Example: a last scene asked to end at 1010000 whose pictures end at 1000000 is
    // shortened to 1000000, but stays as it is if a sound runs to 1005000.
    if (others_end_us > range.pictures_end_us || range.asked_end_us != plan->total_us) return;
    LayerPlan& layer = plan->layers[range.layer];
    if (range.pictures_end_us <= layer.show_start_us) return;
    layer.show_end_us = range.pictures_end_us;
    if (range.sound >= 0) plan->sounds[size_t(range.sound)].timeline_end_us = range.pictures_end_us;
    // Only filters that ended exactly with the scene follow it; one ending elsewhere was set
    // independently.
    for (FilterPlan& filter : plan->filters)
        if (filter.end_us == range.asked_end_us) filter.end_us = range.pictures_end_us;
    plan->total_us = std::max(others_end_us, range.pictures_end_us);
}

}  // namespace

CompositionPlan makePlan(const VirtualVideo& video, int canvas_width, int canvas_height) {
    CompositionPlan plan;
    std::vector<RangeLength> ranges;
    plan.width = canvas_width;
    plan.height = canvas_height;
    plan.fps = video.fps > 0 ? video.fps : 30.0;
    plan.volume = std::max(0.0f, video.volume);
    for (const auto& scene : video.scenes) {
        // A filter scene leaves total_us alone: it cannot lengthen the video.
        if (scene->filter) {
            plan.filters.push_back(FilterPlan{scene->filter, scene->start_us, scene->end_us});
            continue;
        }
        plan.total_us = std::max(plan.total_us, scene->end_us);
        for (const auto& media : scene->media) {
            LayerPlan layer;
            layer.media_id = media->id;
            layer.path = media->path;
            if (media->timeline_set) {
                layer.show_start_us = std::max(media->timeline_start_us, scene->start_us);
                layer.show_end_us = std::min(media->timeline_end_us, scene->end_us);
            } else {
                layer.show_start_us = scene->start_us;
                layer.show_end_us = scene->end_us;
            }
            // A media whose own time range misses its scene gives neither a layer nor a sound.
            if (layer.show_end_us <= layer.show_start_us) continue;
            layer.cut_start_us = media->shown_start_us;
            layer.cut_end_us = media->shown_end_us;
            // The layer is not in the list yet, so the current size is the index it will get;
            // nothing may be pushed to plan.layers in between.
            RangeLength range{plan.layers.size(), -1, scene->end_us,
                              layer.show_start_us + media->shown_end_us - media->shown_start_us};
            const bool once = playsItsCutOnce(*scene, *media, layer);
            layer.clip = media->clip;
            layer.show = media->show;
            layer.display_mode = media->display_mode;
            layer.flip = media->flip;
            layer.rotate_deg = media->rotate_deg;
            layer.factor = media->factor;
            layer.lookup_path = media->lookup_path;
            layer.beauty = media->beauty;
            // The factor is the gain of the media's own sound; at 0 or below the picture stays and
            // no sound is planned.
            if (layer.factor > 0) {
                SoundPlan sound;
                sound.id = media->id;
                sound.path = media->path;
                sound.source_start_us = layer.cut_start_us;
                sound.source_end_us = layer.cut_end_us > layer.cut_start_us ? layer.cut_end_us : 0;
                sound.timeline_start_us = layer.show_start_us;
                sound.timeline_end_us = layer.show_end_us;
                sound.gain = layer.factor;
                range.sound = int(plan.sounds.size());
                plan.sounds.push_back(sound);
            }
            plan.layers.push_back(std::move(layer));
            if (once) ranges.push_back(range);
        }
    }
    for (const auto& track : video.audio) {
        if (track->timeline_end_us <= track->timeline_start_us) continue;
        SoundPlan sound;
        sound.id = track->id;
        sound.path = track->path;
        sound.source_start_us = track->source_start_us;
        sound.source_end_us = track->source_end_us > track->source_start_us ? track->source_end_us : 0;
        sound.timeline_start_us = track->timeline_start_us;
        sound.timeline_end_us = track->timeline_end_us;
        sound.gain = track->factor;
        plan.sounds.push_back(sound);
        plan.total_us = std::max(plan.total_us, track->timeline_end_us);
    }
    // Must come after both loops, since the test for the last scene needs the final total_us and
    // every sound, audio tracks included.
    for (const RangeLength& range : ranges) followRangeLength(range, &plan);
    return plan;
}

}  // namespace kestrel::editing
