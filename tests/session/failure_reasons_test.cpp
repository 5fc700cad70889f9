// The one table of failure reasons: every code the engines return reads as a reason, never as
// a bare code, and the causes one code covers are told apart by the files they concern.
#include <gtest/gtest.h>

#include <QDir>
#include <QStorageInfo>

#include "engine/core/result_code.h"
#include "engine/editing/rdve_result.h"
#include "services/language.h"
#include "session/jobs/failure_reasons.h"
#include "session/jobs/job.h"
#include "tests/support/media_fixtures.h"
#include "tests/support/temp_dir.h"

namespace {

using kestrel::engine::ResultCode;
using kestrel::session::FailureContext;
using kestrel::session::failureReason;

// Expected wording is looked up by key in the same language table as the program's strings, so the
// checks hold whatever language is loaded.
QString text(const char* key) { return services::localized(QString::fromLatin1(key)); }
int32_t code(ResultCode value) { return kestrel::engine::toInt(value); }

// Calls failureReason with the code alone, so each row pins the reason given when no file is
// known. OpenFailed, for instance, reads as FailureSourceUnreadable here, while the next test gets
// FailureSourceMissing for the same code once a path that does not exist is passed.
TEST(FailureReasons, EveryEngineCodeReadsAsItsOwnReason) {
    const struct {
        int32_t code;
        const char* key;
    } cases[] = {
        {0, "FailureSetUp"},
        {code(ResultCode::Stopped), "FailureStopped"},
        {code(ResultCode::EmptyRange), "CutRangeEmptyMessage"},
        {code(ResultCode::OpenFailed), "FailureSourceUnreadable"},
        {code(ResultCode::NoStream), "FailureNoStream"},
        {code(ResultCode::EncoderMissing), "FailureCodecUnsupported"},
        {code(ResultCode::WriteFailed), "FailureWriteFailed"},
        {code(ResultCode::BadArgument), "FailureBadSetting"},
        {code(ResultCode::OutputExists), "FailureOutputExists"},
        {code(ResultCode::DecodeFailed), "FailureDecode"},
        {code(ResultCode::SourceCutShort), "FailureSourceCutShort"},
        {code(ResultCode::FilterFailed), "FailureFilter"},
        {code(ResultCode::EncodeFailed), "FailureEncode"},
        {code(ResultCode::DiskFull), "FailureDiskFull"},
        {kestrel::editing::kNotAvailable, "FailureNotAvailable"},
    };
    // Collects the reasons of the earlier rows, so two codes that end up with the same words fail
    // at the later row, even when their keys differ.
    QStringList seen;
    for (const auto& c : cases) {
        const QString reason = failureReason(c.code);
        EXPECT_EQ(reason, text(c.key)) << c.code;
        // Needed beside the comparison above, which would also pass if both sides were empty.
        EXPECT_FALSE(reason.isEmpty()) << c.code;
        EXPECT_FALSE(reason.contains("error")) << c.code << ": " << reason.toStdString();
        EXPECT_FALSE(seen.contains(reason)) << c.code << " shares its reason: " << reason.toStdString();
        seen << reason;
    }
    // A code no engine documents is still said, with its number to look it up by.
    EXPECT_EQ(failureReason(-99), text("FailureUnknown").arg(-99));
    // Checked apart from the equality: QString::arg leaves a text without a placeholder as it is,
    // so both sides could match and still lack the number.
    EXPECT_TRUE(failureReason(-99).contains("-99"));
}

TEST(FailureReasons, TheFilesTellOneCodesCausesApart) {
    kestrel::test::TempDir dir;
    const QString there = QString::fromStdString(dir.file("there.mp4"));
    kestrel::test::writeBytes(there.toStdString(), "not a movie");
    // Only the path is made; nothing is written there, so the source is missing.
    const QString gone = QString::fromStdString(dir.file("gone.mp4"));
    const QString folder = QString::fromStdString(dir.file("out"));
    QDir().mkpath(folder);
    const QString plainFile = QString::fromStdString(dir.file("plain"));
    kestrel::test::writeBytes(plainFile.toStdString(), "x");
    // Read from the volume that holds the output folder, since the rows below set the bytes needed
    // against it.
    const int64_t free = QStorageInfo(folder).bytesAvailable();
    // QStorageInfo gives -1 for a volume it cannot read, which would make the "no room" row
    // meaningless.
    ASSERT_GT(free, 0);

    // Each context holds the source path, the output folder and the bytes the output needs. "No
    // room" asks for 2^40 bytes more than were free, so space released by other programs during
    // the test hardly matters; "room enough" asks for 1 byte, which leaves the general write
    // failure.
    const struct {
        const char* what;
        int32_t code;
        FailureContext context;
        const char* key;
    } cases[] = {
        {"source gone", code(ResultCode::OpenFailed), {gone, {}, 0}, "FailureSourceMissing"},
        {"source there", code(ResultCode::OpenFailed), {there, {}, 0}, "FailureSourceUnreadable"},
        {"source gone while decoding", code(ResultCode::DecodeFailed), {gone, {}, 0}, "FailureSourceMissing"},
        {"folder gone", code(ResultCode::WriteFailed), {{}, folder + "/moved", 0}, "FailureFolderMissing"},
        {"folder is a file", code(ResultCode::WriteFailed), {{}, plainFile, 0}, "FailureFolderUnwritable"},
        {"no room", code(ResultCode::WriteFailed), {{}, folder, free + (int64_t(1) << 40)}, "FailureDiskFull"},
        {"room enough", code(ResultCode::WriteFailed), {{}, folder, 1}, "FailureWriteFailed"},
    };
    for (const auto& c : cases) EXPECT_EQ(failureReason(c.code, c.context), text(c.key)) << c.what;
}

// The code stays WriteFailed throughout; only filling in the message changes the answer, so the
// code's reason serves just when the message is empty.
TEST(FailureReasons, AJobsOwnMessageComesFirst) {
    kestrel::session::JobResult result;
    result.code = code(ResultCode::WriteFailed);
    EXPECT_EQ(failureReason(result), text("FailureWriteFailed"));
    result.message = "the job's own words";
    EXPECT_EQ(failureReason(result), "the job's own words");
    EXPECT_EQ(kestrel::session::failureLine("clip.mp4", "gone"), "clip.mp4: gone");
}

// A line names its file once, also where the job's own message already leads with the name
// (a merge's join names the clip at fault).
TEST(FailureReasons, ALineNamesItsFileOnce) {
    const QString reason = text("FailureSourceCutShort");
    EXPECT_EQ(kestrel::session::failureLine("moovcut.mp4", reason), "moovcut.mp4: " + reason);
    EXPECT_EQ(kestrel::session::failureLine("moovcut.mp4", "moovcut.mp4: " + reason), "moovcut.mp4: " + reason);
    // Only the line's own file name is dropped as a repeat; another file's name leading the
    // message stays, so both are shown.
    EXPECT_EQ(kestrel::session::failureLine("a.mp4", "b.mp4: " + reason), "a.mp4: b.mp4: " + reason);
}

}  // namespace
