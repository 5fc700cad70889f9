// The joiner's preview and its rows' thumbnails show a clip as a player shows it: square
// pixels, turned by the display rotation.
#include <gtest/gtest.h>

#include <QPixmap>

#include "engine/player/player_view.h"
#include "tests/support/preview_shape.h"
#include "tests/support/user_input.h"
#include "tests/tools_joiner/joiner_window_helpers.h"

namespace kestrel::test {
namespace {

class JoinerPreviewShape : public ::testing::TestWithParam<ShapeSource> {};

// One reference image, the source's first frame as a player shows it, is held against both the
// preview and the row's thumbnail.
TEST_P(JoinerPreviewShape, PreviewAndThumbnailShowWhatAPlayerShows) {
    JoinerWindowHarness harness;
    const std::string source = makeShapeSource(harness.dir().path(), GetParam());
    const QImage shown = shownFirstFrame(source);
    ASSERT_FALSE(shown.isNull());
    harness.addThroughPanel({QString::fromStdString(source)});
    ASSERT_EQ(harness.window().fileList().size(), 1);
    harness.selectRow(0);
    // Only the picture's rectangle is grabbed, so the empty area round it does not count. A null
    // image means that there is no view or no picture yet.
    auto drawn = [&]() -> QImage {
        auto* view = harness.window().findChild<player::PlayerView*>();
        if (!view || view->pictureRect().isEmpty()) return {};
        return view->grab(view->pictureRect()).toImage();
    };
    // The picture arrives some time after the row is selected, so the grab is repeated for up to
    // 20 s.
    ASSERT_TRUE(waitUntil([&] { return !drawn().isNull(); }, 20000));
    EXPECT_TRUE(drawnAsAPlayerShows(drawn(), shown, GetParam().disc));
    EXPECT_TRUE(drawnAsAPlayerShows(harness.window().fileList().first()->thumbImage, shown, GetParam().disc));
}

// Each source's own name ends the test's name, so a failure tells which shape broke.
INSTANTIATE_TEST_SUITE_P(Sources, JoinerPreviewShape, ::testing::Values(kAnamorphicDisc, kTurnedRight, kTurnedLeft),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace kestrel::test
