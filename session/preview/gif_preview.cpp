/*
 * Builds a virtual video in the editing engine and drives its playback. Showing a video or a photo
 * list takes the same steps in order: rebuild empties the scenes and sets the frame size, addShown
 * places a file in its time slot, and startPreview initialises the player, fetches its view and
 * registers the end callback. hasContent_ gates play, resume and seek, so a preview with nothing
 * in it ignores them. The end notice from the engine is queued to the main thread, where it clears
 * playing_ and emits the signal.
 */
#include "session/preview/gif_preview.h"

#include "engine/editing/rdve.h"
#include "platform/dispatch.h"
#include "session/export/gif/gif_fit.h"
#include "session/export/gif/gif_limits.h"
#include "session/jobs/engine_outcome.h"
#include "session/model/ve_media.h"
#include "session/model/ve_scene.h"
#include "session/model/ve_virual_video.h"

#include <QPointer>
#include <algorithm>

namespace kestrel::session {

// The engine's end callback may come on any thread after this object is gone: it holds only a
// guarded pointer and queues work on the main thread.
struct GifPreview::Guard {
    QPointer<GifPreview> owner;
};

GifPreview::GifPreview(QObject* parent) : QObject(parent), guard_(new Guard{this}) {}

// The callback is withdrawn and playback stopped while the engine handle still exists. guard_ goes
// last because it is the context the engine was given.
GifPreview::~GifPreview() {
    if (video_ && video_->hVirualVideo()) {
        rdVESetPreviewPlayFinishCallback(video_->hVirualVideo(), nullptr, nullptr);
        rdVEPreviewStop(video_->hVirualVideo());
    }
    video_.reset();
    delete guard_;
}

int GifPreview::onFinished(void* context) {
    QPointer<GifPreview> owner = static_cast<Guard*>(context)->owner;
    // The pointer is tested inside the queued block, since the preview may be destroyed between
    // the queuing and the run.
    platform::dispatchMainAsync([owner] {
        if (!owner) return;
        owner->playing_ = false;
        Q_EMIT owner->playFinished();
    });
    return 1;
}

bool GifPreview::rebuild(int width, int height) {
    if (!video_) {
        video_ = std::make_unique<VEVirualVideo>();
    } else if (video_->hVirualVideo()) {
        rdVEPreviewStop(video_->hVirualVideo());
        video_->removeAllScene();
    }
    hasContent_ = false;
    playing_ = false;
    // The old handle belonged to a scene that has just been removed, so setVolume must not reach
    // it any more.
    media_ = nullptr;
    frameWidth_ = clampGifSide(width);
    frameHeight_ = clampGifSide(height);
    return video_->hVirualVideo() && accepted(rdVESetFrameSize(video_->hVirualVideo(), frameWidth_, frameHeight_));
}

// One file shown for [start_us, end_us) of the preview; its media, or null when it cannot be used.
void* GifPreview::addShown(const QString& path, int64_t start_us, int64_t end_us) {
    auto scene = std::make_unique<VEScene>(start_us, end_us);
    auto media = std::make_unique<VEMedia>(path);
    media->filePath = path;
    VEMedia* placed = scene->addMedia(std::move(media));
    if (!placed) return nullptr;
    void* handle = placed->hMedia();
    // The mode depends on frameWidth_ and frameHeight_, so rebuild has to set them before a file
    // is placed.
    rdVESetMediaDisplayMode(handle, gifDisplayModeFor(path, frameWidth_, frameHeight_));
    return video_->addScene(std::move(scene)) ? handle : nullptr;
}

bool GifPreview::startPreview(float fps) {
    void* handle = video_->hVirualVideo();
    rdVESetFPS(handle, fps);
    if (!accepted(rdVEPreviewInit(handle))) return false;
    view_ = rdVEGetPreview(handle);
    rdVESetPreviewPlayFinishCallback(handle, &GifPreview::onFinished, guard_);
    if (hasContent_) rdVEPreviewSeek(handle, 0);
    return true;
}

bool GifPreview::showVideo(const QString& path, int width, int height) {
    if (!rebuild(width, height)) return false;
    int64_t duration_us = 0;
    unsigned char audio[528] = {}, video[548] = {};
    if (!accepted(rdVEGetMediaInfoLite(path.toUtf8().constData(), &duration_us, audio, video)) || duration_us <= 0)
        return false;
    void* media = addShown(path, 0, duration_us);
    if (!media) return false;
    // A new media knows nothing of the volume chosen earlier, so the stored factor is applied
    // again after each rebuild.
    rdVESetMediaFactor(media, float(volume_));
    media_ = media;
    hasContent_ = true;
    return startPreview(30.0f);
}

bool GifPreview::showPhotos(const QStringList& photos, double fps, int width, int height) {
    if (!rebuild(width, height)) return false;
    const double step_us = 1e6 / clampGifFps(fps);
    double t = 0;
    // t moves on only after a photo was placed, so a skipped one leaves no gap. At 8 fps the step
    // is 125000 us; if the second of three photos fails, the third takes [125000, 250000).
    for (const QString& photo : photos) {
        // An unreadable photo is left out of the preview; the export reports it.
        if (!addShown(photo, int64_t(t), int64_t(t + step_us))) continue;
        hasContent_ = true;
        t += step_us;
    }
    // With no usable photo this can still return true; hasContent_ then stays false and play does
    // nothing.
    return startPreview(float(clampGifFps(fps)));
}

void GifPreview::setVolume(double factor) {
    volume_ = std::clamp(factor, 0.0, 1.0);
    // Without a video media, as with photos, the factor is just stored for the next showVideo.
    if (media_) rdVESetMediaFactor(media_, float(volume_));
}

void* GifPreview::handle() const { return video_ ? video_->hVirualVideo() : nullptr; }

void GifPreview::play() {
    if (!hasContent_) return;
    rdVEPreview(handle());
    playing_ = true;
}
void GifPreview::pause() {
    if (handle()) rdVEPreviewPause(handle());
    playing_ = false;
}
void GifPreview::resume() {
    if (!hasContent_) return;
    rdVEPreviewConintue(handle());
    playing_ = true;
}
void GifPreview::seek(int64_t position_us) {
    if (hasContent_) rdVEPreviewSeek(handle(), std::max<int64_t>(0, position_us));
}
int64_t GifPreview::positionUs() const { return handle() ? std::max<int64_t>(0, rdVEGetCurrentPlaybackTime(handle())) : 0; }
int64_t GifPreview::totalUs() const { return handle() ? std::max<int64_t>(0, rdVEGetTotalPlaybackTime(handle())) : 0; }

}  // namespace kestrel::session
