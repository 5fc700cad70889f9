/*
 * Checks the pictures made for media files: the first frame of a video, the cover attached to a
 * sound file, and the cached thumbnails that the shared file manager makes through installed
 * grabbers. The frame and artwork functions are called directly first, with a null image as their
 * answer when there is nothing to show. The manager is then asked for the same kinds of picture
 * and answers with the path of an image file, or an empty string. Its grabbers are shared by the
 * whole process, so the tests that install them clear them at the end.
 */
#include <gtest/gtest.h>

#include <QFileInfo>
#include <QImage>

#include "services/folders.h"
#include "session/media/media_thumbnails.h"
#include "tests/support/media_fixtures.h"
#include "tests/support/preview_shape.h"
#include "tests/support/temp_dir.h"

using namespace kestrel::test;

TEST(MediaThumbnails, FirstFrameIsUprightScaledAndRealOrNull) {
    TempDir dir;
    FixtureSpec red;
    red.width = 400;
    red.height = 200;
    red.duration_s = 1;
    red.video_source = "color=c=red";
    red.rotation_deg = 90;
    const std::string rotated = dir.file("red.mp4");
    makeMedia(rotated, red);

    // Stored 400x200 and turned a quarter, the frame is shown 200x400; fitting the long side to
    // 100 halves the short side's 100 to 50.
    const QImage image = kestrel::session::firstVideoFrame(QString::fromStdString(rotated), 100);
    ASSERT_FALSE(image.isNull());
    EXPECT_EQ(image.size(), QSize(50, 100));  // shown upright, long side scaled to 100
    const QColor centre = image.pixelColor(25, 50);
    // The bounds are loose because lossy coding and colour conversion move pure red a little.
    EXPECT_GT(centre.red(), 200);
    EXPECT_LT(centre.green(), 60);
    EXPECT_LT(centre.blue(), 60);

    FixtureSpec audioOnly;
    // A width of 0 makes the fixture leave out the pictures, so the file holds sound only.
    audioOnly.width = 0;
    const std::string sound = dir.file("tone.m4a");
    makeMedia(sound, audioOnly);
    writeBytes(dir.file("junk.mp4"), std::string(4096, '\x5a'));
    for (const std::string& path : {sound, dir.file("junk.mp4"), dir.file("missing.mp4")})
        EXPECT_TRUE(kestrel::session::firstVideoFrame(QString::fromStdString(path)).isNull()) << path;
}

TEST(MediaThumbnails, InstalledGrabberMakesTheCachedVideoThumbnail) {
    TempDir dir;
    const std::string clip = dir.file("clip.mp4");
    makeMedia(clip);
    auto& files = services::FileManager::sharedManager();
    // Another test in the same process may have left a grabber installed; clearing it makes the
    // empty answer below depend on this test alone.
    files.setVideoFrameGrabber(nullptr);
    EXPECT_TRUE(files.readThumbFromLocal(QString::fromStdString(clip), 2).isEmpty());
    kestrel::session::installMediaThumbnails();
    // The same clip is asked for again, so the earlier empty answer must not have been remembered
    // as final.
    const QString thumb = files.readThumbFromLocal(QString::fromStdString(clip), 2);
    ASSERT_FALSE(thumb.isEmpty());
    EXPECT_TRUE(QFileInfo::exists(thumb));
    // An existing file is not proof enough: it must also load as an image.
    EXPECT_FALSE(QImage(thumb).isNull());
    files.setVideoFrameGrabber(nullptr);
}

// Audio files that carry a cover picture get it as their thumbnail; files without one get none.
TEST(MediaThumbnails, AudioArtworkIsTheAttachedCoverPicture) {
    TempDir dir;
    const std::string cover = dir.file("cover.jpg");
    makePicture(cover, 200, 160, "color=c=red");
    struct Case {
        const char* name;
        // Pasted into the command after -c:a, so it may carry further options, as the MP3 row does
        // for its tag version.
        const char* codec;
    } cases[] = {{"song.mp3", "libmp3lame -id3v2_version 3"}, {"song.m4a", "aac"}};
    auto& files = services::FileManager::sharedManager();
    kestrel::session::installMediaThumbnails();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string song = dir.file(c.name);
        std::string out;
        // The cover is copied, not coded again, and so keeps its 200x160. The attached_pic
        // disposition marks it as a cover rather than an ordinary video track. The command's
        // output is kept to explain a failed run.
        ASSERT_EQ(runCommand("ffmpeg -hide_banner -loglevel error -nostdin -y -f lavfi -i sine=d=2 -i '" + cover +
                                 "' -map 0:a -map 1:v -c:a " + c.codec + " -c:v copy -disposition:v:0 attached_pic '" +
                                 song + "'",
                             &out),
                  0)
            << out;
        const QImage artwork = kestrel::session::audioArtwork(QString::fromStdString(song));
        // A null image has an empty size, so this also guards the pixel read below.
        ASSERT_EQ(artwork.size(), QSize(200, 160));
        const QColor centre = artwork.pixelColor(100, 80);
        EXPECT_GT(centre.red(), 200);
        EXPECT_LT(centre.green(), 60);

        // Sound files are asked for with 1, where the video test passes 2. The cover comes through
        // the cache at its full size.
        const QString thumb = files.readThumbFromLocal(QString::fromStdString(song), 1);
        ASSERT_FALSE(thumb.isEmpty());
        EXPECT_EQ(QImage(thumb).size(), QSize(200, 160));
    }

    FixtureSpec plain;
    plain.width = 0;
    const std::string bare = dir.file("bare.m4a");
    makeMedia(bare, plain);
    EXPECT_TRUE(kestrel::session::audioArtwork(QString::fromStdString(bare)).isNull());
    EXPECT_TRUE(files.readThumbFromLocal(QString::fromStdString(bare), 1).isEmpty());
    EXPECT_TRUE(kestrel::session::audioArtwork(QString::fromStdString(dir.file("missing.mp3"))).isNull());
    // Both grabbers stay in the shared manager after this test ends, so both are cleared for the
    // tests that follow.
    files.setVideoFrameGrabber(nullptr);
    files.setAudioArtworkGrabber(nullptr);
}

// The first frame of a clip stored with other than square pixels, or stored turned, is the
// picture a player shows: a disc stays round, a tagged clip comes upright.
class MediaThumbnailShape : public ::testing::TestWithParam<ShapeSource> {};

TEST_P(MediaThumbnailShape, FirstFrameIsWhatAPlayerShows) {
    TempDir dir;
    const std::string path = makeShapeSource(dir.path(), GetParam());
    const QImage shown = shownFirstFrame(path);
    // The reference must exist before the comparison, or a failure to make it would look like a
    // wrong thumbnail.
    ASSERT_FALSE(shown.isNull());
    const QImage thumbnail = kestrel::session::firstVideoFrame(QString::fromStdString(path), 300);
    EXPECT_TRUE(drawnAsAPlayerShows(thumbnail, shown, GetParam().disc));
}

// The source's own name becomes the test's suffix, so names must be unique and hold only letters,
// digits and underscores, as GoogleTest requires.
INSTANTIATE_TEST_SUITE_P(Sources, MediaThumbnailShape, ::testing::Values(kAnamorphicDisc, kTurnedRight, kTurnedLeft),
                         [](const auto& info) { return std::string(info.param.name); });
