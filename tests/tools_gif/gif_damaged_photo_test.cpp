// A GIF of photos one of which is damaged (its scan header no longer fits its components, so a
// lenient decoder shows flat green): the job fails, names that photo and why, and writes nothing.
#include "session/export/gif/gif_export_job.h"
#include "tests/support/job_run.h"
#include "tests/support/media_fixtures.h"
#include "tests/support/media_oracle.h"
#include "tests/support/temp_dir.h"

#include <QDir>
#include <QFileInfo>
#include <gtest/gtest.h>

namespace gif_damaged_photo_test {

using namespace kestrel;
using kestrel::test::TempDir;

namespace {

TEST(GifDamagedPhoto, FailsNamingThePhotoAndWritesNothing) {
    TempDir dir;
    const std::string intact = dir.file("first.jpg");
    test::makePicture(intact, 160, 120);
    const std::string damaged = dir.file("scan-broken.jpg");
    test::makeScanDamagedJpeg(intact, damaged);
    ASSERT_FALSE(test::checkDecode(damaged).clean()) << "the fixture decodes cleanly";
    const QString out = QString::fromStdString(dir.path()) + "/out";
    QDir().mkpath(out);

    // The intact photo alone makes a GIF that shows it.
    session::GifExportJob good(
        session::GifPhotosRequest{{QString::fromStdString(intact)}, 160, 120, 10, out, "good"});
    ASSERT_TRUE(test::runToEnd(good).done()) << good.result().code;
    EXPECT_TRUE(test::framesMatch(good.outputPath().toStdString(), test::framesOf(intact, 0, 1), {20, 0.7, false}));

    session::GifExportJob gif(session::GifPhotosRequest{
        {QString::fromStdString(intact), QString::fromStdString(damaged)}, 160, 120, 10, out, "photos"});
    const session::JobResult result = test::runToEnd(gif);
    ASSERT_TRUE(result.failed()) << "a GIF of a photo that cannot be decoded was reported as written";
    EXPECT_TRUE(result.message.contains("scan-broken.jpg")) << result.message.toStdString();
    EXPECT_TRUE(result.message.contains("damaged")) << result.message.toStdString();
    EXPECT_FALSE(QFileInfo::exists(gif.outputPath()));
    EXPECT_EQ(QDir(out).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), QStringList{"good.gif"});
}

}  // namespace

}  // namespace gif_damaged_photo_test
