// The reverse tool's preview shows a source as a player shows it: square pixels, turned by the
// display rotation.
#include <gtest/gtest.h>

#include <QPixmap>

#include "engine/player/player_view.h"
#include "tests/support/preview_shape.h"
#include "tests/support/temp_dir.h"
#include "tests/support/user_input.h"
#include "tools/reverse/reverse_view_controller.h"

namespace kestrel::test {
namespace {

// Each source is written to a temporary folder and its first frame taken as the reference; the
// reverse window then opens the same file, and the picture area grabbed from its player view is
// compared with that reference.
class ReversePreviewShape : public ::testing::TestWithParam<ShapeSource> {};

TEST_P(ReversePreviewShape, PreviewShowsWhatAPlayerShows) {
    TempDir dir;
    const std::string source = makeShapeSource(dir.path(), GetParam());
    const QImage shown = shownFirstFrame(source);
    ASSERT_FALSE(shown.isNull());
    tools::reverse::ReverseViewController view;
    view.setFilePath(QString::fromStdString(source));
    view.resize(1200, 700);
    view.show();
    activate(&view);
    // Gives a null image until the player view exists and has a non-empty picture area, so the
    // wait below can poll it while the source loads.
    auto drawn = [&]() -> QImage {
        auto* player_view = view.findChild<player::PlayerView*>();
        if (!player_view || player_view->pictureRect().isEmpty()) return {};
        return player_view->grab(player_view->pictureRect()).toImage();
    };
    ASSERT_TRUE(waitUntil([&] { return !drawn().isNull(); }, 20000));
    EXPECT_TRUE(drawnAsAPlayerShows(drawn(), shown, GetParam().disc));
}

// The name becomes part of the test's name, so it must be unique and hold only letters, digits or
// underscores.
INSTANTIATE_TEST_SUITE_P(Sources, ReversePreviewShape, ::testing::Values(kAnamorphicDisc, kTurnedLeft),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace kestrel::test
