// Face beauty takes a source as a player shows it and writes pictures that keep the picture: a
// phone photo stored on its side with an EXIF orientation comes out upright, a PNG's
// transparency stays, an anamorphic clip comes out in square pixels with its circle round, and
// a JPEG keeps its size and about its quality. Each output is judged by ffmpeg against a
// reference made from the source.
#include "tests/support/media_fixtures.h"
#include "tests/support/media_oracle.h"
#include "tests/support/temp_dir.h"
#include "tools/beauty/beauty_window_controller.h"

#include <QFileInfo>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

using namespace kestrel::test;
using beauty::BeautyWindowController;

namespace {

void ffmpegOrThrow(const std::string& args) {
    std::string output;
    if (runCommand("ffmpeg -v error -y " + args, &output) != 0) throw std::runtime_error("ffmpeg " + args + ": " + output);
}

kestrel::session::JobResult exportThroughTheWindow(const std::string& source, const std::string& out) {
    BeautyWindowController w;
    w.setVideoPath(QString::fromStdString(source));
    w.show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(&w));
    EXPECT_TRUE(w.exportBtn->isEnabled());
    QSignalSpy ended(&w, &BeautyWindowController::exportEnded);
    w.startExport(QString::fromStdString(out));
    EXPECT_TRUE(ended.wait(120000));
    return ended.isEmpty() ? kestrel::session::JobResult{} : ended.first().first().value<kestrel::session::JobResult>();
}

// A phone photo stored turned, tagged with the turn that makes it upright: the written picture
// is the upright one, without needing the tag.
struct OrientationCase {
    int orientation;
    const char* stored_turn;  // what makes the stored pixels from the upright picture
    const char* output;
};

class BeautyPhotoOrientation : public ::testing::TestWithParam<OrientationCase> {};

TEST_P(BeautyPhotoOrientation, IsWrittenUpright) {
    const OrientationCase& c = GetParam();
    TempDir dir;
    const std::string upright = dir.file("upright.png"), photo = dir.file("photo.jpg");
    makePicture(upright, 240, 320);
    ffmpegOrThrow("-i " + upright + " -vf " + c.stored_turn + " -q:v 2 " + photo);
    tagJpegOrientation(photo, c.orientation);
    const std::string out = dir.file(c.output);
    auto result = exportThroughTheWindow(photo, out);
    ASSERT_TRUE(result.done()) << result.code;
    EXPECT_TRUE(decodesCleanly(out));
    EXPECT_TRUE(framesMatch(out, upright, CompareOptions{.min_psnr_db = 30, .min_ssim = 0.93}));
}

INSTANTIATE_TEST_SUITE_P(Tags, BeautyPhotoOrientation,
                         ::testing::Values(OrientationCase{6, "transpose=cclock", "out.png"},
                                           OrientationCase{8, "transpose=clock", "out.jpg"}),
                         [](const auto& info) { return "orientation" + std::to_string(info.param.orientation); });

// A PNG whose margins are transparent keeps them transparent and its picture where it was.
TEST(BeautyPicture, APngKeepsItsTransparency) {
    TempDir dir;
    const std::string photo = dir.file("cut-out.png");
    ffmpegOrThrow("-f lavfi -i testsrc2=s=200x150:d=1 -frames:v 1 -vf \"format=rgba,geq=r='r(X,Y)':g='g(X,Y)':b='b(X,Y)':"
                  "a='if(lt(hypot(X-100,Y-75),60),255,if(lt(X,100),0,128))'\" " + photo);
    const std::string out = dir.file("out.png");
    auto result = exportThroughTheWindow(photo, out);
    ASSERT_TRUE(result.done()) << result.code;
    EXPECT_TRUE(decodesCleanly(out));
    // What shows through: both laid over grey (the colour under a transparent pixel is nobody's).
    auto overGrey = [&](const std::string& name, const std::string& picture) {
        return makeReference(dir, name, {"-f", "lavfi", "-i", "color=c=gray:s=200x150", "-i", picture, "-filter_complex",
                                         "[0][1]overlay=format=auto", "-frames:v", "1"});
    };
    EXPECT_TRUE(framesMatch(overGrey("written-over-grey", out), overGrey("source-over-grey", photo),
                            CompareOptions{.min_psnr_db = 45, .min_ssim = 0.99}));
    const std::string source_alpha = makeReference(dir, "source-alpha", {"-i", photo, "-vf", "alphaextract"});
    const std::string written_alpha = makeReference(dir, "written-alpha", {"-i", out, "-vf", "alphaextract"});
    EXPECT_TRUE(framesMatch(written_alpha, source_alpha, CompareOptions{.min_psnr_db = 50, .min_ssim = 0.99}));
}

// A JPEG of odd size comes out at its own size and at about its own quality: re-written with
// nothing retouched it stays within rounding of the source and about as large.
TEST(BeautyPicture, AJpegKeepsItsSizeAndItsQuality) {
    TempDir dir;
    const std::string photo = dir.file("photo.jpg");
    // Fine detail in the light, so that the quality shows in the size, in colours a photo has
    // (a picture passes through RGB on its way); 4:2:0 cut to odd sides exactly.
    ffmpegOrThrow("-f lavfi -i testsrc2=s=334x202:d=1 -frames:v 1 -vf "
                  "\"hue=s=0.4,format=yuvj420p,crop=333:201:0:0:exact=1,noise=c0s=20:c0f=u\" -q:v 3 " + photo);
    const std::string out = dir.file("out.jpg");
    auto result = exportThroughTheWindow(photo, out);
    ASSERT_TRUE(result.done()) << result.code;
    EXPECT_TRUE(decodesCleanly(out));
    EXPECT_TRUE(framesMatch(out, photo, CompareOptions{.min_psnr_db = 39, .min_ssim = 0.98}));
    const double ratio = double(QFileInfo(QString::fromStdString(out)).size()) /
                         double(QFileInfo(QString::fromStdString(photo)).size());
    EXPECT_GT(ratio, 0.85) << "written at a lower quality than the source's";
    EXPECT_LT(ratio, 1.3) << "written at a higher quality than the source's";
}

// A 16:11 anamorphic clip with a circle that is round on display comes out in square pixels,
// the circle round: frame for frame the source scaled to its display shape.
TEST(BeautyClip, AnAnamorphicClipComesOutInItsDisplayShape) {
    TempDir dir;
    const std::string clip = dir.file("anamorphic.mp4");
    ffmpegOrThrow("-f lavfi -i color=c=black:s=256x144:r=25:d=1,format=gray -vf "
                  "\"geq=lum='if(lt(hypot(X-128\\,Y-72)\\,60)\\,235\\,16)',format=yuv420p,scale=176:144,setsar=16/11\" "
                  "-c:v libx264 -preset veryfast " + clip);
    const std::string out = dir.file("out.mp4");
    auto result = exportThroughTheWindow(clip, out);
    ASSERT_TRUE(result.done()) << result.code;
    const std::string shown = makeReference(dir, "shown", {"-i", clip, "-vf", "scale=256:144,setsar=1"});
    EXPECT_TRUE(decodesCleanly(out));
    EXPECT_TRUE(framesMatch(out, shown, CompareOptions{.min_psnr_db = 30, .min_ssim = 0.9}));
}

}  // namespace
