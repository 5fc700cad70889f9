// An HEVC file whose stream header is damaged: FFmpeg has the decoder, which refuses to open on
// it. The batch cutter's cut of it as listed (the whole file, packets kept) and of a range, and
// the splitter's, are refused by its name as damage of the file, never written as if they
// played, never as a decoder missing from the installation.
#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>
#include <memory>

#include "services/language.h"
#include "session/export/cut/cut_jobs.h"
#include "session/export/split/split_job.h"
#include "session/jobs/failure_reasons.h"
#include "session/media/media_probe.h"
#include "tests/support/job_run.h"
#include "tests/support/media_fixtures.h"
#include "tests/support/oracle/command_line.h"
#include "tests/support/temp_dir.h"

using namespace kestrel::session;
using kestrel::test::runToEnd;
using kestrel::test::TempDir;

namespace damaged_header_jobs {

QString text(const char* key) { return services::localized(QString::fromLatin1(key)); }

// The line a batch cutter or splitter shows for the run.
QString shownLine(const JobResult& result, const QString& source) {
    if (!result.message.isEmpty()) return result.message;
    return failureLine(QFileInfo(source).fileName(), failureReason(result, {source, QString(), 0}));
}

bool folderEmpty(const QString& folder) {
    return QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden).isEmpty();
}

}  // namespace damaged_header_jobs

TEST(DamagedHeaderJobs, CutsAndSplitsAreRefusedAsDamageOfTheFile) {
    TempDir dir;
    const std::string made = dir.file("damaged_header.mkv");
    kestrel::test::makeDamagedHevcHeaderMatroska(made);
    ASSERT_TRUE(QFileInfo::exists(QString::fromStdString(made)));
    // The damage as ffmpeg meets it: the decoder is there and does not open.
    std::string printed;
    kestrel::test::runCommand(kestrel::test::commandLine("ffmpeg", {"-v", "error", "-i", made, "-f", "null", "-"}), &printed);
    ASSERT_NE(printed.find("Error while opening decoder"), std::string::npos) << printed;

    const QString source = QString::fromStdString(made);
    const QString out = QString::fromStdString(dir.file("out"));
    ASSERT_TRUE(QDir().mkpath(out));
    using damaged_header_jobs::shownLine;
    const QString wanted = QStringLiteral("damaged_header.mkv: ") + damaged_header_jobs::text("FailureDecode");

    // As the batch cutter lists it: the whole file, its packets kept.
    const kestrel::model::SimpleDataPtr record = probeMediaFile(source, SavedOutputChoices::read());
    ASSERT_TRUE(record);
    record->cutTimeRange_stop = int64_t(double(record->sourceData.duration) * 1e6);
    std::unique_ptr<CutJob> listed(makeRecordCutJob(*record, out));
    JobResult result = runToEnd(*listed);
    EXPECT_TRUE(result.failed()) << "listed cut written";
    EXPECT_EQ(shownLine(result, source).toStdString(), wanted.toStdString());

    CutJob ranged(source, {{500'000, 2'500'000}}, {out, "cut", "mkv"});
    result = runToEnd(ranged);
    EXPECT_TRUE(result.failed()) << "ranged cut written";
    EXPECT_EQ(shownLine(result, source).toStdString(), wanted.toStdString());

    SplitPlan plan;
    plan.sourcePath = source;
    plan.endFractions = {0.5, 1.0};
    plan.folder = out + "/split";
    plan.baseName = "piece";
    plan.extension = "mkv";
    SplitJob split(plan);
    result = runToEnd(split);
    EXPECT_TRUE(result.failed()) << "split written";
    EXPECT_EQ(shownLine(result, source).toStdString(), wanted.toStdString());

    EXPECT_TRUE(damaged_header_jobs::folderEmpty(out)) << QDir(out).entryList().join(' ').toStdString();
}
