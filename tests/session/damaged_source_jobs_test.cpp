// Damaged sources through every job that reads one: files cut off with their index in front,
// with none (a phone's MP4 cut before its index at the end) and fragmented, one whose data is
// zeroed under an intact index, files whose header is garbled or another file's, and files whose
// stated length cannot be read (another format's head over an MP3), all of which state streams
// but hold nothing a decoder takes. Each job fails, its alert names the file and says what is wrong with
// it, and no output is left; none reports done. A range wholly before the cut of a file cut
// short is still cut.
#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>

#include <algorithm>
#include <functional>
#include <memory>
#include <ostream>

#include "services/language.h"
#include "session/export/cut/cut_jobs.h"
#include "session/export/gif/gif_export_job.h"
#include "session/export/gif/gif_picture_sequence_job.h"
#include "session/export/join/join_export_job.h"
#include "session/export/reverse/reverse_job.h"
#include "session/export/split/split_job.h"
#include "session/jobs/failure_reasons.h"
#include "session/media/media_probe.h"
#include "tests/support/ffprobe.h"
#include "tests/support/job_run.h"
#include "tests/support/media_fixtures.h"
#include "tests/support/media_oracle.h"
#include "tests/support/temp_dir.h"

using namespace kestrel::session;
using kestrel::test::runToEnd;
using kestrel::test::TempDir;

namespace damaged_source_jobs {

QString reasonText(const char* key) { return services::localized(QString::fromLatin1(key)); }

struct BadSource {
    const char* name;
    std::function<void(const std::string&)> make;
    bool cutShort;    // said as "could not be read to the end", else as damaged
    double stated_s;  // the length the file states, which the joiner takes as the clip's
    // Whether a cut of it is tried: one that codes the HEVC edges again opens libx265, which
    // leaks when closed before its first picture (the library's own fault).
    bool cut = true;
    // Whether the batch cutter's cut of the file as listed (its whole stated length) is tried:
    // a file whose stated length cannot be read is cut as the batch cutter lists it.
    bool listed = false;
};

void PrintTo(const BadSource& source, std::ostream* os) { *os << source.name; }

const std::vector<BadSource>& badSources() {
    static const std::vector<BadSource> sources = {
        {"cut_off.mp4", kestrel::test::makeCutOffAfterIndex, true, 10},
        {"zeroed_data.mp4", kestrel::test::makeZeroedMediaData, false, 10},
        {"flac_head.mkv", kestrel::test::makeFlacHeadOverMatroska, false, 8},
        {"garbled_times.mp4", kestrel::test::makeGarbledTimesMp4, false, 4},
        {"swapped_header.mkv", kestrel::test::makeSwappedHeaderMatroska, false, 6, false},
        {"no_index.mp4", kestrel::test::makeCutOffWithoutIndex, false, 6},
        {"fragmented_cut.mp4", kestrel::test::makeFragmentedCutOff, true, 6},
        {"png_head.mp3", kestrel::test::makePictureHeadOverMp3, false, 8, true, true},
        {"avi_head.mp3", kestrel::test::makeAviHeadOverMp3, false, 8, true, true},
    };
    return sources;
}

// Whether the line names the file and says the reason expected of it: a file cut short as
// such; a damaged one as damaged, unreadable or not readable to its end, never as an empty range.
void expectNamesFileAndReason(const QString& line, const BadSource& source, const char* tool) {
    const QString name = QString::fromLatin1(source.name);
    const std::string seen = std::string(tool) + " " + source.name + ": " + line.toStdString();
    EXPECT_TRUE(line.contains(name + ": ") || line.contains(reasonText("FailurePictureDamaged").arg(name))) << seen;
    EXPECT_FALSE(line.contains(reasonText("CutRangeEmptyMessage"))) << seen;
    if (source.cutShort) {
        EXPECT_TRUE(line.contains(reasonText("FailureSourceCutShort"))) << seen;
        return;
    }
    const bool damaged = line.contains(reasonText("FailureDecode")) ||
                         line.contains(reasonText("FailurePictureDamaged").arg(name)) ||
                         line.contains(reasonText("FailureSourceUnreadable")) ||
                         line.contains(reasonText("SplitSourceUnreadableMessage"));
    EXPECT_TRUE(damaged) << seen;
}

// The line a single-source tool window shows: the job's own line, else the file and the reason.
QString sourceLine(const JobResult& result, const QString& source) {
    if (!result.message.isEmpty()) return result.message;
    return failureLine(QFileInfo(source).fileName(), failureReason(result, {source, QString(), 0}));
}

// The split of a source in two halves into out/split, in the source's container.
SplitPlan halvesOf(const QString& source, const QString& out) {
    SplitPlan plan;
    plan.sourcePath = source;
    plan.endFractions = {0.5, 1.0};
    plan.folder = out + "/split";
    plan.baseName = "piece";
    plan.extension = QFileInfo(source).suffix();
    return plan;
}

bool folderEmpty(const QString& folder) {
    return QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden).isEmpty();
}

// A whole clip as the joiner lists it.
kestrel::model::SimpleDataPtr joinClip(const QString& path, double length_s) {
    kestrel::model::SimpleDataPtr clip = kestrel::model::makeSimpleData();
    clip->path = path;
    clip->name = QFileInfo(path).fileName();
    clip->sourceData.duration = float(length_s);
    clip->cutTimeRange_start = 0;
    clip->cutTimeRange_stop = int64_t(length_s * 1e6);
    return clip;
}

}  // namespace damaged_source_jobs

using namespace damaged_source_jobs;

// One case a damaged source: each goes through six jobs, and the nine in one test took longer
// than a test may.
class DamagedSourceJobs : public ::testing::TestWithParam<BadSource> {};

TEST_P(DamagedSourceJobs, EveryJobNamesTheFileAndItsFaultAndLeavesNothing) {
    const BadSource& bad = GetParam();
    TempDir dir;
    const QString sound = QString::fromStdString(dir.file("sound.mp4"));
    kestrel::test::FixtureSpec spec;
    spec.duration_s = 2;
    kestrel::test::makeMedia(sound.toStdString(), spec);
    const std::string made = dir.file(bad.name);
    bad.make(made);
    const QString source = QString::fromStdString(made);
    const QString out = QString::fromStdString(dir.file(std::string("out_") + bad.name));
    ASSERT_TRUE(QDir().mkpath(out));

    SplitJob split(halvesOf(source, out));
    JobResult result = runToEnd(split);
    EXPECT_TRUE(result.failed()) << bad.name << " split " << result.code;
    expectNamesFileAndReason(result.message, bad, "split");

    // A batch cut from half a second to half a second before the stated end.
    const int64_t stated_us = int64_t(bad.stated_s * 1e6);
    if (bad.cut) {
        CutJob cut(source, {{500'000, stated_us - 500'000}}, {out, "cut", QFileInfo(source).suffix()});
        result = runToEnd(cut);
        EXPECT_TRUE(result.failed()) << bad.name << " cut " << result.code;
        expectNamesFileAndReason(sourceLine(result, source), bad, "cut");
    }

    // The batch cutter's cut of the file as it lists it: the whole length the file states.
    if (const kestrel::model::SimpleDataPtr record = probeMediaFile(source, SavedOutputChoices::read()); record && bad.listed) {
        record->cutTimeRange_stop = int64_t(double(record->sourceData.duration) * 1e6);
        std::unique_ptr<CutJob> listed(makeRecordCutJob(*record, out));
        result = runToEnd(*listed);
        EXPECT_TRUE(result.failed()) << bad.name << " listed cut " << result.code;
        expectNamesFileAndReason(sourceLine(result, source), bad, "listed cut");
    }

    ReverseRequest reverse{source, out + "/reversed.mp4", 0, 0, ReverseSound::Keep, ReverseQuality::Normal};
    ReverseJob reversing(reverse);
    result = runToEnd(reversing);
    EXPECT_TRUE(result.failed()) << bad.name << " reverse " << result.code;
    // The reverse and GIF windows show the job's line, else the reason alone.
    expectNamesFileAndReason(result.message, bad, "reverse");

    GifExportJob gif(GifVideoRequest{source, 0, stated_us, 160, 120, 10, out, "gif"});
    result = runToEnd(gif);
    EXPECT_TRUE(result.failed()) << bad.name << " gif " << result.code;
    // A file the GIF maker cannot open at all is refused by its own words, before any run.
    if (result.message != reasonText("gif_miker_CannotOpen")) expectNamesFileAndReason(result.message, bad, "gif");

    // The joiner's alert: the job's line, which names the clip among the others.
    JoinOutputSettings mp4;
    mp4.extension = "mp4";
    JoinExportJob join({joinClip(sound, 2), joinClip(source, bad.stated_s), joinClip(sound, 2)}, mp4, out, "joined");
    result = runToEnd(join);
    EXPECT_TRUE(result.failed()) << bad.name << " join " << result.code;
    expectNamesFileAndReason(result.message, bad, "join");

    EXPECT_TRUE(folderEmpty(out)) << bad.name << ": " << QDir(out).entryList().join(' ').toStdString();
}

INSTANTIATE_TEST_SUITE_P(Sources, DamagedSourceJobs, ::testing::ValuesIn(badSources()), [](const auto& info) {
    std::string name = info.param.name;
    std::replace(name.begin(), name.end(), '.', '_');
    return name;
});

// A file spliced from the head of one (its first 0.34 s, of the 5 s it states) and the bytes of
// another: the sound file's bytes read as nothing.
void makeSplicedMatroska(const std::string& path) {
    kestrel::test::makeByCommand(
        "sh -c 'd=$(mktemp -d) && ffmpeg -hide_banner -nostdin -v error -f lavfi -i "
        "testsrc2=size=640x360:rate=25:duration=5 -f lavfi -i sine=frequency=300:duration=5 -f lavfi -i "
        "sine=frequency=900:duration=5 -map 0 -map 1 -map 2 -c:v libx264 -preset veryfast -c:a aac $d/two.mkv && "
        "ffmpeg -hide_banner -nostdin -v error -f lavfi -i sine=frequency=523:duration=8 -c:a aac $d/a.m4a && "
        "{ head -c 31398 $d/two.mkv; tail -c +40473 $d/a.m4a; } > \"$1\"; s=$?; rm -rf $d; exit $s' spliced",
        path);
}

// Files whose pictures stop after the first few: one that states 6 s with zeros after them, one
// spliced. A piece of the rest (the splitter's second half, the batch cutter's range inside it)
// and the batch cutter's whole listed length hold nothing that can be read past the head, which
// is the file's damage, said by its name (they read "The cut range is empty: nothing would be
// written", or wrote the head's last picture held as a still without sound), and nothing is left.
TEST(DamagedSourceJobs, APieceOfAFilesUnreadableRestIsItsDamage) {
    TempDir dir;
    for (const BadSource& bad : {BadSource{"zeroed_tail.mkv", kestrel::test::makeZeroedTailMatroska, false, 6},
                                 BadSource{"spliced.mkv", makeSplicedMatroska, false, 5}}) {
        SCOPED_TRACE(bad.name);
        const std::string made = dir.file(bad.name);
        bad.make(made);
        const QString source = QString::fromStdString(made);
        const QString out = QString::fromStdString(dir.file(std::string("out_") + bad.name));
        ASSERT_TRUE(QDir().mkpath(out));

        SplitJob split(halvesOf(source, out));
        JobResult result = runToEnd(split);
        EXPECT_TRUE(result.failed()) << "split " << result.code;
        expectNamesFileAndReason(result.message, bad, "split");

        // The batch cutter's Keep 1-3 s, and its whole listed length.
        CutJob cut(source, {{1'000'000, 3'000'000}}, {out, "cut", QFileInfo(source).suffix()});
        result = runToEnd(cut);
        EXPECT_TRUE(result.failed()) << "cut " << result.code;
        expectNamesFileAndReason(sourceLine(result, source), bad, "cut");
        const kestrel::model::SimpleDataPtr record = probeMediaFile(source, SavedOutputChoices::read());
        ASSERT_TRUE(record);
        record->cutTimeRange_stop = int64_t(double(record->sourceData.duration) * 1e6);
        std::unique_ptr<CutJob> listed(makeRecordCutJob(*record, out));
        result = runToEnd(*listed);
        EXPECT_TRUE(result.failed()) << "listed cut " << result.code;
        expectNamesFileAndReason(sourceLine(result, source), bad, "listed cut");
        EXPECT_TRUE(folderEmpty(out)) << QDir(out).entryList().join(' ').toStdString();
    }
}

// What lies before the cut of a file cut short is there: a cut of it is written, and holds
// what was asked.
TEST(DamagedSourceJobs, ARangeBeforeTheCutOfAFileCutShortIsStillCut) {
    TempDir dir;
    const std::string source = dir.file("cut_off.mp4");
    kestrel::test::makeCutOffAfterIndex(source);
    CutJob cut(QString::fromStdString(source), {{500'000, 2'500'000}}, {QString::fromStdString(dir.file("out")), "cut", "mp4"});
    const JobResult result = runToEnd(cut);
    ASSERT_TRUE(result.done()) << result.code << " " << result.message.toStdString();
    const std::string written = cut.outputPath().toStdString();
    EXPECT_TRUE(kestrel::test::decodesCleanly(written));
    EXPECT_TRUE(kestrel::test::declaredLengthIsDecoded(written));
    EXPECT_NEAR(kestrel::test::ffprobe(written).duration_s, 2.0, 0.1);
}
