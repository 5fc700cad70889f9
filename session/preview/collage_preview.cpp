/*
 * Drives one engine video as a live preview. recreate() makes the video and its view, rebuild()
 * fills it from a collage, and the transport calls then act on it; without a video they do
 * nothing. started_ says the engine preview has been launched once, playing_ that it is running
 * now. The end of playback is reported on an engine thread and posted to the main thread, which is
 * where playing_ is cleared.
 */
#include "session/preview/collage_preview.h"

#include "engine/editing/rdve.h"
#include "session/jobs/engine_outcome.h"
#include "session/model/ve_virual_video.h"

#include <QMetaObject>
#include <QPointer>
#include <algorithm>

namespace kestrel::session {

CollagePreview::CollagePreview(QObject* parent) : QObject(parent) {}

CollagePreview::~CollagePreview() { release(); }

void* CollagePreview::handle() const { return video_ ? video_->hVirualVideo() : nullptr; }

void CollagePreview::release() {
    if (handle()) {
        // Stopping and removing the callback come first, so the engine is not left with a pointer
        // to this object.
        rdVEPreviewStop(handle());
        rdVESetPreviewPlayFinishCallback(handle(), nullptr, nullptr);
    }
    // The engine deletes its view only when no window took it; a placed view goes here.
    QPointer<QObject> placed = static_cast<QObject*>(view_);
    // If the engine deletes the view here, the QPointer turns null and the delete below does
    // nothing.
    video_.reset();
    delete placed.data();
    view_ = nullptr;
    started_ = playing_ = false;
}

int CollagePreview::onFinished(void* context) {
    // Engine thread: only post to the main thread.
    auto* self = static_cast<CollagePreview*>(context);
    // Using self as the context object makes Qt drop the queued call if the preview is destroyed
    // before it is delivered.
    QMetaObject::invokeMethod(
        self,
        [self] {
            self->playing_ = false;
            Q_EMIT self->playFinished();
        },
        Qt::QueuedConnection);
    return 1;
}

void* CollagePreview::recreate(int width, int height) {
    release();
    auto video = std::make_unique<VEVirualVideo>();
    // Stored as a QObject*, which is what release() casts it back to. On failure the local video
    // is destroyed and video_ stays null.
    view_ = video->createPreviewWithDisplayRatio(double(width) / double(height), QSizeF(width, height));
    if (!view_) return nullptr;
    rdVESetPreviewPlayFinishCallback(video->hVirualVideo(), &CollagePreview::onFinished, this);
    rdVESetVolume(video->hVirualVideo(), volume_);
    video_ = std::move(video);
    return view_;
}

int32_t CollagePreview::rebuild(const CollageSpec& spec) {
    if (!handle()) return -7;
    void* h = handle();
    // Playback is paused before the scenes it shows are removed.
    if (started_) rdVEPreviewPause(h);
    playing_ = false;
    video_->removeAllScene();
    video_->removeAllAudio();
    total_us_ = collageLengthUs(spec);
    int32_t rc = fillCollage(*video_, spec);
    if (!started_) {
        // The first build launches the preview and pauses it at once; later builds were already
        // paused above. The seek and refresh follow even when filling failed, and rc still reports
        // that failure.
        started_ = accepted(rdVEPreview(h));
        rdVEPreviewPause(h);
    }
    rdVEPreviewSeek(h, 0);
    rdVEPreviewRefresh(h);
    return rc;
}

void CollagePreview::play() {
    // The length is 0 until rebuild() has set it, so there is nothing to play before then.
    if (!handle() || total_us_ <= 0) return;
    if (!started_) started_ = accepted(rdVEPreview(handle()));
    else rdVEPreviewConintue(handle());
    playing_ = started_;
}

void CollagePreview::pause() {
    if (!handle() || !playing_) return;
    rdVEPreviewPause(handle());
    playing_ = false;
}

void CollagePreview::seek(int64_t position_us) {
    if (!handle()) return;
    // Negative positions become 0; the upper end is passed on as given.
    rdVEPreviewSeek(handle(), std::max<int64_t>(0, position_us));
    if (!playing_) rdVEPreviewRefresh(handle());
}

void CollagePreview::refresh() {
    if (handle()) rdVEPreviewRefresh(handle());
}

void CollagePreview::setVolume(float volume) {
    // Remembered even without a video, so that recreate() can apply it to the next one.
    volume_ = volume;
    if (handle()) rdVESetVolume(handle(), volume);
}

bool CollagePreview::holdsMusic() const { return video_ && video_->audioCount() > 0; }

int64_t CollagePreview::positionUs() const {
    if (!handle()) return 0;
    return std::max<int64_t>(0, rdVEGetCurrentPlaybackTime(handle()));
}

}  // namespace kestrel::session
