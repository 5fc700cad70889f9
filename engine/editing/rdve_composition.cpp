// Virtual videos, scenes, media and audio tracks.
#include "engine/editing/composition.h"
#include "engine/editing/edit_job.h"
#include "engine/editing/face_model.h"
#include "engine/editing/handle_registry.h"
#include "engine/editing/lookup_filter.h"
#include "engine/editing/preview_player.h"
#include "engine/editing/preview_surface.h"
#include "engine/editing/rdve.h"
#include "engine/editing/rdve_result.h"
#include "engine/editing/stereo_filter.h"
#include "engine/editing/whole_picture_range.h"

#include "engine/core/input/media_input.h"

#include <algorithm>
#include <cmath>

using namespace kestrel::editing;
using kestrel::engine::ResultCode;

namespace {

// Scenes and media not yet added anywhere; owned here until they are.
std::vector<std::unique_ptr<Scene>>& looseScenes() {
    // The list is made on first use. The functions below that reach it do so with the composition
    // lock held, and the list has no lock of its own.
    static std::vector<std::unique_ptr<Scene>> scenes;
    return scenes;
}
// Media wait here between rdVESceneCreateMedia and rdVESceneAddMediaHandle. A media in this list
// has a null scene pointer, which is how detachMedia knows to look here.
std::vector<std::unique_ptr<Media>>& looseMedia() {
    static std::vector<std::unique_ptr<Media>> media;
    return media;
}

// Finds the item by address and moves its ownership out of the list, keeping the order of the
// rest. Returns null when the list does not hold it. A caller that drops the result destroys the
// object, which is how the delete functions free theirs.
template <typename T>
std::unique_ptr<T> takeFrom(std::vector<std::unique_ptr<T>>& list, T* item) {
    auto it = std::find_if(list.begin(), list.end(), [&](const auto& p) { return p.get() == item; });
    if (it == list.end()) return nullptr;
    std::unique_ptr<T> owned = std::move(*it);
    list.erase(it);
    return owned;
}

// Withdraws the handles of a scene and of its media but frees nothing. It must run while the scene
// still exists, because the media handles are found by walking the scene. Left registered, they
// would go on passing handleCast after their objects were freed.
void forgetScene(Scene& scene) {
    for (auto& media : scene.media) unregisterHandle(media.get());
    unregisterHandle(&scene);
}

// Takes a media out of whichever list owns it, the loose one or its scene's, and clears the back
// pointer so that it matches the new ownership. Handles are left alone: moving a media keeps its
// handle valid, and deleting one needs unregisterHandle as well. The caller holds the composition
// lock.
std::unique_ptr<Media> detachMedia(Media* media) {
    if (!media->scene) return takeFrom(looseMedia(), media);
    std::unique_ptr<Media> owned = takeFrom(media->scene->media, media);
    media->scene = nullptr;
    return owned;
}

// The same for scenes: a null video pointer means the loose list owns it. The video pointer and
// the owning list must change together, since this choice relies on them agreeing.
std::unique_ptr<Scene> detachScene(Scene* scene) {
    if (!scene->video) return takeFrom(looseScenes(), scene);
    std::unique_ptr<Scene> owned = takeFrom(scene->video->scenes, scene);
    scene->video = nullptr;
    return owned;
}

// Accepts fractions of a picture from 0 to 1 with left < right and top < bottom, and also the
// all-zero rectangle as a special case. So {0.25, 0, 0.75, 1} passes, while {0.5, 0, 0.5, 1} fails
// for having no width. The isfinite test is needed because NaN compares false with both bounds and
// would get past them.
bool isRect(const SLIDE_RECT& r) {
    for (float v : {r.left, r.top, r.right, r.bottom})
        if (!std::isfinite(v) || v < 0 || v > 1) return false;
    bool empty = r.left == 0 && r.top == 0 && r.right == 0 && r.bottom == 0;
    return empty || (r.left < r.right && r.top < r.bottom);
}

// An empty range counts as valid here: (5, 5) passes and (5, 4) does not. Callers that need some
// length, such as rdVEAddFilter, test for it themselves.
bool isRange(int64_t start_us, int64_t end_us) { return start_us >= 0 && end_us >= start_us; }

// Tries the file by really opening it, and closes it again on return. With need_sound an audio
// stream is required; otherwise either a picture or an audio stream will do. As this reads the
// file, callers run it before they take the composition lock.
bool opensWith(const char* path, bool need_sound) {
    if (!path || !*path) return false;
    auto input = kestrel::engine::MediaInput::open(path);
    if (!input) return false;
    return need_sound ? input->bestAudioStream() >= 0 : (input->bestVideoStream() >= 0 || input->bestAudioStream() >= 0);
}

// Runs a setter on a live media under the composition lock.
template <typename F>
int32_t withMedia(void* handle, F&& apply) {
    std::lock_guard lock(compositionMutex());
    // The lookup and the change share one lock, so the media cannot be deleted between them. The
    // callback therefore runs locked: slow work such as reading a file belongs before or after the
    // call.
    Media* media = handleCast<Media>(handle, HandleKind::Media);
    if (!media) return kBadHandle;
    return apply(*media);
}

// Looks up a live video and runs the callback on it under the composition lock, handing back the
// callback's code. A handle that is not a registered video gives kBadHandle without running it.
template <typename F>
int32_t withVideo(void* handle, F&& apply) {
    std::lock_guard lock(compositionMutex());
    VirtualVideo* video = handleCast<VirtualVideo>(handle, HandleKind::VirtualVideo);
    if (!video) return kBadHandle;
    return apply(*video);
}

}  // namespace

extern "C" {

// The handle is the object's own address, and it is valid only while registered. The video lives
// until rdVEVirtualVideoDestory.
void* rdVEVirtualVideoCreate(void) {
    auto* video = new VirtualVideo();
    registerHandle(video, HandleKind::VirtualVideo);
    return video;
}

// Tears down in three steps: withdraw the handle under the lock, stop the workers without it, then
// free the composition under it again. The middle step must be unlocked, because the preview
// thread takes this lock and joining it while holding the lock would never end.
int32_t rdVEVirtualVideoDestory(void* handle) {
    std::shared_ptr<PreviewPlayer> preview;
    std::shared_ptr<PreviewSurface> surface;
    std::shared_ptr<EditJob> job;
    VirtualVideo* video = nullptr;
    {
        std::lock_guard lock(compositionMutex());
        video = handleCast<VirtualVideo>(handle, HandleKind::VirtualVideo);
        if (!video) return kBadHandle;
        // Unregistering first makes later calls with this handle fail, and a second destroy
        // running at the same time gets kBadHandle instead of deleting twice.
        unregisterHandle(video);
        // Moved out so that the local pointers decide when the preview and surface go. The job is
        // only copied, and the video's own reference falls with the delete below.
        preview = std::move(video->preview);
        surface = std::move(video->surface);
        job = video->job;
    }
    if (job) job->stop();  // returns once the export no longer writes
    preview.reset();       // joins the preview thread before the composition goes
    if (surface) surface->release();
    std::lock_guard lock(compositionMutex());
    // Scene, media and track handles stay valid until this point, so they are withdrawn under the
    // same lock that covers the delete.
    for (auto& scene : video->scenes) forgetScene(*scene);
    for (auto& track : video->audio) unregisterHandle(track.get());
    delete video;
    return kOk;
}

int32_t rdVESetFrameSize(void* handle, int32_t width, int32_t height) {
    return withVideo(handle, [&](VirtualVideo& v) {
        // Both sides must lie in 1..16384. A refused size leaves the old width and height in
        // place, as nothing is assigned before the check.
        if (width <= 0 || height <= 0 || width > 16384 || height > 16384) return result(ResultCode::BadArgument);
        v.width = width, v.height = height;
        return kOk;
    });
}

int32_t rdVESetDisplayRatio(void* handle, float ratio) {
    return withVideo(handle, [&](VirtualVideo& v) {
        // Zero is accepted here, unlike in rdVESetFPS. The isfinite test keeps out NaN, which the
        // comparison alone would let through.
        if (!std::isfinite(ratio) || ratio < 0) return result(ResultCode::BadArgument);
        v.display_ratio = ratio;
        return kOk;
    });
}

int32_t rdVESetFPS(void* handle, float fps) {
    return withVideo(handle, [&](VirtualVideo& v) {
        // The rate must be above 0 and at most 240, so 23.976 and 240 pass while 0 and 240.5 are
        // refused.
        if (!std::isfinite(fps) || fps <= 0 || fps > 240) return result(ResultCode::BadArgument);
        v.fps = fps;
        return kOk;
    });
}

int32_t rdVESetVolume(void* handle, float volume) {
    return withVideo(handle, [&](VirtualVideo& v) {
        // There is no upper limit: 0 and 2.5 are both stored as given.
        if (!std::isfinite(volume) || volume < 0) return result(ResultCode::BadArgument);
        v.volume = volume;
        return kOk;
    });
}

int32_t rdVEClearScenes(void* handle) {
    return withVideo(handle, [&](VirtualVideo& v) {
        // Handles go before the scenes do, since clear() destroys the objects they point to.
        // Filters added by rdVEAddFilter are scenes too and are removed with the rest.
        for (auto& scene : v.scenes) forgetScene(*scene);
        v.scenes.clear();
        return kOk;
    });
}

// A filter is a scene without media that holds the configuration; rdVEDeleteScene removes it.
void* rdVEAddFilter(void* video_handle, const char* config_path, int64_t start_us, int64_t end_us) {
    // Unlike rdVECreateScene, an empty range is refused, so start_us == end_us gives null.
    if (!config_path || !isRange(start_us, end_us) || end_us == start_us) return nullptr;
    // The configuration is read before the lock is taken, so a slow disk does not hold up the
    // preview. The video is looked up only afterwards, so one destroyed meanwhile is noticed.
    std::shared_ptr<const StereoConfig> config = readStereoConfig(config_path);
    if (!config) return nullptr;
    std::lock_guard lock(compositionMutex());
    auto* video = handleCast<VirtualVideo>(video_handle, HandleKind::VirtualVideo);
    if (!video) return nullptr;
    auto scene = std::make_unique<Scene>();
    scene->start_us = start_us;
    scene->end_us = end_us;
    scene->filter = std::move(config);
    // A filter goes straight into its video and never passes through the loose list, so the back
    // pointer is set here.
    scene->video = video;
    // The raw pointer is taken before the move, which leaves the unique_ptr empty.
    Scene* raw = scene.get();
    video->scenes.push_back(std::move(scene));
    registerHandle(raw, HandleKind::Scene);
    return raw;
}

// The new scene belongs to the loose list until rdVEAddScene moves it or rdVEDeleteScene frees it.
// The range may be empty, and null is returned for a negative start or an end before the start.
void* rdVECreateScene(int64_t start_us, int64_t end_us) {
    if (!isRange(start_us, end_us)) return nullptr;
    std::lock_guard lock(compositionMutex());
    auto scene = std::make_unique<Scene>();
    scene->start_us = start_us;
    scene->end_us = end_us;
    Scene* raw = scene.get();
    looseScenes().push_back(std::move(scene));
    registerHandle(raw, HandleKind::Scene);
    return raw;
}

// Moves a scene to the end of the video's list, from the loose list or from another video. The
// object itself does not move, so its handle and those of its media stay valid. Adding it to a
// video that already holds it changes nothing, not even its place.
int32_t rdVEAddScene(void* video_handle, void* scene_handle) {
    std::lock_guard lock(compositionMutex());
    auto* video = handleCast<VirtualVideo>(video_handle, HandleKind::VirtualVideo);
    auto* scene = handleCast<Scene>(scene_handle, HandleKind::Scene);
    if (!video || !scene) return kBadHandle;
    if (scene->video == video) return kOk;
    std::unique_ptr<Scene> owned = detachScene(scene);
    if (!owned) return kBadHandle;
    scene->video = video;
    video->scenes.push_back(std::move(owned));
    return kOk;
}

int32_t rdVEDeleteScene(void* handle) {
    std::lock_guard lock(compositionMutex());
    auto* scene = handleCast<Scene>(handle, HandleKind::Scene);
    if (!scene) return kBadHandle;
    // The handles go first because forgetScene needs the scene alive. The next line returns the
    // owner as a temporary, and its end frees the scene and its media.
    forgetScene(*scene);
    detachScene(scene);  // freed here
    return kOk;
}

// Takes the same ranges as rdVECreateScene, empty ones included, and works on loose and added
// scenes alike. A bad handle is reported before a bad range.
int32_t rdVEUpdateSceneTimeline(void* handle, int64_t start_us, int64_t end_us) {
    std::lock_guard lock(compositionMutex());
    auto* scene = handleCast<Scene>(handle, HandleKind::Scene);
    if (!scene) return kBadHandle;
    if (!isRange(start_us, end_us)) return result(ResultCode::BadArgument);
    scene->start_us = start_us;
    scene->end_us = end_us;
    return kOk;
}

// The file is opened as a test before the lock is taken, and a path without a usable stream gives
// null. The media starts out loose, with its own id and no scene.
void* rdVESceneCreateMedia(const char* path) {
    if (!opensWith(path, false)) return nullptr;
    std::lock_guard lock(compositionMutex());
    auto media = std::make_unique<Media>();
    media->id = nextObjectId();
    media->path = path;
    Media* raw = media.get();
    looseMedia().push_back(std::move(media));
    registerHandle(raw, HandleKind::Media);
    return raw;
}

// Moves the media to the end of the scene's list, whether it was loose or in another scene. Its
// handle stays the same, and settings made before the move are kept because the object is the same
// one.
int32_t rdVESceneAddMediaHandle(void* scene_handle, void* media_handle) {
    std::lock_guard lock(compositionMutex());
    auto* scene = handleCast<Scene>(scene_handle, HandleKind::Scene);
    auto* media = handleCast<Media>(media_handle, HandleKind::Media);
    if (!scene || !media) return kBadHandle;
    if (media->scene == scene) return kOk;
    std::unique_ptr<Media> owned = detachMedia(media);
    if (!owned) return kBadHandle;
    media->scene = scene;
    scene->media.push_back(std::move(owned));
    return kOk;
}

// Creates and adds in one call. Each step takes the composition lock for itself, so the scene can
// disappear between them.
void* rdVESceneAddMedia(void* scene_handle, const char* path) {
    // An early look that spares opening the file for a bad scene. It settles nothing, since the
    // add checks the scene again.
    if (!isHandle(scene_handle, HandleKind::Scene)) return nullptr;
    void* media = rdVESceneCreateMedia(path);
    if (!media) return nullptr;
    if (rdVESceneAddMediaHandle(scene_handle, media) != kOk) {
        // Without this the media would stay in the loose list although the caller never received
        // its handle.
        rdVESceneDeleteMedia(media);
        return nullptr;
    }
    return media;
}

int32_t rdVESceneDeleteMedia(void* handle) {
    std::lock_guard lock(compositionMutex());
    auto* media = handleCast<Media>(handle, HandleKind::Media);
    if (!media) return kBadHandle;
    unregisterHandle(media);
    // The returned owner is dropped at once, which frees the media whether it was loose or in a
    // scene.
    detachMedia(media);
    return kOk;
}

int32_t rdVESceneClearMedia(void* handle) {
    std::lock_guard lock(compositionMutex());
    auto* scene = handleCast<Scene>(handle, HandleKind::Scene);
    if (!scene) return kBadHandle;
    // Only the media go; the scene keeps its handle, its times and its place in the video.
    for (auto& media : scene->media) unregisterHandle(media.get());
    scene->media.clear();
    return kOk;
}

// Sets the cut in two passes: the asked times are stored at once, then the edges of whole pictures
// are worked out from the file and stored as the shown times. An end of 0 leaves the end open.
int32_t rdVESetMediaCutTime(void* handle, int64_t start_us, int64_t end_us) {
    std::string path;
    int32_t rc = withMedia(handle, [&](Media& m) {
        // (0, 0) passes and (2000000, 0) passes as an open end. (2000000, 2000000) is an
        // EmptyRange, and (3000000, 2000000) is a BadArgument.
        if (start_us == end_us && start_us != 0) return result(ResultCode::EmptyRange);
        if (start_us < 0 || (end_us != 0 && end_us < start_us)) return result(ResultCode::BadArgument);
        // The shown times start out equal to the asked ones, so a preview drawing before the file
        // has been read has this cut to use, not the previous one.
        m.cut_start_us = m.shown_start_us = start_us;
        m.cut_end_us = m.shown_end_us = end_us;
        // The path is copied because the media may be deleted once the lock is released.
        path = m.path;
        return kOk;
    });
    if (rc != kOk) return rc;
    // The file is read outside the lock, which the preview takes for every picture.
    const kestrel::engine::RangeEdges whole = wholePictureRange(path, start_us, end_us);
    return withMedia(handle, [&](Media& m) {
        // If another call sets 0..4 s while this one is still reading for 1..3 s, the stored cut
        // no longer matches and the late result is dropped. A media deleted meanwhile gives
        // kBadHandle.
        if (m.cut_start_us == start_us && m.cut_end_us == end_us) {  // not set again meanwhile
            m.shown_start_us = whole.start_us;
            // An open end stays 0 instead of becoming a fixed time.
            m.shown_end_us = end_us > 0 ? whole.end_us : 0;
        }
        return kOk;
    });
}

int32_t rdVESetMediaTimeLine(void* handle, int64_t start_us, int64_t end_us) {
    return withMedia(handle, [&](Media& m) {
        if (!isRange(start_us, end_us)) return result(ResultCode::BadArgument);
        // The flag tells a timeline set to (0, 0) from one never set, which the two times alone
        // could not.
        m.timeline_set = true;
        m.timeline_start_us = start_us, m.timeline_end_us = end_us;
        return kOk;
    });
}

int32_t rdVESetMediaClip(void* handle, SLIDE_RECT clip) {
    return withMedia(handle, [&](Media& m) {
        if (!isRect(clip)) return result(ResultCode::BadArgument);
        m.clip = clip;
        return kOk;
    });
}

int32_t rdVESetMediaShowRect(void* handle, SLIDE_RECT show) {
    return withMedia(handle, [&](Media& m) {
        if (!isRect(show)) return result(ResultCode::BadArgument);
        m.show = show;
        return kOk;
    });
}

int32_t rdVESetMediaDisplayMode(void* handle, int32_t mode) {
    return withMedia(handle, [&](Media& m) {
        // Modes 0 to 3 are accepted; another value leaves the current mode as it is.
        if (mode < 0 || mode > 3) return result(ResultCode::BadArgument);
        m.display_mode = mode;
        return kOk;
    });
}

int32_t rdVESetMediaFactor(void* handle, float factor) {
    return withMedia(handle, [&](Media& m) {
        if (!std::isfinite(factor) || factor < 0) return result(ResultCode::BadArgument);
        m.factor = factor;
        return kOk;
    });
}

int32_t rdVESetMediaFlip(void* handle, int32_t flip) {
    return withMedia(handle, [&](Media& m) {
        if (flip < 0 || flip > 3) return result(ResultCode::BadArgument);
        m.flip = flip;
        return kOk;
    });
}

int32_t rdVESetMediaRotateAngle(void* handle, int32_t degrees) {
    return withMedia(handle, [&](Media& m) {
        // Any multiple of 90 passes, also negative ones and full turns: -90 % 90 is 0 in C++, as
        // is 450 % 90. An angle such as 45 leaves a remainder and is refused.
        if (degrees % 90 != 0) return result(ResultCode::BadArgument);
        m.rotate_deg = kestrel::engine::normalizedAngle(degrees);
        return kOk;
    });
}

// A null or empty path removes the filter; a file that is no usable .cube table is refused and
// leaves the media as it was.
int32_t rdVESetMediaLookupFilter(void* handle, const char* lut_path) {
    // A std::string must not be built from a null pointer, so null becomes the empty path. The
    // table is tested here, ahead of the lock, because that reads the file.
    std::string path = lut_path ? lut_path : "";
    bool usable = path.empty() || isUsableLookupFile(path);
    return withMedia(handle, [&](Media& m) {
        // Reported from inside the callback, so a bad handle takes precedence over a bad file.
        if (!usable) return result(ResultCode::OpenFailed);
        m.lookup_path = path;
        return kOk;
    });
}

// Face beauty: 0..100 for smoothing, brightening and tone, -100..100 for the shape effects.
int32_t rdVESetMediaBeautyBlurIntensity(void* h, int32_t v) {
    // The accepted branch is a comma expression: it stores the value and then yields kOk. A value
    // out of range is refused, not clamped, so 101 leaves the old intensity.
    return withMedia(h, [&](Media& m) { return v < 0 || v > 100 ? result(ResultCode::BadArgument) : (m.beauty.blur = v, kOk); });
}
int32_t rdVESetMediaBeautyBrightIntensity(void* h, int32_t v) {
    return withMedia(h, [&](Media& m) { return v < 0 || v > 100 ? result(ResultCode::BadArgument) : (m.beauty.bright = v, kOk); });
}
int32_t rdVESetMediaBeautyToneIntensity(void* h, int32_t v) {
    return withMedia(h, [&](Media& m) { return v < 0 || v > 100 ? result(ResultCode::BadArgument) : (m.beauty.tone = v, kOk); });
}
int32_t rdVESetMediaThinFaceIntensity(void* h, int32_t v) {
    return withMedia(h, [&](Media& m) { return v < -100 || v > 100 ? result(ResultCode::BadArgument) : (m.beauty.thin = v, kOk); });
}
int32_t rdVESetMediaBigEyeIntensity(void* h, int32_t v) {
    return withMedia(h, [&](Media& m) { return v < -100 || v > 100 ? result(ResultCode::BadArgument) : (m.beauty.eye = v, kOk); });
}
// The landmark model; without it the box-based effects still render (the load answers -12).
int32_t rdVEDlibFaceInit2(const char* model_path) {
    // A null path gives the same kNotAvailable as a model that fails to load.
    return model_path && loadFaceModel(model_path) ? kOk : kNotAvailable;
}
// The model is not tied to a video, so releasing it concerns every composition in the process.
int32_t rdVEDlibFaceUnInit(void) {
    releaseFaceModel();
    return kOk;
}

// Checks the arguments, then opens the file, then takes the lock, so the costly step comes only
// after the cheap ones have passed. A source end of 0 is accepted with any start that is not
// negative. Tracks belong to their video from the start; there is no loose list for them.
void* rdVEAddAudioMedia(void* video_handle, const char* path, int64_t source_start_us, int64_t source_end_us,
                        int64_t timeline_start_us, int64_t timeline_end_us, double factor) {
    if (!isHandle(video_handle, HandleKind::VirtualVideo)) return nullptr;
    if (!isRange(timeline_start_us, timeline_end_us) || source_start_us < 0 ||
        (source_end_us != 0 && source_end_us < source_start_us) || !std::isfinite(factor) || factor < 0)
        return nullptr;
    if (!opensWith(path, true)) return nullptr;
    std::lock_guard lock(compositionMutex());
    // Looked up again because the video may have been destroyed while the file was being opened.
    auto* video = handleCast<VirtualVideo>(video_handle, HandleKind::VirtualVideo);
    if (!video) return nullptr;
    auto track = std::make_unique<AudioTrack>();
    track->id = nextObjectId();
    track->path = path;
    track->video = video;
    track->source_start_us = source_start_us, track->source_end_us = source_end_us;
    track->timeline_start_us = timeline_start_us, track->timeline_end_us = timeline_end_us;
    track->factor = factor;
    AudioTrack* raw = track.get();
    video->audio.push_back(std::move(track));
    registerHandle(raw, HandleKind::Audio);
    return raw;
}

int32_t rdVEDeleteAudioMedia(void* handle) {
    std::lock_guard lock(compositionMutex());
    auto* track = handleCast<AudioTrack>(handle, HandleKind::Audio);
    if (!track) return kBadHandle;
    unregisterHandle(track);
    // The video pointer can be followed without a check, since a track gets it on creation and is
    // freed with its video. Dropping the result frees the track.
    takeFrom(track->video->audio, track);
    return kOk;
}

int32_t rdVEClearAudioMedias(void* handle) {
    return withVideo(handle, [&](VirtualVideo& v) {
        // The handles are withdrawn before clear() destroys the tracks.
        for (auto& track : v.audio) unregisterHandle(track.get());
        v.audio.clear();
        return kOk;
    });
}

int32_t rdVESetAudioMediaTimeline(void* handle, int64_t start_us, int64_t end_us) {
    std::lock_guard lock(compositionMutex());
    auto* track = handleCast<AudioTrack>(handle, HandleKind::Audio);
    if (!track) return kBadHandle;
    if (!isRange(start_us, end_us)) return result(ResultCode::BadArgument);
    // Only the place on the timeline changes; the source range and the factor stay as they were.
    track->timeline_start_us = start_us, track->timeline_end_us = end_us;
    return kOk;
}

int32_t rdVESetAudioMediaVolFactor(void* handle, double factor) {
    std::lock_guard lock(compositionMutex());
    auto* track = handleCast<AudioTrack>(handle, HandleKind::Audio);
    if (!track) return kBadHandle;
    // The same bounds as in rdVEAddAudioMedia: finite and not negative, with no upper limit.
    if (!std::isfinite(factor) || factor < 0) return result(ResultCode::BadArgument);
    track->factor = factor;
    return kOk;
}

}  // extern "C"
