// The GIF maker's jobs on their own: names that never overwrite, and a range with no picture
// in it ending failed with nothing written.
#include "session/export/gif/gif_export_job.h"
#include "session/export/gif/gif_picture_sequence_job.h"
#include "tests/support/job_run.h"
#include "tests/support/media_fixtures.h"
#include "tests/support/temp_dir.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTest>
#include <gtest/gtest.h>

using namespace kestrel;
using kestrel::test::TempDir;

namespace {

QByteArray contents(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// clip.mp4 in dir: 1 s of the default fixture.
std::string oneSecondClip(const TempDir& dir) {
    const std::string video = dir.file("clip.mp4");
    test::FixtureSpec spec;
    spec.duration_s = 1;
    test::makeMedia(video, spec);
    return video;
}

TEST(GifJobs, OutputsTakeTheNextFreeNameAndLeaveTakenOnesAlone) {
    TempDir dir;
    const QString folder = QString::fromStdString(dir.path());
    const std::string video = oneSecondClip(dir);
    test::writeBytes(dir.file("clip_x.gif"), "mine");
    QDir().mkpath(folder + "/clip_x");
    test::writeBytes(dir.file("clip_x/0.jpg"), "mine too");

    session::GifExportJob gif(session::GifVideoRequest{QString::fromStdString(video), 0, 500000, 160, 120, 10, folder, "clip_x"});
    EXPECT_EQ(gif.outputPath(), folder + "/clip_x(2).gif");
    ASSERT_TRUE(test::runToEnd(gif).done()) << gif.result().code;
    EXPECT_EQ(contents(folder + "/clip_x.gif"), "mine");

    session::PictureSequenceJob pictures(
        session::PictureSequenceRequest{QString::fromStdString(video), 0, 200000, 160, 120, 10, folder, "clip_x"});
    EXPECT_EQ(pictures.outputFolder(), folder + "/clip_x(2)");
    ASSERT_TRUE(test::runToEnd(pictures).done()) << pictures.result().code;
    EXPECT_EQ(pictures.pictureCount(), 3);
    EXPECT_EQ(contents(folder + "/clip_x/0.jpg"), "mine too");
    EXPECT_EQ(QDir(folder + "/clip_x").entryList(QDir::Files).size(), 1);
}

TEST(GifJobs, ARangeWithNoPictureFailsAndWritesNothing) {
    TempDir dir;
    const QString folder = QString::fromStdString(dir.path()) + "/out";
    const std::string video = oneSecondClip(dir);
    // The range starts after the video has ended.
    session::PictureSequenceJob job(
        session::PictureSequenceRequest{QString::fromStdString(video), 5'000'000, 6'000'000, 160, 120, 10, folder, "late"});
    session::JobResult result = test::runToEnd(job);
    EXPECT_TRUE(result.failed());
    EXPECT_EQ(result.code, session::PictureSequenceJob::kNoPictureCode);
    EXPECT_FALSE(result.message.isEmpty());
    EXPECT_TRUE(QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot).isEmpty());
}

// The pictures' folder is filled in private and then opened up: it ends with the mode any folder
// the program makes gets (a folder made beside it the usual way), not the private 0700.
TEST(GifJobs, ThePicturesFolderHasTheModeOfEveryMadeFolder) {
    TempDir dir;
    const QString folder = QString::fromStdString(dir.path());
    const std::string video = oneSecondClip(dir);
    ASSERT_TRUE(QDir().mkpath(folder + "/made"));
    const QFile::Permissions usual = QFileInfo(folder + "/made").permissions();

    session::PictureSequenceJob pictures(
        session::PictureSequenceRequest{QString::fromStdString(video), 0, 200000, 160, 120, 10, folder, "clip"});
    ASSERT_TRUE(test::runToEnd(pictures).done()) << pictures.result().code;
    EXPECT_EQ(QFileInfo(pictures.outputFolder()).permissions(), usual)
        << std::oct << int(QFileInfo(pictures.outputFolder()).permissions()) << " against " << int(usual);
}

}  // namespace
