// The splitter's preview shows a source as a player shows it: square pixels, turned by the
// display rotation.
#include <gtest/gtest.h>

#include <QPixmap>

#include "engine/player/player_view.h"
#include "tests/support/preview_shape.h"
#include "tests/support/temp_dir.h"
#include "tests/support/user_input.h"
#include "tools/splitter/split_window_controller.h"

namespace kestrel::test {
namespace {

class SplitPreviewShape : public ::testing::TestWithParam<ShapeSource> {};

// The reference picture is decoded from the source and checked before the window opens, so a
// failure there is not taken for a fault of the preview.
TEST_P(SplitPreviewShape, PreviewShowsWhatAPlayerShows) {
    TempDir dir;
    const std::string source = makeShapeSource(dir.path(), GetParam());
    const QImage shown = shownFirstFrame(source);
    ASSERT_FALSE(shown.isNull());
    tools::splitter::SplitWindowController window;
    window.setFilePath(QString::fromStdString(source));
    window.show();
    activate(&window);
    ASSERT_NE(window.fileData(), nullptr);
    // Looks the view up anew on each call and gives a null image until it has a picture area, so
    // it can be polled while the window loads. Only that area is grabbed, without what surrounds
    // it.
    auto drawn = [&]() -> QImage {
        auto* view = window.findChild<player::PlayerView*>();
        if (!view || view->pictureRect().isEmpty()) return {};
        return view->grab(view->pictureRect()).toImage();
    };
    ASSERT_TRUE(waitUntil([&] { return !drawn().isNull(); }, 20000));
    EXPECT_TRUE(drawnAsAPlayerShows(drawn(), shown, GetParam().disc));
}

// GoogleTest needs these names unique and made of letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(Sources, SplitPreviewShape, ::testing::Values(kAnamorphicDisc, kTurnedRight),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace kestrel::test
