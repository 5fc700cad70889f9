// The preview shows a source as a player shows it: its pixels scaled to square ones and the
// picture turned by the display rotation, in the picture it hands out and in what its view draws.
#include <gtest/gtest.h>

#include <QPixmap>
#include <vector>

#include "engine/player/player_view.h"
#include "tests/player/player_test_helpers.h"
#include "tests/support/preview_shape.h"
#include "tests/support/temp_dir.h"

namespace kestrel::test {
namespace {

class PlayerShape : public ::testing::TestWithParam<ShapeSource> {};

TEST_P(PlayerShape, PictureAndViewShowWhatAPlayerShows) {
    const ShapeSource& source = GetParam();
    TempDir dir;
    const std::string path = makeShapeSource(dir.path(), source);
    const QImage expected = shownFirstFrame(path);
    ASSERT_FALSE(expected.isNull());

    auto p = player::DIVuverIzizud::initWithString(path, QRectF(0, 0, 640, 360));
    ASSERT_NE(p, nullptr);
    ASSERT_EQ(QSize(p->frameWidth(), p->frameHeight()), expected.size());
    int32_t w = p->frameWidth(), h = p->frameHeight();
    std::vector<uint8_t> bgra(size_t(w) * size_t(h) * 4);
    ASSERT_EQ(p->Snapshot(&w, &h, bgra.data()), 1);
    const QImage shown(bgra.data(), w, h, w * 4, QImage::Format_ARGB32_Premultiplied);
    EXPECT_LT(meanDifference(shown, expected), 4.0);

    // What the view draws on the screen keeps that shape.
    auto* view = qobject_cast<player::PlayerView*>(p->view());
    ASSERT_NE(view, nullptr);
    view->resize(640, 360);
    EXPECT_TRUE(drawnAsAPlayerShows(view->grab(view->pictureRect()).toImage(), expected, source.disc));
}

INSTANTIATE_TEST_SUITE_P(Sources, PlayerShape, ::testing::Values(kAnamorphicDisc, kWideCif, kTurnedRight, kTurnedLeft),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace kestrel::test
