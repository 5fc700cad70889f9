/*
 * Builds a GIF by laying scenes on an engine time line: one scene for a video range, or one scene
 * a photo. The constructors settle size, rate and output path, so the getters hold final values
 * before the job runs. Then begin checks the source, adds the scenes, sets the output and
 * initialises the engine, and only after that hands the engine handle to an asynchronous run. The
 * run's result is turned into done, stopped or failed in the callback.
 */
#include "session/export/gif/gif_export_job.h"

#include "engine/editing/rdve.h"
#include "services/language.h"
#include "services/output_name.h"
#include "session/export/gif/gif_fit.h"
#include "session/export/gif/gif_limits.h"
#include "session/jobs/engine_runs.h"
#include "session/jobs/failure_reasons.h"
#include "session/model/ve_media.h"
#include "session/model/ve_scene.h"
#include "session/model/ve_virual_video.h"
#include "session/media/gif_media_info.h"

#include <QFileInfo>
#include <cmath>

namespace kestrel::session {

namespace {
constexpr int32_t kGifBitrateKbps = 4000;
}  // namespace

GifExportJob::GifExportJob(GifVideoRequest request, QObject* parent) : Job(parent), video_(std::move(request)) {
    // The bounds are applied to the request's 64-bit sides before they become int, and begin uses
    // only these held values.
    width_ = clampGifSide(video_.width);
    height_ = clampGifSide(video_.height);
    fps_ = clampGifFps(video_.fps);
    outputPath_ = services::uniqueOutputPath(video_.folder, video_.baseName, QStringLiteral("gif"));
}

GifExportJob::GifExportJob(GifPhotosRequest request, QObject* parent)
    : Job(parent), fromVideo_(false), photos_(std::move(request)) {
    width_ = clampGifSide(photos_.width);
    height_ = clampGifSide(photos_.height);
    fps_ = clampGifFps(photos_.fps);
    outputPath_ = services::uniqueOutputPath(photos_.folder, photos_.baseName, QStringLiteral("gif"));
}

namespace {

// One file shown for [start_us, end_us) of the video: its media, or null when it cannot be used.
void* addShown(VEVirualVideo& video, const QString& path, int64_t start_us, int64_t end_us, int width, int height) {
    // The times are positions in the GIF, not in the source; which part of a video is played is
    // set separately through the returned handle.
    auto scene = std::make_unique<VEScene>(start_us, end_us);
    auto media = std::make_unique<VEMedia>(path);
    media->filePath = path;
    VEMedia* placed = scene->addMedia(std::move(media));
    if (!placed) return nullptr;
    rdVESetMediaDisplayMode(placed->hMedia(), gifDisplayModeFor(path, width, height));
    // The scene is moved into the video here, so the media is reached through the plain pointer
    // kept from addMedia. A refused scene gives null, which begin treats as a source that cannot
    // be opened.
    return video.addScene(std::move(scene)) ? placed->hMedia() : nullptr;
}

}  // namespace

void GifExportJob::begin() {
    VEVirualVideo video;
    void* vv = video.hVirualVideo();
    if (!vv) return finishFailed(0);  // not set up: -1 would read as stopped
    // The frame size is set before any scene is added, and the same sides pick each media's
    // display mode in addShown.
    if (int32_t rc = rdVESetFrameSize(vv, width_, height_); !accepted(rc)) return finishFailed(rc);
    rdVESetFPS(vv, float(fps_));

    if (fromVideo_) {
        if (!probeGifMedia(video_.videoPath).ok) {
            // Named, with what is wrong with it, as every tool names a source it cannot read.
            const SourceFault fault = unreadableSource(video_.videoPath);
            return finishFailed(fault.code, fault.line);
        }
        if (video_.end_us <= video_.start_us)
            return finishFailed(-2, services::localized(QStringLiteral("gif_miker_EmptyRange")));
        // The scene starts at 0 whatever the range: for 5 s to 8 s of the source it is shown from
        // 0 to 3 s, and the cut time below selects the source's 5 to 8 s.
        void* media = addShown(video, video_.videoPath, 0, video_.end_us - video_.start_us, width_, height_);
        if (!media) return finishFailed(-3, services::localized(QStringLiteral("gif_miker_CannotOpen")));
        rdVESetMediaCutTime(media, video_.start_us, video_.end_us);
    } else {
        if (photos_.photos.isEmpty())
            return finishFailed(-2, services::localized(QStringLiteral("gif_miker_NoPhotos")));
        // One frame slot a photo; the times are whole microseconds of a running double, so a
        // long list does not drift.
        const double step_us = 1e6 / fps_;
        double t = 0;
        for (const QString& photo : photos_.photos) {
            // One photo that cannot be used fails the whole GIF, naming the file, rather than
            // leaving a gap. Neighbouring slots share their edge because both come from the same
            // sum: at 12 frames a second they run 0 to 83333, then 83333 to 166666.
            if (!addShown(video, photo, int64_t(t), int64_t(t + step_us), width_, height_))
                return finishFailed(-3, services::localized(QStringLiteral("gif_miker_CannotOpen")) + "\n" +
                                            QFileInfo(photo).fileName());
            t += step_us;
        }
    }

    if (int32_t rc = rdVESetOutPath(vv, outputPath_.toUtf8().constData()); !accepted(rc)) return finishFailed(rc);
    rdVESetVideoCodec(vv, "GIF");
    rdVESetVideoBitrate(vv, kGifBitrateKbps);
    // Initialisation comes after the scenes, path and codec are in place, since it works from what
    // the handle holds by then.
    if (int32_t rc = rdVEEditMediaInit(vv); !accepted(rc)) return finishFailed(rc);
    // The job claims the file only once initialisation has succeeded; the failures above return
    // without owning an output.
    ownOutput(outputPath_);
    // The run takes the engine handle out of the local video, which is destroyed when begin
    // returns while the run may still need the handle.
    runEngine(std::make_shared<EditRun>(video.takeHandle()), 0, 1, [this](int32_t result) {
        switch (runOutcome(result)) {
            case Outcome::Done:
                // A good result alone is not enough: a missing file also has size 0 and ends as a
                // failure with -6.
                if (QFileInfo(outputPath_).size() > 0) return finishDone({outputPath_});
                return finishFailed(-6);
            case Outcome::Stopped: return finishStopped();
            case Outcome::Failed:
                // The engine's own line (a damaged picture, by name) comes first.
                return finishFailed(result, fromVideo_ && runFailure().isEmpty() ? sourceFaultLine(result, video_.videoPath)
                                                                                  : QString());
        }
    });
}

}  // namespace kestrel::session
