// The photo list scrolls with the app's thin scroller: a turn of the mouse wheel over a list
// longer than its view scrolls it and shows the scroller, which fades out once left alone.
#include "tests/support/media_fixtures.h"
#include "tests/support/temp_dir.h"
#include "tests/support/user_input.h"
#include "tools/gif/gif_photo_grid.h"
#include "tools/gif/gif_view_controller.h"
#include "widgets/dialogs/open_panel.h"
#include "widgets/jj_scroller.h"
#include "widgets/zor_button.h"

#include <QApplication>
#include <QScrollBar>
#include <QTest>
#include <QWheelEvent>
#include <gtest/gtest.h>

namespace {

namespace kt = kestrel::test;

TEST(GifPhotoGridScroller, AWheelTurnScrollsAndTheScrollerFadesOut) {
    kt::TempDir dir;
    const std::string clip = dir.file("any.mp4");
    kt::FixtureSpec spec;
    spec.duration_s = 0.4;
    spec.width = 64;
    spec.height = 48;
    spec.audio_streams = 0;
    kt::makeMedia(clip, spec);
    QStringList photos;
    for (int i = 0; i < 24; ++i) {
        const std::string path = dir.file("photo" + std::to_string(100 + i) + ".png");
        kt::makePicture(path, 48, 36);
        photos << QString::fromStdString(path);
    }
    auto view = std::make_unique<gif::GIFViewController>();
    view->setVideoPath(QString::fromStdString(clip));
    view->setTabState(1);
    view->resize(1200, 700);
    view->show();
    kt::activate(view.get());
    kestrel::widgets::setOpenPanelRunner([&](const kestrel::widgets::OpenPanelRequest&) { return photos; });
    kt::click(view->addPhotosBtn);
    ASSERT_TRUE(QTest::qWaitFor([&] { return view->photos().size() == photos.size(); }, 10000));
    kestrel::widgets::setOpenPanelRunner({});

    auto* grid = view->photoListView;
    auto* scroller = qobject_cast<kestrel::widgets::JJScroller*>(grid->verticalScrollBar());
    ASSERT_NE(scroller, nullptr) << "the list scrolls with a stock scroll bar";
    ASSERT_GT(scroller->maximum(), 0) << "the list fits its view: nothing to scroll";
    // A turn of the wheel over the list, where a person points.
    QWidget* viewport = grid->viewport();
    const QPointF at = viewport->rect().center();
    QWheelEvent wheel(at, viewport->mapToGlobal(at), QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(viewport, &wheel);
    EXPECT_GT(scroller->value(), 0);
    EXPECT_TRUE(QTest::qWaitFor([&] { return scroller->alphaValue() == 1.0; }, 2000)) << "the scroller did not show";
    EXPECT_TRUE(QTest::qWaitFor([&] { return scroller->alphaValue() == 0.0; }, 10000)) << "the scroller did not fade out";
}

}  // namespace
