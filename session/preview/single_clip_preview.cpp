/*
 * Opens one file as a one-scene virtual video and controls its playback, filter and face values.
 * open probes the file, drops the old preview, builds the new one in locals and stores them in the
 * members once the build has succeeded; the other methods test those members before they touch the
 * engine. ended_ links the end signal to play, which restarts after the end and otherwise
 * continues.
 */
#include "session/preview/single_clip_preview.h"

#include "engine/editing/rdve.h"
#include "session/jobs/engine_outcome.h"
#include "session/model/ve_media.h"
#include "session/model/ve_scene.h"
#include "session/model/ve_virual_video.h"

#include <QMetaObject>
#include <QPointer>
#include <cstring>

namespace kestrel::session {

namespace {
// The engine calls this on its own thread; the window hears of it on the main thread.
int onPlayFinished(void* context) {
    auto* preview = static_cast<SingleClipPreview*>(context);
    // The preview is also the context object of the queued call, so Qt discards the call if the
    // preview is destroyed before it is delivered.
    QMetaObject::invokeMethod(preview, [preview] { Q_EMIT preview->playFinished(); }, Qt::QueuedConnection);
    return 1;
}
}  // namespace

// Connected before a window can connect its own slot, so ended_ is already true when that slot
// runs and may call play.
SingleClipPreview::SingleClipPreview(QObject* parent) : QObject(parent) {
    // Once for the preview's life: every file it opens ends the same way.
    connect(this, &SingleClipPreview::playFinished, this, [this] { ended_ = true; });
}

SingleClipPreview::~SingleClipPreview() { close(); }

void SingleClipPreview::close() {
    // The engine holds this object as a raw context pointer, so the callback is cleared before the
    // video is released.
    if (video_ && video_->hVirualVideo()) rdVESetPreviewPlayFinishCallback(video_->hVirualVideo(), nullptr, nullptr);
    video_.reset();   // the engine deletes its view unless a window took it; a window owns it then
    media_ = nullptr;
    filter_ = nullptr;
    view_ = nullptr;
    info_ = {};
}

bool SingleClipPreview::open(const QString& path, bool picture, int view_width, int view_height) {
    QByteArray utf8 = path.toUtf8();
    int64_t duration_us = 0;
    std::vector<uint8_t> audio(528, 0), video_info(548, 0);
    if (!accepted(rdVEGetMediaInfoLite(utf8.constData(), &duration_us, audio.data(), video_info.data()))) return false;
    int32_t width = 0, height = 0;
    // The frame's width and height are read as 32-bit values at byte offsets 132 and 136 of the
    // engine's record.
    std::memcpy(&width, video_info.data() + 132, 4);
    std::memcpy(&height, video_info.data() + 136, 4);
    if (width <= 0 || height <= 0) return false;
    // Set before the duration test, so a picture for which the engine reports no duration still
    // passes.
    if (picture) duration_us = 5000000;
    if (duration_us <= 0) return false;
    // Closing waits until the probe has passed: an unreadable file leaves the old preview open,
    // while a failure further down leaves none.
    close();

    auto video = std::make_unique<VEVirualVideo>();
    // A 1920x1080 source in an 800x600 view keeps the width and gets 800x450; a 1080x1920 one
    // keeps the height and gets 337x600. Neither side falls below 2.
    int w = std::max(2, view_width), h = std::max(2, view_height);
    // The preview draws at the source's shape within the view size.
    if (double(w) / h > double(width) / height) w = std::max(2, int(h * double(width) / height));
    else h = std::max(2, int(w * double(height) / width));
    // The engine's preview is a QWidget, so a QObject: the window casts it back checked.
    QObject* view = video->createPreviewWithDisplayRatio(double(width) / height, QSizeF(w, h));
    if (!view) return false;
    auto media = std::make_unique<VEMedia>(path);
    media->filePath = path;
    auto scene = std::make_unique<VEScene>(0, duration_us);
    VEMedia* placed = scene->addMedia(std::move(media));
    if (!placed) return false;
    rdVESetMediaDisplayMode(placed->hMedia(), 0);
    rdVESetMediaTimeLine(placed->hMedia(), 0, duration_us);
    if (!video->addScene(std::move(scene))) return false;
    void* handle = video->hVirualVideo();
    rdVESetPreviewPlayFinishCallback(handle, onPlayFinished, this);
    rdVEPreviewSeek(handle, 0);
    // Started and paused at once, because play continues a running preview unless ended_ is set.
    rdVEPreview(handle);
    rdVEPreviewPause(handle);
    video_ = std::move(video);
    media_ = placed;
    view_ = view;
    info_ = SingleClipInfo{duration_us, width, height, picture};
    ended_ = false;
    return true;
}

void SingleClipPreview::play() {
    if (!video_) return;
    if (ended_) rdVEPreview(video_->hVirualVideo());
    else rdVEPreviewConintue(video_->hVirualVideo());
    ended_ = false;
}

void SingleClipPreview::pause() {
    if (video_) rdVEPreviewPause(video_->hVirualVideo());
}

void SingleClipPreview::seek(int64_t position_us) {
    if (!video_) return;
    // Without this, play after a seek from the end would restart at the beginning instead of the
    // position sought.
    ended_ = false;
    rdVEPreviewSeek(video_->hVirualVideo(), std::max<int64_t>(0, position_us));
}

int64_t SingleClipPreview::positionUs() const {
    return video_ ? std::max<int64_t>(0, rdVEGetCurrentPlaybackTime(video_->hVirualVideo())) : 0;
}

void SingleClipPreview::setVolume(double factor) {
    if (media_) rdVESetMediaFactor(media_->hMedia(), float(std::max(0.0, factor)));
}

bool SingleClipPreview::setFilter(const QString& config_path) {
    if (!video_) return false;
    // The old filter goes before the new one is tried, so a refused file leaves no filter.
    if (filter_) rdVEDeleteScene(filter_);
    filter_ = nullptr;
    if (config_path.isEmpty()) return true;
    QByteArray utf8 = config_path.toUtf8();
    filter_ = rdVEAddFilter(video_->hVirualVideo(), utf8.constData(), 0, info_.duration_us);
    rdVEPreviewRefresh(video_->hVirualVideo());
    return filter_ != nullptr;
}

bool SingleClipPreview::setBeauty(BeautyValue which, int value) {
    if (!media_) return false;
    // Indexed by BeautyValue, so the order must match the enum: EyeEnlarging is 4 and picks the
    // last setter. A new value needs an entry here.
    int32_t (*const setters[5])(void*, int32_t) = {rdVESetMediaBeautyBlurIntensity, rdVESetMediaBeautyBrightIntensity,
                                                  rdVESetMediaBeautyToneIntensity, rdVESetMediaThinFaceIntensity,
                                                  rdVESetMediaBigEyeIntensity};
    bool ok = accepted(setters[static_cast<int>(which)](media_->hMedia(), value));
    rdVEPreviewRefresh(video_->hVirualVideo());
    return ok;
}

bool SingleClipPreview::loadFaceModel(const QString& path) {
    QByteArray utf8 = path.toUtf8();
    return !path.isEmpty() && accepted(rdVEDlibFaceInit2(utf8.constData()));
}

void SingleClipPreview::releaseFaceModel() { rdVEDlibFaceUnInit(); }

}  // namespace kestrel::session
