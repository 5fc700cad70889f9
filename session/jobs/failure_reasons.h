#pragma once
// Why a job failed, in words the user reads: one table from the engines' result codes to a
// localised reason, for every tool. Where one code has several causes (an input that is gone or
// damaged, an output folder that vanished, cannot be written or has no room left), what the
// caller knows of its files tells them apart.
#include <QString>
#include <cstdint>

namespace kestrel::session {

struct JobResult;

// What a caller knows of a failed job's files; empty parts are not looked at.
struct FailureContext {
    QString source;            // the input the job read
    QString outputFolder;      // the folder the job wrote into
    int64_t expectedBytes = 0;  // about what the output needed on disk; 0 when unknown
};

// The localised reason for an engine result code: a negative code of the engines, or 0 for a
// job that could not be set up.
QString failureReason(int32_t code, const FailureContext& context = {});
// The job's own message when it gave one, else the reason for its code.
QString failureReason(const JobResult& result, const FailureContext& context = {});
// Why an output folder cannot take a file: gone, not writable, or (else) not written.
QString outputFolderReason(const QString& folder);
// The line a tool shows for one file: "name: reason", the name once where reason already leads with it.
QString failureLine(const QString& fileName, const QString& reason);
// For a job that reads one source: the line naming it when the code is a fault of that file
// (unreadable, cut short, undecodable, nothing to write); empty for any other code.
QString sourceFaultLine(int32_t code, const QString& source);
// What is wrong with a source: the engines' code for its fault (it does not open, it is cut
// short, it does not decode) and the line naming it; code 0 and no line when its first picture
// (without pictures, its sound) decodes.
struct SourceFault {
    int32_t code = 0;
    QString line;
};
SourceFault sourceFaultOf(const QString& source);
// For a job over one source that ended with code: the source's fault where the file is at
// fault, a range found empty in a file that does not decode included (the damage, not the
// range, is what the user must hear of); code 0 otherwise.
SourceFault sourceFaultFor(int32_t code, const QString& source);
// For a source a job cannot read at its start: its fault, else "cannot be read" (OpenFailed).
SourceFault unreadableSource(const QString& source);

}  // namespace kestrel::session
