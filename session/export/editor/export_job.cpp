#include "session/export/editor/export_job.h"

#include "session/edit/edit_state_checks.h"

#include <QDir>
#include <QFileInfo>

#include "engine/core/result_code.h"
#include "engine/mediacore/media_core.h"
#include "engine/mediacore/media_join.h"
#include "services/language.h"
#include "services/output_name.h"
#include "session/edit/edit_bindings.h"
#include "session/edit/watermark_drawing.h"
#include "session/export/editor/removal_converts.h"
#include "session/jobs/engine_runs.h"
#include "session/jobs/failure_reasons.h"

namespace kestrel::session {
namespace {

// A picture or video laid over the clip whose pictures cannot be decoded (a viewer may still
// show it: a JPEG FFmpeg's decoder does not take): the line naming it, empty when every mark reads.
QString unreadableMarkLine(const EditState& edits) {
    for (const kestrel::model::WaterParam& mark : edits.watermarks) {
        const WatermarkDrawing drawing = watermarkDrawingOf(mark);
        if (drawing != WatermarkDrawing::Picture && drawing != WatermarkDrawing::Video) continue;
        if (sourceFaultOf(mark.waterImagePath).code != 0)
            return services::localized(QStringLiteral("FailurePictureDamaged")).arg(QFileInfo(mark.waterImagePath).fileName());
    }
    return {};
}

}  // namespace

ExportJob::ExportJob(EditState edits, kestrel::model::SimpleData source, OutputChoice choice, QString outputFile,
                     QObject* parent)
    : Job(parent),
      edits_(std::move(edits)),
      source_(std::move(source)),
      choice_(std::move(choice)),
      outputFile_(std::move(outputFile)) {}

void ExportJob::failWith(const ConvertSetup& setup) {
    if (!setup.messageKey.isEmpty()) return finishFailed(setup.code, services::localized(setup.messageKey));
    // A setter's bare refusal (-1) reads as a setting out of range, never as "stopped".
    failWithCode(setup.code == 0 ? 0 : refusalCode(setup.code, engine::toInt(engine::ResultCode::BadArgument)));
}

void ExportJob::failWithCode(int32_t code) {
    using engine::ResultCode;
    // The alert names the file the reason is about: the output for a fault in writing it, the
    // source for everything else.
    const bool aboutOutput = code == engine::toInt(ResultCode::WriteFailed) ||
                             code == engine::toInt(ResultCode::DiskFull) ||
                             code == engine::toInt(ResultCode::OutputExists);
    // A mark that cannot be read fails the run while the source reads: the mark is named.
    if (!aboutOutput && runFailure().isEmpty() && sourceFaultOf(source_.path).code == 0)
        if (const QString line = unreadableMarkLine(edits_); !line.isEmpty()) return finishFailed(code, line);
    const QString reason = runFailure().isEmpty()
                               ? failureReason(code, {source_.path, QFileInfo(outputFile_).path(), 0})
                               : runFailure();
    finishFailed(code, failureLine(QFileInfo(aboutOutput ? outputFile_ : source_.path).fileName(), reason));
}

void ExportJob::begin() {
    // Refused edits never reach the engine: a file without them would pass for the edited one.
    const QString refusal = editStateRefusal(edits_, source_);
    if (!refusal.isEmpty()) {
        failWith({false, 0, refusal});
        return;
    }
    const QFileInfo output(outputFile_);
    if (!QDir().mkpath(output.path())) {
        failWith({false, 0, QStringLiteral("EditorExportFolderUnusableMessage")});
        return;
    }
    ownOutput(outputFile_);
    if (!edits_.removeSelectedPart) {
        phases_ = {plainExportPhase(edits_, outputFile_)};
    } else {
        const QString folder = output.path();
        const QString base = output.completeBaseName();
        const QString partExtension = keptPartExtension(output.suffix());
        const QString extension = partExtension.isEmpty() ? output.suffix() : partExtension;
        RemovePaths paths;
        paths.before = services::uniqueOutputPath(folder, base + QStringLiteral("_befor"), extension);
        paths.after = services::uniqueOutputPath(folder, base + QStringLiteral("_behand"), extension);
        EditState removal = edits_;
        if (!partExtension.isEmpty()) {
            paths.joined = services::uniqueOutputPath(folder, base + QStringLiteral("_joined"), extension);
            if (removal.trimStop_us > removal.trimStart_us) {
                const auto [before_end_us, after_start_us] =
                    removedRangeOnPictures(source_.path, removal.trimStart_us, removal.trimStop_us);
                removal.trimStart_us = before_end_us;
                removal.trimStop_us = after_start_us;
            }
        }
        const PhasePlan plan = planRemovedRangeExport(removal, mediaDurationUs(source_.path), outputFile_, paths);
        if (!plan.ok) {
            failWith({false, plan.code, plan.messageKey});
            return;
        }
        phases_ = plan.phases;
        for (const ExportPhase& phase : phases_)
            if (phase.temporary) {
                partFiles_.append(phase.output);
                ownTemporary(phase.output);
            }
    }
    current_ = 0;
    startPhase();
}

void ExportJob::startPhase() {
    const ExportPhase& phase = phases_.at(static_cast<size_t>(current_));
    const double from = overallProgress(static_cast<size_t>(current_), phases_.size(), 0);
    const double to = overallProgress(static_cast<size_t>(current_), phases_.size(), 1);
    if (phase.kind == ExportPhase::Convert)
        startConvert(phase, from, to);
    else
        startJoin(phase, from, to);
}

void ExportJob::startConvert(const ExportPhase& phase, double from, double to) {
    ConvertHandle job = ConvertHandle::create();
    if (!job) return failWith({false, 0, QString()});
    const QString input = phase.role == ExportPhase::Finish ? phase.input : source_.path;
    int32_t rc = apiMediaConvertSetInputMedia(job.get(), input.toUtf8().constData());
    if (!accepted(rc)) return failWithCode(refusalCode(rc, engine::toInt(engine::ResultCode::OpenFailed)));
    ConvertSetup setup;
    switch (phase.role) {
    case ExportPhase::Edited: setup = configureConvert(job.get(), edits_, source_, choice_, phase.cut); break;
    case ExportPhase::KeptPart: setup = configureKeptPart(job.get(), edits_, source_, choice_, phase.cut); break;
    case ExportPhase::Finish:
        setup = configureFinish(job.get(), edits_, source_, choice_, double(mediaDurationUs(phase.input)) / 1e6);
        break;
    }
    if (!setup.ok) return failWith(setup);
    if (!accepted(rc = apiMediaConvertSetOutputPath(job.get(), phase.output.toUtf8().constData())))
        return failWithCode(refusalCode(rc, engine::toInt(engine::ResultCode::OutputExists)));
    runEngine(std::make_shared<ConvertRun>(std::move(job)), from, to, [this](int32_t result) { phaseEnded(result); });
    Q_EMIT phaseStarted(current_);
}

void ExportJob::startJoin(const ExportPhase& phase, double from, double to) {
    JoinHandle job = JoinHandle::create();
    if (!job) return failWith({false, 0, QString()});
    int32_t rc = apiMediaJoinSetOutputPath(job.get(), phase.output.toUtf8().constData());
    if (!accepted(rc)) return failWith({false, rc, QString()});
    for (const QString& clip : phase.joinInputs)
        if (!clipAdded(apiMediaJoinAddMediaClip(job.get(), clip.toUtf8().constData(), 0, 0)))
            return failWith({false, 0, QString()});
    // Each part is a whole file the converts above wrote with the same settings, and a convert
    // copies packets only where its range is met exactly (otherwise it encodes), so the parts end
    // where the removed range begins and resumes: their streams are joined as they are, and no
    // frame of the removed range can come back.
    if (!accepted(rc = apiMediaJoinSetAudioCodec(job.get(), "copy"))) return failWith({false, rc, QString()});
    if (!accepted(rc = apiMediaJoinSetVideoCodec(job.get(), "copy"))) return failWith({false, rc, QString()});
    runEngine(std::make_shared<JoinRun>(std::move(job)), from, to, [this](int32_t result) { phaseEnded(result); });
    Q_EMIT phaseStarted(current_);
}

void ExportJob::phaseEnded(int32_t result) {
    switch (runOutcome(result)) {
    case Outcome::Stopped: finishStopped(); return;
    case Outcome::Failed: failWithCode(result); return;
    case Outcome::Done: break;
    }
    if (++current_ < phaseCount()) {
        startPhase();
        return;
    }
    finishDone({outputFile_});
}

}  // namespace kestrel::session
