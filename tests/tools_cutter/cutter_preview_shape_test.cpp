// The cutters' previews and their list's thumbnails show a source as a player shows it: square
// pixels, turned by the display rotation.
#include <gtest/gtest.h>

#include <QPixmap>
#include <QTest>

#include "engine/player/player_view.h"
#include "tests/support/preview_shape.h"
#include "tests/support/temp_dir.h"
#include "tests/support/user_input.h"
#include "tests/tools_cutter/cut_test_helpers.h"
#include "tools/cutter/batch_cutter_window_controller.h"
#include "tools/cutter/cut_range_panel.h"
#include "tools/cutter/easy_cutter_windowcontroller.h"
#include "tools/shared/clip_list_cell.h"
#include "tools/shared/clip_list_view.h"
#include "tools/shared/output_folder_popup.h"
#include "widgets/dialogs/open_panel.h"
#include "widgets/zor_button.h"

using namespace kestrel::test;

namespace {

// What the preview's view draws of the picture (without its bars).
QImage drawnPreview(const kestrel::tools::cutter::CutRangePanel* panel) {
    auto* view = panel->playerArea()->findChild<kestrel::player::PlayerView*>();
    // An empty picture rectangle means there is nothing to grab yet. The null image lets callers
    // poll this function until the preview has drawn.
    if (!view || view->pictureRect().isEmpty()) return {};
    return view->grab(view->pictureRect()).toImage();
}

// Each test gets its own source file of the parameter's shape, and shown holds the reference
// picture that the window's drawing is compared with.
class CutterPreviewShape : public ::testing::TestWithParam<ShapeSource> {
protected:
    TempDir dir;
    std::string source;
    QImage shown;
    void SetUp() override {
        source = makeShapeSource(dir.path(), GetParam());
        shown = shownFirstFrame(source);
        // A fatal failure in SetUp makes gtest skip the test body, so the tests can use shown
        // without checking it.
        ASSERT_FALSE(shown.isNull());
    }
};

TEST_P(CutterPreviewShape, EasyCutterPreviewShowsWhatAPlayerShows) {
    kestrel::tools::cutter::EasyCutterWindowcontroller window;
    window.setFilePath(QString::fromStdString(source));
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    // The picture may arrive after the window is exposed, so the preview is polled for up to 20 s
    // and then grabbed afresh for the comparison.
    ASSERT_TRUE(cutter::waitFor([&] { return !drawnPreview(window.rangePanel()).isNull(); }, 20000));
    EXPECT_TRUE(drawnAsAPlayerShows(drawnPreview(window.rangePanel()), shown, GetParam().disc));
}

TEST_P(CutterPreviewShape, BatchCutterPreviewAndThumbnailShowWhatAPlayerShows) {
    const QString chosen = QString::fromStdString(source);
    // Stands in for the file dialog, which would otherwise wait for a person. The runner is
    // global, so it is reset right after the click that uses it; chosen is captured by value.
    kestrel::widgets::setOpenPanelRunner([chosen](const kestrel::widgets::OpenPanelRequest&) { return QStringList{chosen}; });
    kestrel::tools::cutter::BatchCutterWindowController window;
    window.show();
    click(window.addFileButton());
    kestrel::widgets::setOpenPanelRunner({});
    ASSERT_EQ(window.fileList().size(), 1);
    // Pressing the row, near its corner, selects the file whose picture the range panel is then
    // expected to show.
    clickAt(window.fileListTableView()->cell(0), QPoint(5, 5));
    ASSERT_TRUE(cutter::waitFor([&] { return !drawnPreview(window.rangePanel()).isNull(); }, 20000));
    EXPECT_TRUE(drawnAsAPlayerShows(drawnPreview(window.rangePanel()), shown, GetParam().disc));
    // The row's thumbnail is the same picture, small.
    EXPECT_TRUE(drawnAsAPlayerShows(window.fileList().first()->thumbImage, shown, GetParam().disc));
}

// One anamorphic source and two turned ones, so both the pixel shape and the rotation are covered,
// the latter in each direction.
INSTANTIATE_TEST_SUITE_P(Sources, CutterPreviewShape, ::testing::Values(kAnamorphicDisc, kTurnedRight, kTurnedLeft),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
