/*
 * Connects an export job to the session that drives the export dialog. readyExportDialog sets up
 * the dialog and its session, followExportJob passes on the job's progress and end, and
 * showExportEnd turns the result into the dialog's last state.
 */
#include "tools/shared/tool_export.h"

#include <QFileInfo>

#include "session/jobs/failure_reasons.h"
#include "session/jobs/job.h"

namespace kestrel::tools::shared {

std::unique_ptr<exportkit::ExportSession> readyExportDialog(exportkit::ExportDialogBase* dialog, const QString& inputPath,
                                                            exportkit::ExportDialogBase::StartBlock start) {
    dialog->setInputFileName(QFileInfo(inputPath).fileName());
    dialog->setStartExportCallbackBlock(std::move(start));
    return std::make_unique<exportkit::ExportSession>(dialog);
}

void followExportJob(session::Job* job, QObject* owner, const std::unique_ptr<exportkit::ExportSession>& session,
                     std::function<void(const session::JobResult&)> finished) {
    // The lambda refers to the owner's unique_ptr, not to the session in it, so a session reset or
    // replaced during the job is noticed at the next report.
    QObject::connect(job, &session::Job::progressChanged, owner, [&session](double fraction) {
        if (session) session->setProgress(fraction);
    });
    QObject::connect(job, &session::Job::finished, owner, [job, finished = std::move(finished)](const session::JobResult& result) {
        finished(result);
        // The job is still emitting its signal here, so it is deleted later, from the event loop.
        job->deleteLater();
    });
}

void showExportEnd(exportkit::ExportSession& session, exportkit::ExportDialogBase* dialog, const session::JobResult& result,
                   const QString& writtenPath, const QString& successText, const QString& stoppedText) {
    if (result.done()) {
        session.finishSucceeded(writtenPath, successText);
    } else if (result.stopped()) {
        session.finishStopped();
        // The session is told of the stop in any case; only the text needs a dialog that still
        // exists.
        if (dialog) dialog->showSucceeded(stoppedText);
    } else if (!result.message.isEmpty()) {
        session.finishFailed(result.message);
    } else {
        session.finishFailed(kestrel::session::failureReason(result));
    }
}

}  // namespace kestrel::tools::shared
