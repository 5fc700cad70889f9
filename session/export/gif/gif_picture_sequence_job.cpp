/*
 * Saves pictures taken at even steps from a video range as numbered JPEG files in a new folder.
 * The job checks the request and starts a run, which fills a hidden folder beside the target and
 * renames it into place only when all its steps have passed. Failure or a stop therefore leaves no
 * half-filled target folder. The run reports by result code, which the job's callback turns into
 * the outcome and its message; stop and progress cross threads through atomics.
 */
#include "session/export/gif/gif_picture_sequence_job.h"

#include "engine/core/result_code.h"
#include "engine/editing/rdve.h"
#include "services/language.h"
#include "services/output_name.h"
#include "session/export/gif/gif_jpeg_writer.h"
#include "session/export/gif/gif_limits.h"
#include "session/jobs/engine_handles.h"
#include "session/jobs/engine_runs.h"
#include "session/jobs/failure_reasons.h"
#include "session/media/gif_media_info.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <algorithm>
#include <atomic>
#include <vector>

#include <sys/stat.h>

namespace kestrel::session {

namespace {

// The mode mkdir gives a new folder: 0777 less the process's file-mode mask. The mask is read
// from /proc rather than set and reset with umask(), which would race with other threads.
mode_t newFolderMode() {
    QFile status(QStringLiteral("/proc/self/status"));
    if (status.open(QIODevice::ReadOnly)) {
        for (const QByteArray& line : status.readAll().split('\n')) {
            if (!line.startsWith("Umask:")) continue;
            bool ok = false;
            // The mask is written in octal: 0022 leaves 0777 & ~0022 = 0755.
            const uint mask = line.mid(6).trimmed().toUInt(&ok, 8);
            if (ok) return mode_t(0777 & ~mask);
        }
    }
    // Used when the status file cannot be opened or has no readable mask; it equals the result for
    // a mask of 0022.
    return 0755;
}

// The blocking picture loop, on the global queue like any engine run.
class PictureSequenceRun : public EngineRun {
public:
    PictureSequenceRun(PictureSequenceRequest request, int width, int height, double fps, QString target)
        : request_(std::move(request)), width_(width), height_(height), fps_(fps), target_(std::move(target)) {}

    int32_t run() override {
        // The working folder sits in the target's own parent so that the final rename stays within
        // one directory: for a target named clip it is .clip- plus a random ending. Until
        // auto-removal is switched off, every early return deletes it with its pictures.
        QTemporaryDir work(QFileInfo(target_).absolutePath() + "/." + QFileInfo(target_).fileName() + "-XXXXXX");
        if (!work.isValid()) return PictureSequenceJob::kFolderFailedCode;
        SnapshotHandle snapshot = openSnapshot(request_.videoPath.toUtf8().constData());
        if (!snapshot) return PictureSequenceJob::kOpenFailedCode;
        const int64_t duration_us = rdVEMediaSnapshotGetDuration(snapshot.get());
        // A range reaching past the video's end is cut to its duration. If it starts past the end,
        // the loop never runs and the result is kNoPictureCode.
        const int64_t limit_us = std::min(duration_us, request_.end_us);
        const double step_us = 1e6 / fps_;
        // At least 1, since the progress below divides by it.
        const double span_us = std::max<double>(1, double(limit_us - request_.start_us));
        std::vector<uint8_t> buffer(size_t(width_) * size_t(height_) * 4);
        // Both ends are included: 0 to 1 s at 10 pictures a second tries 11 positions, the last at
        // 1000000 µs. The running double keeps the fraction of a step that the whole microseconds
        // drop.
        for (double t = double(request_.start_us); int64_t(t) <= limit_us; t += step_us) {
            if (stop_.load()) return kStoppedCode;
            const int64_t t_us = int64_t(t);
            const int32_t taken = rdVEMediaSnapshotBGRA(snapshot.get(), 1, t_us, width_, height_, buffer.data());
            // A source that ends early fails the whole run, while other results than 1 merely skip
            // this position.
            if (taken == engine::toInt(engine::ResultCode::SourceCutShort)) return taken;
            if (taken == 1) {
                // Names are whole milliseconds, so 1234567 µs gives 1234.jpg. At the highest rate,
                // 120, a step is about 8.3 ms, so two positions cannot share a name.
                QString name = QString::number(t_us / 1000) + ".jpg";
                if (!writeJpegFile(work.path() + "/" + name, buffer.data(), width_, height_))
                    return PictureSequenceJob::kFolderFailedCode;  // a full disk or a lost folder
                ++written_;
            }
            // Progress counts the step just finished: with a 1 s span at 10 a second the first
            // gives 0.1, and the eleventh would give 1.1 and is held to 1.
            progress_.store(std::clamp((t + step_us - double(request_.start_us)) / span_us, 0.0, 1.0));
        }
        // A stop that arrives during the last picture is caught here, before the folder becomes
        // visible.
        if (stop_.load()) return kStoppedCode;
        if (written_ == 0) return PictureSequenceJob::kNoPictureCode;
        // The hidden folder is private while it fills; the finished one is open like any
        // folder the program makes.
        if (::chmod(QFile::encodeName(work.path()).constData(), newFolderMode()) != 0)
            return PictureSequenceJob::kFolderFailedCode;
        // The target's name was picked when the job was made, so it is looked at again in case
        // something has taken it since.
        if (QFileInfo::exists(target_) || !QDir().rename(work.path(), target_))
            return PictureSequenceJob::kFolderFailedCode;
        // The folder now belongs to the user under its new name, so the temporary object must no
        // longer clean up.
        work.setAutoRemove(false);
        return 1;
    }
    // This only raises a flag; the loop sees it before the next picture, so a picture being read
    // or written is finished first.
    void stop() override { stop_.store(true); }
    double progress() const override { return progress_.load(); }
    int written() const { return written_; }

private:
    PictureSequenceRequest request_;
    int width_, height_;
    double fps_;
    QString target_;
    std::atomic<bool> stop_{false};
    std::atomic<double> progress_{0};
    int written_ = 0;
};

}  // namespace

PictureSequenceJob::PictureSequenceJob(PictureSequenceRequest request, QObject* parent)
    : Job(parent), request_(std::move(request)) {
    outputFolder_ = services::uniqueOutputPath(request_.folder, request_.baseName, QString());
}

void PictureSequenceJob::begin() {
    if (!probeGifMedia(request_.videoPath).ok) {
        // Named, with what is wrong with it, as every tool names a source it cannot read.
        const SourceFault fault = unreadableSource(request_.videoPath);
        return finishFailed(fault.code, fault.line);
    }
    if (request_.end_us <= request_.start_us)
        return finishFailed(kNoPictureCode, services::localized(QStringLiteral("gif_miker_NoPictures")));
    // The run creates its working folder inside this one, so it must exist before the run starts.
    if (!QDir().mkpath(request_.folder))
        return finishFailed(kFolderFailedCode, services::localized(QStringLiteral("gif_miker_FolderFailed")));
    // The run gets the held values, so its step division and buffer size never see a zero or
    // oversized request.
    auto run = std::make_shared<PictureSequenceRun>(request_, clampGifSide(request_.width), clampGifSide(request_.height),
                                                    clampGifFps(request_.fps), outputFolder_);
    // The callback holds its own reference to the run, so the picture count can still be read once
    // the run has ended.
    runEngine(run, 0, 1, [this, run](int32_t result) {
        switch (result) {
            case 1:
                pictureCount_ = run->written();
                return finishDone({outputFolder_});
            case kStoppedCode: return finishStopped();
            case kNoPictureCode:
                return finishFailed(result, services::localized(QStringLiteral("gif_miker_NoPictures")));
            case kOpenFailedCode:
                return finishFailed(result, services::localized(QStringLiteral("gif_miker_CannotOpen")));
            case kFolderFailedCode:
                return finishFailed(result, services::localized(QStringLiteral("gif_miker_FolderFailed")));
            case engine::toInt(engine::ResultCode::SourceCutShort):
                return finishFailed(result, sourceFaultLine(result, request_.videoPath));
            default: return finishFailed(result);
        }
    });
}

}  // namespace kestrel::session
