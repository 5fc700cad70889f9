/*
 * Turns engine result codes into localised reasons, and looks at the disk where one code can have
 * several causes. Source codes go through a check that the input still exists, and the write code
 * through checks of the output folder. The source-fault functions build on that table: they pair a
 * code with a line naming the file, and code 0 with an empty line means no fault was found. These
 * checks describe the disk at the time of the call, not at the time of the failure.
 */
#include "session/jobs/failure_reasons.h"

#include <QFileInfo>
#include <QStorageInfo>

#include "engine/core/input/source_fault.h"
#include "engine/core/result_code.h"
#include "engine/editing/rdve_result.h"
#include "services/language.h"
#include "session/jobs/job.h"

namespace kestrel::session {

namespace {

using engine::ResultCode;

QString text(const char* key) { return services::localized(QString::fromLatin1(key)); }

bool is(int32_t code, ResultCode value) { return code == engine::toInt(value); }

// An input the engine could not open or read: gone, or there but unusable.
QString sourceReason(const FailureContext& context, const char* thereButUnusable) {
    // A missing file outranks whatever the code says, since a decode or stream message would
    // mislead once the file is gone. Without a source path the check is skipped.
    if (!context.source.isEmpty() && !QFileInfo::exists(context.source)) return text("FailureSourceMissing");
    return text(thereButUnusable);
}

// An output that could not be written: the folder gone, not writable, or out of room.
QString writeReason(const FailureContext& context) {
    if (!context.outputFolder.isEmpty()) {
        const QFileInfo folder(context.outputFolder);
        if (!folder.exists()) return text("FailureFolderMissing");
        if (!folder.isDir() || !folder.isWritable()) return text("FailureFolderUnwritable");
        const QStorageInfo storage(context.outputFolder);
        // Room is judged only when a size is expected and the volume can be queried. Expecting 500
        // MB with 200 MB free reads as a full disk, while an expected size of 0 falls through to
        // the general write failure.
        if (context.expectedBytes > 0 && storage.isValid() && storage.bytesAvailable() < context.expectedBytes)
            return text("FailureDiskFull");
    }
    return text("FailureWriteFailed");
}

}  // namespace

QString failureReason(int32_t code, const FailureContext& context) {
    // Zero is no engine failure code here; it stands for a job that never got as far as running.
    if (code == 0) return text("FailureSetUp");
    if (is(code, ResultCode::Stopped)) return text("FailureStopped");
    if (is(code, ResultCode::EmptyRange)) return text("CutRangeEmptyMessage");
    if (is(code, ResultCode::OpenFailed)) return sourceReason(context, "FailureSourceUnreadable");
    if (is(code, ResultCode::NoStream)) return sourceReason(context, "FailureNoStream");
    if (is(code, ResultCode::EncoderMissing)) return text("FailureCodecUnsupported");
    if (is(code, ResultCode::WriteFailed)) return writeReason(context);
    if (is(code, ResultCode::DiskFull)) return text("FailureDiskFull");
    if (is(code, ResultCode::BadArgument)) return text("FailureBadSetting");
    if (is(code, ResultCode::OutputExists)) return text("FailureOutputExists");
    if (is(code, ResultCode::DecodeFailed)) return sourceReason(context, "FailureDecode");
    if (is(code, ResultCode::SourceCutShort)) return sourceReason(context, "FailureSourceCutShort");
    if (is(code, ResultCode::FilterFailed)) return text("FailureFilter");
    if (is(code, ResultCode::EncodeFailed)) return text("FailureEncode");
    if (code == editing::kNotAvailable) return text("FailureNotAvailable");
    // A code no engine documents: said as it is, so it can still be looked up.
    return text("FailureUnknown").arg(code);
}

QString failureReason(const JobResult& result, const FailureContext& context) {
    // The job's own message wins because it can name a file or stream that the code cannot.
    if (!result.message.isEmpty()) return result.message;
    return failureReason(result.code, context);
}

// With no expected size the room check cannot apply, so a folder that exists and is writable gives
// the general write failure.
QString outputFolderReason(const QString& folder) { return writeReason({QString(), folder, 0}); }

QString failureLine(const QString& fileName, const QString& reason) {
    const QString named = fileName + QStringLiteral(": ");
    // A job's own message may already name the file (a join names the clip at fault): once is enough.
    if (reason.startsWith(named)) return reason;
    // For "a.mp4", the reason "damaged" becomes "a.mp4: damaged", and passing that line in again
    // returns it unchanged.
    return named + reason;
}

QString sourceFaultLine(int32_t code, const QString& source) {
    // These four codes blame the input file. Others, such as a full disk or a refused setting,
    // give no line, so the source is not accused of them.
    const bool about_source = is(code, ResultCode::SourceCutShort) || is(code, ResultCode::DecodeFailed) ||
                              is(code, ResultCode::OpenFailed) || is(code, ResultCode::NoStream);
    if (!about_source || source.isEmpty()) return {};
    return failureLine(QFileInfo(source).fileName(), failureReason(code, {source, QString(), 0}));
}

SourceFault sourceFaultOf(const QString& source) {
    const ResultCode fault = engine::sourceFault(source.toStdString());
    if (fault == ResultCode::Ok) return {};
    const int32_t code = engine::toInt(fault);
    return {code, sourceFaultLine(code, source)};
}

SourceFault unreadableSource(const QString& source) {
    const SourceFault fault = sourceFaultOf(source);
    if (fault.code != 0) return fault;
    // The job has already failed to read this source, so a check that finds no fault still ends in
    // an open failure, not in code 0.
    const int32_t code = engine::toInt(ResultCode::OpenFailed);
    return {code, sourceFaultLine(code, source)};
}

SourceFault sourceFaultFor(int32_t code, const QString& source) {
    if (source.isEmpty()) return {};
    // An empty range may come from a damaged file, so the file itself is examined. If it proves
    // readable, code 0 comes back and the caller can keep the range message.
    if (is(code, ResultCode::EmptyRange)) return sourceFaultOf(source);
    const QString line = sourceFaultLine(code, source);
    return line.isEmpty() ? SourceFault{} : SourceFault{code, line};
}

}  // namespace kestrel::session
