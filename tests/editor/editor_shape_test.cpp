// The editor shows a source as a player shows it (square pixels, turned by its display
// rotation), lays the crop overlay on that picture, and the crop dragged on the overlay is the
// rectangle of those pixels that the export cuts out, after the user's turn and mirror.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QImage>
#include <QPixmap>
#include <QPointer>
#include <QTest>
#include <vector>

#include "editor/window/edit_video_window_controller.h"
#include "editor/window/editor_views.h"
#include "engine/mediacore/media_core.h"
#include "engine/player/DIVuverIzizud.h"
#include "engine/player/player_view.h"
#include "session/edit/edit_bindings.h"
#include "tests/support/media_oracle.h"
#include "tests/support/preview_shape.h"
#include "tests/support/temp_dir.h"
#include "tests/support/user_input.h"
#include "widgets/zor_button.h"

using namespace kestrel::test;

namespace {

struct EditorShapeCase {
    ShapeSource source;
    bool turn_and_mirror;  // the user's right turn and left-right mirror on top
};

class EditorShapeFixture : public ::testing::TestWithParam<EditorShapeCase> {
protected:
    TempDir dir;
    std::string input;
    QImage shown;  // what a player shows of the first frame
    QPointer<EditVideoWindowController> editor;

    void SetUp() override {
        input = makeShapeSource(dir.path(), GetParam().source);
        shown = shownFirstFrame(input);
        ASSERT_FALSE(shown.isNull());
        editor = new EditVideoWindowController(EditVideoWindowController::kToolCrop);
        editor->setFilePath(QString::fromStdString(input));
        editor->setAlertPresenter([](const QString& m) { ADD_FAILURE() << "no alert expected: " << m.toStdString(); });
        editor->showWindow();
        if (GetParam().turn_and_mirror) {
            click(editor->views().right_ratioBtn);
            click(editor->views().horizontal_mirrorBtn);
        }
    }
    void TearDown() override {
        if (editor) editor->closeAction();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    // The picture the user sees before any crop: the shown picture with the user's turn and
    // mirror: turned first, then mirrored left and right as the user sees it.
    QImage seen() const {
        if (!GetParam().turn_and_mirror) return shown;
        return shown.transformed(QTransform().rotate(90)).mirrored(true, false);
    }
};

class EditorShape : public EditorShapeFixture {};
class EditorCropExport : public EditorShapeFixture {};

TEST_P(EditorShape, PreviewAndCropOverlayLieOnThePictureAPlayerShows) {
    const QImage expected = seen();
    auto* view = qobject_cast<kestrel::player::PlayerView*>(editor->rdPlayer()->view());
    ASSERT_NE(view, nullptr);
    EXPECT_TRUE(drawnAsAPlayerShows(view->grab(view->pictureRect()).toImage(), expected, GetParam().source.disc));
    // The crop counts in the pixels of that picture, and its overlay covers exactly the picture.
    EXPECT_EQ(editor->videoSize().toSize(), expected.size());
    auto* cliper = editor->views().cliper.data();
    ASSERT_NE(cliper, nullptr);
    const QRect overlay(cliper->mapTo(view, QPoint(0, 0)), cliper->size());
    EXPECT_LE((overlay.topLeft() - view->pictureRect().topLeft()).manhattanLength(), 2);
    EXPECT_LE((overlay.bottomRight() - view->pictureRect().bottomRight()).manhattanLength(), 2);
}

TEST_P(EditorCropExport, CropsThePixelsTheOverlayShows) {
    auto& v = editor->views();
    auto* cliper = v.cliper.data();
    ASSERT_NE(cliper, nullptr);
    // A box off the centre: two corners dragged in several moves each.
    const QSize o = cliper->size();
    drag(cliper, QPoint(2, 2), QPoint(int(o.width() * 0.15), int(o.height() * 0.25)), 4);
    drag(cliper, QPoint(o.width() - 3, o.height() - 3), QPoint(int(o.width() * 0.8), int(o.height() * 0.9)), 4);
    const kestrel::session::EditState state = editor->editState();
    const kestrel::model::RECT m = state.cropMargins;
    const QSize size = seen().size();
    const QRect box(m.left, m.top, size.width() - m.left - m.right, size.height() - m.top - m.bottom);
    ASSERT_GT(m.left, 0);
    ASSERT_GT(m.bottom, 0);
    ASSERT_LT(box.width(), size.width());

    // The preview inside the box is the picture's own pixels there.
    auto* player = editor->rdPlayer();
    player->seekTime(platform::MediaTime::zero());
    player->Refresh();
    int32_t w = player->frameWidth(), h = player->frameHeight();
    ASSERT_EQ(QSize(w, h), size);
    std::vector<uint8_t> frame(size_t(w) * h * 4);
    ASSERT_EQ(player->Snapshot(&w, &h, frame.data()), 1);
    const QImage preview(frame.data(), w, h, w * 4, QImage::Format_ARGB32_Premultiplied);
    EXPECT_LT(meanDifference(preview.copy(box), seen().copy(box)), 6.0);

    // The export configured from the same edit state, the way the editor's export does it.
    const std::string output = dir.file("out.mp4");
    void* job = apiMediaConvertCreate();
    ASSERT_NE(job, nullptr);
    EXPECT_GT(apiMediaConvertSetInputMedia(job, input.c_str()), 0);
    EXPECT_GT(apiMediaConvertSetOutputPath(job, output.c_str()), 0);
    EXPECT_TRUE(kestrel::session::configureConvert(job, state, *editor->fileData(), {}, std::nullopt).ok);
    EXPECT_GT(apiMediaConvertStart(job), 0);
    apiMediaConvertClose(job);

    std::string filters = "scale=iw*sar:ih,setsar=1";
    if (GetParam().turn_and_mirror) filters += ",transpose=clock,hflip";
    filters += ",crop=" + std::to_string(box.width()) + ":" + std::to_string(box.height()) + ":" +
               std::to_string(box.x()) + ":" + std::to_string(box.y());
    const std::string reference = makeReference(dir, "reference", {"-i", input, "-vf", filters});
    EXPECT_TRUE(decodesCleanly(output));
    CompareOptions floors;
    floors.min_psnr_db = 30;
    floors.min_ssim = 0.9;
    EXPECT_TRUE(framesMatch(output, reference, floors));
}

std::string caseName(const ::testing::TestParamInfo<EditorShapeCase>& info) {
    return std::string(info.param.source.name) + (info.param.turn_and_mirror ? "TurnedAndMirrored" : "");
}

const auto kCases = ::testing::Values(EditorShapeCase{kAnamorphicDisc, false}, EditorShapeCase{kAnamorphicDisc, true},
                                      EditorShapeCase{kTurnedRight, false}, EditorShapeCase{kTurnedLeft, true});
INSTANTIATE_TEST_SUITE_P(Sources, EditorShape, kCases, caseName);
INSTANTIATE_TEST_SUITE_P(Sources, EditorCropExport, kCases, caseName);

}  // namespace
