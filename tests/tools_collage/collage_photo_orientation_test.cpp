// A phone photo stored on its side with an EXIF orientation fills its collage cell upright:
// red above blue, as a viewer shows it, not red beside blue as it is stored.
#include "tests/support/ffprobe.h"
#include "tests/support/media_fixtures.h"
#include "tests/tools_collage/collage_test_helpers.h"

#include <QPushButton>
#include <gtest/gtest.h>

using namespace kestrel::test;

namespace {

class CollagePhotoOrientation : public ::testing::TestWithParam<int> {};

TEST_P(CollagePhotoOrientation, FillsItsCellUpright) {
    const int orientation = GetParam();
    TempDir media, out;
    // Upright: red over blue. Stored turned the other way, so that the tag turns it back.
    const std::string photo = media.file("photo.jpg");
    std::string log;
    const std::string turn = orientation == 6 ? "transpose=cclock" : "transpose=clock";
    ASSERT_EQ(runCommand("ffmpeg -v error -y -f lavfi -i color=c=red:s=300x200 -f lavfi -i color=c=blue:s=300x200 "
                         "-filter_complex \"[0][1]vstack," + turn + "\" -frames:v 1 -q:v 2 " + photo, &log), 0) << log;
    tagJpegOrientation(photo, orientation);
    CollageHarness h;
    h.fillCell(0, photo);
    h.fillCell(1, colourPicture(media, "lime", "lime"));
    ASSERT_TRUE(h.alerts.isEmpty()) << h.alerts.join(", ").toStdString();
    ASSERT_TRUE(h.w().exportBtn->isEnabled());
    const std::string written = h.exportTo(out.path());
    ASSERT_FALSE(written.empty()) << h.alerts.join(", ").toStdString();
    const std::vector<unsigned char> frame = decodeFrameRGB(written, 0.5, 1920, 1080);
    ASSERT_FALSE(frame.empty());
    const Mean top = meanAt(frame, 1920, 480, 300), bottom = meanAt(frame, 1920, 480, 780);
    EXPECT_GT(top.r, 200);
    EXPECT_LT(top.b, 60);
    EXPECT_LT(bottom.r, 60);
    EXPECT_GT(bottom.b, 200);
}

INSTANTIATE_TEST_SUITE_P(Tags, CollagePhotoOrientation, ::testing::Values(6, 8),
                         [](const auto& info) { return "orientation" + std::to_string(info.param); });

}  // namespace
