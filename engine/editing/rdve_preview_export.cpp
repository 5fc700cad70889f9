// Preview control and export of a virtual video.
#include "engine/editing/composition.h"
#include "engine/editing/composition_plan.h"
#include "engine/editing/edit_job.h"
#include "engine/editing/face_model.h"
#include "engine/editing/handle_registry.h"
#include "engine/editing/preview_player.h"
#include "engine/editing/preview_surface.h"
#include "engine/editing/rdve.h"
#include "engine/editing/rdve_result.h"

#include <algorithm>
#include <cstring>

using namespace kestrel::editing;
using kestrel::engine::ResultCode;

namespace {

// The preview of a live video; null when it has none. Used outside the lock, since the
// preview thread itself takes it.
std::shared_ptr<PreviewPlayer> previewOf(void* handle) {
    // The returned shared_ptr keeps the player alive after the lock is released, even if the video
    // drops it meanwhile.
    std::lock_guard lock(compositionMutex());
    auto* video = handleCast<VirtualVideo>(handle, HandleKind::VirtualVideo);
    return video ? video->preview : nullptr;
}

// Runs a command on the preview without holding the composition lock. A live video that has no
// preview yet gives BadArgument, and a handle that is no video gives kBadHandle. kOk means only
// that the command was passed on.
template <typename F>
int32_t withPreview(void* handle, F&& apply) {
    auto preview = previewOf(handle);
    if (!preview) return isHandle(handle, HandleKind::VirtualVideo) ? result(ResultCode::BadArgument) : kBadHandle;
    apply(*preview);
    return kOk;
}

// The callback runs with the composition lock held and its return value becomes the call's result.
template <typename F>
int32_t withVideo(void* handle, F&& apply) {
    std::lock_guard lock(compositionMutex());
    auto* video = handleCast<VirtualVideo>(handle, HandleKind::VirtualVideo);
    if (!video) return kBadHandle;
    return apply(*video);
}

// Null means either no job or no such video, so callers ask isHandle to tell the two apart. The
// shared_ptr lets them use the job after the lock is released.
std::shared_ptr<EditJob> jobOf(void* handle) {
    std::lock_guard lock(compositionMutex());
    auto* video = handleCast<VirtualVideo>(handle, HandleKind::VirtualVideo);
    return video ? video->job : nullptr;
}

}  // namespace

extern "C" {

// Gives the video a new player, and may be called again to replace the one it has.
int32_t rdVEPreviewInit(void* handle) {
    std::shared_ptr<PreviewPlayer> old;
    int32_t rc = withVideo(handle, [&](VirtualVideo& v) {
        int w = 0, h = 0;
        previewCanvasSize(v, &w, &h);
        // The surface is kept across repeated calls, so the widget handed out by rdVEGetPreview
        // stays the same.
        if (!v.surface) v.surface = createPreviewSurface(v.width, v.height);
        if (!v.surface) return result(ResultCode::BadArgument);
        old = std::move(v.preview);
        // The player holds the bare address of the video, so it has to be gone before the video is
        // deleted. rdVEVirtualVideoDestory keeps to that order.
        v.preview = std::make_shared<PreviewPlayer>(&v, v.surface);
        return kOk;
    });
    // The old player is let go only here, outside the lock: its end joins the preview thread,
    // which may itself be waiting for the lock.
    old.reset();
    return rc;
}

void* rdVEGetPreview(void* handle) {
    std::lock_guard lock(compositionMutex());
    auto* video = handleCast<VirtualVideo>(handle, HandleKind::VirtualVideo);
    // Null until rdVEPreviewInit has made a surface.
    return video && video->surface ? video->surface->widget() : nullptr;
}

int32_t rdVEPreview(void* h) { return withPreview(h, [](PreviewPlayer& p) { p.playFromStart(); }); }
int32_t rdVEPreviewPause(void* h) { return withPreview(h, [](PreviewPlayer& p) { p.pause(); }); }
int32_t rdVEPreviewConintue(void* h) { return withPreview(h, [](PreviewPlayer& p) { p.resume(); }); }
int32_t rdVEPreviewStop(void* h) { return withPreview(h, [](PreviewPlayer& p) { p.stop(); }); }
int32_t rdVEPreviewRefresh(void* h) { return withPreview(h, [](PreviewPlayer& p) { p.refresh(); }); }
int32_t rdVEPreviewSeek(void* h, int64_t position_us) {
    // Only negative positions are refused here; one past the end is passed on to the player.
    if (position_us < 0) return result(ResultCode::BadArgument);
    return withPreview(h, [&](PreviewPlayer& p) { p.seek(position_us); });
}

int64_t rdVEGetCurrentPlaybackTime(void* handle) {
    auto preview = previewOf(handle);
    if (!preview) return isHandle(handle, HandleKind::VirtualVideo) ? 0 : kBadHandle;
    int64_t total = rdVEGetTotalPlaybackTime(handle);
    // The position is held to the composition's length: 5200000 in a total of 5000000 gives
    // 5000000. The inner max turns a total below zero into 0.
    return std::min(preview->positionUs(), std::max<int64_t>(0, total));
}

int64_t rdVEGetTotalPlaybackTime(void* handle) {
    std::lock_guard lock(compositionMutex());
    auto* video = handleCast<VirtualVideo>(handle, HandleKind::VirtualVideo);
    if (!video) return kBadHandle;
    // The length is worked out anew on each call, so it follows every change to the composition.
    // The canvas size is passed as 0 by 0 because only total_us is used.
    return makePlan(*video, 0, 0).total_us;
}

// The callback belongs to the player, not the video. It needs rdVEPreviewInit first, and must be
// set again after a further init, which does not carry it over.
int32_t rdVESetPreviewPlayFinishCallback(void* handle, RDVEPlayFinishCallback callback, void* context) {
    return withPreview(handle, [&](PreviewPlayer& p) { p.setFinishCallback(callback, context); });
}

int32_t rdVESetOutPath(void* handle, const char* path) {
    return withVideo(handle, [&](VirtualVideo& v) {
        if (!path || !*path) return result(ResultCode::BadArgument);
        // The path is only stored; nothing is opened or created here.
        v.output.path = path;
        return kOk;
    });
}

int32_t rdVESetVideoCodec(void* handle, const char* name) {
    return withVideo(handle, [&](VirtualVideo& v) {
        if (!name || !*name) return result(ResultCode::BadArgument);
        // The name is stored unchecked, so kOk does not mean that such an encoder exists.
        v.output.codec = name;
        return kOk;
    });
}

int32_t rdVESetVideoBitrate(void* handle, int32_t kbps) {
    return withVideo(handle, [&](VirtualVideo& v) {
        if (kbps <= 0) return result(ResultCode::BadArgument);
        v.output.video_kbps = kbps;
        return kOk;
    });
}

int32_t rdVESetAudioBitrate(void* handle, int32_t kbps) {
    return withVideo(handle, [&](VirtualVideo& v) {
        if (kbps <= 0) return result(ResultCode::BadArgument);
        v.output.audio_kbps = kbps;
        return kOk;
    });
}

int32_t rdVESetAudioChannels(void* handle, int32_t channels) {
    return withVideo(handle, [&](VirtualVideo& v) {
        // Mono or stereo only.
        if (channels < 1 || channels > 2) return result(ResultCode::BadArgument);
        v.output.channels = channels;
        return kOk;
    });
}

int32_t rdVESetAudioSamples(void* handle, int32_t rate) {
    return withVideo(handle, [&](VirtualVideo& v) {
        // Both limits are included, so 8000 and 192000 pass.
        if (rate < 8000 || rate > 192000) return result(ResultCode::BadArgument);
        v.output.sample_rate = rate;
        return kOk;
    });
}

// Prepares a job from the composition as it stands now, replacing a finished or unstarted one. A
// running job is left alone and the call is refused.
int32_t rdVEEditMediaInit(void* handle) {
    std::shared_ptr<EditJob> previous;
    int32_t rc = withVideo(handle, [&](VirtualVideo& v) {
        if (v.job && v.job->isRunning()) return result(ResultCode::BadArgument);
        // A size of 1 is raised to 2. If either side is not set, both become 0, so 1920 by 0 gives
        // 0 by 0.
        int w = std::max(2, v.width), h = std::max(2, v.height);
        if (v.width <= 0 || v.height <= 0) w = h = 0;  // refused when the render starts
        // The old job is moved out so that it is released after the lock, when the function
        // returns.
        previous = std::move(v.job);
        v.job = std::make_shared<EditJob>(makePlan(v, w, h), v.output);
        // A stop asked for before there was a job is applied to this one, then cleared so that it
        // does not affect the next.
        if (v.stop_before_job) v.job->stop();
        v.stop_before_job = false;
        return kOk;
    });
    return rc;
}

// Starts the prepared job, or prepares one first if rdVEEditMediaInit was not called. With a job
// already there, its plan is used as it was built then.
int32_t rdVEEditMedia(void* handle) {
    auto job = jobOf(handle);
    if (!job) {
        if (!isHandle(handle, HandleKind::VirtualVideo)) return kBadHandle;
        if (int32_t rc = rdVEEditMediaInit(handle); rc != kOk) return rc;
        // Fetched again, since the lock was released after the init and the video may have been
        // destroyed in between.
        job = jobOf(handle);
        if (!job) return kBadHandle;
    }
    // Slimming and eye enlarging cannot be rendered without the landmark model: refuse the
    // export before anything is written rather than leave them out.
    if (job->needsLandmarks() && !landmarkModel()) return kNotAvailable;
    return result(job->start());
}

int32_t rdVEEditProgress(void* handle) {
    auto job = jobOf(handle);
    // Without a job the progress of a live video is 0.
    if (!job) return isHandle(handle, HandleKind::VirtualVideo) ? 0 : kBadHandle;
    return job->progressPercent();
}

double rdVEEditProgressEx(void* handle) {
    auto job = jobOf(handle);
    if (!job) return isHandle(handle, HandleKind::VirtualVideo) ? 0.0 : double(kBadHandle);
    return job->progressExact();
}

// Stops the job, or notes the wish when there is none yet. Lookup and note share one lock, so a
// job being made at the same moment either is found here or finds the note.
int32_t rdVEEditStop(void* handle) {
    std::shared_ptr<EditJob> job;
    {
        std::lock_guard lock(compositionMutex());
        auto* video = handleCast<VirtualVideo>(handle, HandleKind::VirtualVideo);
        if (!video) return kBadHandle;
        job = video->job;
        if (!job) video->stop_before_job = true;
    }
    // Called without the lock, because it waits until the export has stopped writing.
    if (job) job->stop();
    return kOk;
}

// Copies the path as a terminated string and returns its full length without the terminator, so a
// caller can pass a null buffer to learn the size needed.
int32_t rdVEEditUnreadableMedia(void* handle, char* buffer, int32_t size) {
    auto job = jobOf(handle);
    if (!job) return isHandle(handle, HandleKind::VirtualVideo) ? 0 : kBadHandle;
    const std::string path = job->unreadableMediaPath();
    if (buffer && size > 0) {
        // One byte is kept for the terminator: a path of 10 bytes with size 4 copies 3 bytes and
        // still returns 10, which tells the caller it was cut.
        const size_t n = std::min(path.size(), size_t(size - 1));
        std::memcpy(buffer, path.data(), n);
        buffer[n] = '\0';
    }
    return int32_t(std::min<size_t>(path.size(), INT32_MAX));
}

}  // extern "C"
