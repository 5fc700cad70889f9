// A photo whose scan header is damaged (its length no longer fits the components it names):
// FFmpeg's lenient JPEG decoder makes a flat green picture of it, which is not the photo. Every
// export of the editing engine that shows it (a picture layer in a video, a photo written as a
// picture, a GIF of photos, a retouched photo) fails and names the file, writing nothing; intact
// photos (EXIF-turned JPEG, PNG with transparency) still export as they are shown.
#include "tests/editing/editing_test_helpers.h"
#include "tests/support/media_fixtures.h"
#include "tests/support/media_matrix.h"
#include "tests/support/media_oracle.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace damaged_photo_test {

using namespace kestrel::test;

namespace {

struct Export {
    const char* name;
    const char* extension;  // of the output: the engine writes a video, a picture or a GIF
    bool retouched;         // face beauty on the photo
};

class DamagedPhoto : public ::testing::TestWithParam<Export> {};

// One photo filling a frame (320x240 unless asked) for a second; the engine's result code, and
// the file it names as unreadable.
int32_t exportPhoto(const std::string& photo, const std::string& out, bool retouched, std::string* unreadable,
                    int width = 320, int height = 240) {
    SingleMediaExport how;
    how.width = width;
    how.height = height;
    how.fps = 10;
    if (std::filesystem::path(out).extension() == ".gif") how.codec = "GIF";
    if (retouched) {
        how.beauty_blur = 60;
        how.beauty_bright = 40;
    }
    return exportSingleMedia(photo, out, how, unreadable);
}

TEST_P(DamagedPhoto, FailsNamingTheFileAndWritesNothing) {
    const Export& e = GetParam();
    TempDir dir;
    const std::string intact = dir.file("intact.jpg");
    makePicture(intact, 320, 240);
    const std::string damaged = dir.file("damaged.jpg");
    makeScanDamagedJpeg(intact, damaged);
    // The oracle's word that the fixture is damaged as the photo found was.
    const DecodeCheck check = checkDecode(damaged);
    ASSERT_FALSE(check.clean()) << "the damaged photo decodes cleanly";

    std::string named;
    const std::string good = dir.file(std::string("good.") + e.extension);
    ASSERT_EQ(exportPhoto(intact, good, e.retouched, &named), 1);
    EXPECT_TRUE(named.empty());
    EXPECT_TRUE(decodesCleanly(good));
    CompareOptions close;
    close.min_psnr_db = e.retouched ? 20 : 25;  // a GIF's palette and a retouch change it a little
    close.min_ssim = e.retouched ? 0.7 : 0.8;
    EXPECT_TRUE(framesMatch(framesOf(good, 0, 1), framesOf(intact, 0, 1), close));

    const std::string out = dir.file(std::string("out.") + e.extension);
    EXPECT_LT(exportPhoto(damaged, out, e.retouched, &named), 1) << "a photo of no picture was reported as written";
    EXPECT_EQ(named, damaged);
    EXPECT_FALSE(std::filesystem::exists(out));
    for (const auto& entry : std::filesystem::directory_iterator(dir.path()))
        EXPECT_NE(entry.path().filename().string().rfind(".kestrel-", 0), 0u) << entry.path();
}

INSTANTIATE_TEST_SUITE_P(Exports, DamagedPhoto,
                         ::testing::Values(Export{"Video", "mp4", false}, Export{"Picture", "jpg", false},
                                           Export{"Gif", "gif", false}, Export{"Retouched", "mp4", true}),
                         [](const auto& info) { return std::string(info.param.name); });

// Intact photos that are more than a plain JPEG are not taken for damaged ones: a photo stored
// turned with an EXIF orientation is shown upright, one with transparency is shown whole.
TEST(DamagedPhotoIntact, TurnedAndTransparentPhotosStillExport) {
    TempDir dir;
    for (const char* row : {"jpeg_exif_6", "png_alpha"}) {
        SCOPED_TRACE(row);
        const MatrixRow& shown = matrixRow(row);
        const std::string photo = matrixFileIn(dir, row);
        const std::string out = dir.file(std::string(row) + "-out.mp4");
        std::string named;
        ASSERT_EQ(exportPhoto(photo, out, false, &named, shown.display_width, shown.display_height), 1);
        EXPECT_TRUE(named.empty());
        EXPECT_TRUE(decodesCleanly(out));
        if (std::string(row) == "jpeg_exif_6") { EXPECT_TRUE(keepsDisplayShape(framesOf(out, 0, 1), matrixReference(row))); }
    }
}

}  // namespace

}  // namespace damaged_photo_test
