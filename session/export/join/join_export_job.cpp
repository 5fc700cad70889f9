/*
 * Turns the joiner's clips into pieces when the job is made and drives the join engine when it
 * begins. begin() checks the pieces and the folder, picks a free file name, sends the output
 * settings, then adds the pieces in order with their format mark, volume and transition before it
 * starts the run. A refused step ends the job with a failure at once, except for a refused
 * transition. The run's callback then decides between done and failed.
 */
#include "session/export/join/join_export_job.h"

#include <QDebug>
#include <QDir>
#include <QFileInfo>

#include "engine/core/result_code.h"
#include "engine/mediacore/media_join.h"
#include "services/help_class.h"
#include "services/output_name.h"
#include "session/jobs/engine_runs.h"

namespace kestrel::session {
namespace {

const int32_t kOpenFailed = kestrel::engine::toInt(kestrel::engine::ResultCode::OpenFailed);
const int32_t kEmptyRange = kestrel::engine::toInt(kestrel::engine::ResultCode::EmptyRange);
const int32_t kWriteFailed = kestrel::engine::toInt(kestrel::engine::ResultCode::WriteFailed);

// The output values in the order the joiner sends them; the first refusal ends the set-up.
int32_t applySettings(void* job, const JoinOutputSettings& s) {
    int32_t rc = apiMediaJoinSetAudioBitrate(job, s.audioKbps);
    if (!accepted(rc)) return rc;
    if (!s.acodec.isEmpty() && !accepted(rc = apiMediaJoinSetAudioCodec(job, s.acodec.toUtf8().constData()))) return rc;
    // One call carries both values, so when only one is set the other goes along as 0.
    if ((s.channels != 0 || s.sampleRate != 0) && !accepted(rc = apiMediaJoinSetAudioEncodeContext(job, s.channels, s.sampleRate)))
        return rc;
    if (!s.vcodec.isEmpty() && !accepted(rc = apiMediaJoinSetVideoCodec(job, s.vcodec.toUtf8().constData()))) return rc;
    if (s.hasFrameSize() && !accepted(rc = apiMediaJoinSetVideoFrameSize(job, s.width, s.height))) return rc;
    if (s.fps.isSet() && !accepted(rc = apiMediaJoinSetVideoFps(job, s.fps.value()))) return rc;
    if (s.videoKbps > 0 && !accepted(rc = apiMediaJoinSetVideoBitrate(job, s.videoKbps))) return rc;
    return 1;
}

}  // namespace

JoinExportJob::JoinExportJob(QList<kestrel::model::SimpleDataPtr> clips, JoinOutputSettings settings, QString outputFolder,
                             QString baseName, QObject* parent)
    : Job(parent),
      pieces_(joinPieces(clips)),
      settings_(std::move(settings)),
      outputFolder_(std::move(outputFolder)),
      baseName_(std::move(baseName)) {
    // The reference clip's values are sent as its own format: the engine then keeps its coding.
    for (qsizetype i = 0; i < clips.size(); ++i)
        if (clips[i]->defaultFormat) {
            // Counting the pieces before this clip and then through it gives the index of its
            // first piece: after one clip with its middle removed, which makes two pieces, before
            // is 2, the next count is 3 and formatPiece_ becomes 2. A reference clip that yields
            // no piece leaves both counts equal and formatPiece_ at -1.
            const size_t before = joinPieces(clips.mid(0, i)).size();
            if (before < pieces_.size() && before < joinPieces(clips.mid(0, i + 1)).size()) formatPiece_ = int(before);
            break;
        }
}

void JoinExportJob::begin() {
    if (pieces_.empty()) return finishFailed(kEmptyRange);
    if (!QDir().mkpath(outputFolder_) || !QFileInfo(outputFolder_).isWritable()) return finishFailed(kWriteFailed);
    const QString base = baseName_.isEmpty() ? services::HelpClass::createFilename() : baseName_;
    // Picked here and not in the constructor, so files that appeared since the job was made count
    // as taken.
    outputPath_ = services::uniqueOutputPath(outputFolder_, base, settings_.extension);

    JoinHandle handle = JoinHandle::create();
    if (!handle) return finishFailed(kWriteFailed);
    int32_t rc = applySettings(handle.get(), settings_);
    if (!accepted(rc)) return finishFailed(rc);
    if (!accepted(rc = apiMediaJoinSetOutputPath(handle.get(), outputPath_.toUtf8().constData()))) return finishFailed(rc);
    for (size_t i = 0; i < pieces_.size(); ++i) {
        const JoinPiece& piece = pieces_[i];
        const int64_t id = apiMediaJoinAddMediaClip(handle.get(), piece.path.toUtf8().constData(), piece.start_us, piece.stop_us);
        // The add call returns an id and not a result code, so a refusal is reported as
        // kOpenFailed.
        if (!clipAdded(id)) return finishFailed(kOpenFailed);
        if (int(i) == formatPiece_ && !accepted(rc = apiMediaJoinSetFormatClip(handle.get(), id))) return finishFailed(rc);
        if (!accepted(rc = apiMediaJoinSetAudioVolumn(handle.get(), id, piece.volume))) return finishFailed(rc);
        // A transition the engine refuses leaves a plain cut; the join still runs.
        if (piece.transition > 0 &&
            !accepted(rc = apiMediaJoinSetTransition(handle.get(), id, piece.transition, piece.transition_us)))
            qWarning() << "transition refused:" << rc;
    }
    ownOutput(outputPath_);
    // The handle moves into the run, so every setting has to be sent before this point.
    runEngine(std::make_shared<JoinRun>(std::move(handle)), 0.0, 1.0, [this](int32_t result) {
        if (runOutcome(result) != Outcome::Done) return finishFailed(result);
        // A run that reports success still fails when no regular file stands at the path.
        if (!QFileInfo(outputPath_).isFile()) return finishFailed(kWriteFailed);
        finishDone({outputPath_});
    });
}

}  // namespace kestrel::session
