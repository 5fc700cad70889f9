// The photo mode's position slider: its track spans the whole bar at any width, and a press at
// a point of the bar moves the knob there.
#include "tests/support/media_fixtures.h"
#include "tests/support/temp_dir.h"
#include "tests/support/user_input.h"
#include "tools/gif/gif_view_controller.h"
#include "widgets/dialogs/open_panel.h"
#include "widgets/volume_progress_slider.h"
#include "widgets/zor_button.h"

#include <QTest>
#include <gtest/gtest.h>

namespace gif_photo_slider_test {

namespace {

namespace kt = kestrel::test;

TEST(GifPhotoSlider, ItsTrackSpansTheBarAndAPressMovesTheKnobThere) {
    kt::TempDir dir;
    const std::string clip = dir.file("any.mp4");
    kt::FixtureSpec spec;
    spec.duration_s = 0.4;
    spec.width = 64;
    spec.height = 48;
    spec.audio_streams = 0;
    kt::makeMedia(clip, spec);
    QStringList photos;
    for (int i = 0; i < 4; ++i) {
        const std::string path = dir.file("photo" + std::to_string(i) + ".png");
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

    auto* slider = view->gifPlayerSlider;
    ASSERT_TRUE(slider->isVisible());
    for (const QSize size : {QSize(1200, 700), QSize(1500, 800)}) {
        view->resize(size);
        QTest::qWait(20);
        const QWidget* track = slider->progressBackView();
        EXPECT_EQ(track->x(), 0);
        EXPECT_EQ(track->width(), slider->width()) << "the track spans " << track->width() << " of a bar " << slider->width()
                                                   << " wide, window " << size.width();
        // A press at three quarters of the bar, where a person sees three quarters.
        kt::clickAt(slider, QPoint(slider->width() * 3 / 4, slider->height() / 2));
        EXPECT_NEAR(slider->progress(), 0.75, 0.03);
    }
}

}  // namespace

}  // namespace gif_photo_slider_test
