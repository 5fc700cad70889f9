// The video information panel's captions: drawn in the caption grey on the panel's own colour,
// and the same under the pointer and when pressed (they are captions, not buttons to press).
#include "tests/support/media_fixtures.h"
#include "tests/support/temp_dir.h"
#include "tests/support/user_input.h"
#include "tools/gif/gif_view_controller.h"

#include <QImage>
#include <QTest>
#include <gtest/gtest.h>

namespace gif_info_captions_test {

namespace {

namespace kt = kestrel::test;

// The lightest grey and the most common colour of the caption as the window draws it.
struct Drawn {
    int lightest = 0;
    QRgb commonest = 0;
};

Drawn drawnCaption(QWidget* window, QWidget* caption) {
    const QImage shown = window->grab().toImage();
    const QRect at(caption->mapTo(window, QPoint(0, 0)), caption->size());
    Drawn drawn;
    QHash<QRgb, int> counts;
    for (int y = at.top(); y <= at.bottom(); ++y)
        for (int x = at.left(); x <= at.right(); ++x) {
            const QRgb pixel = shown.pixel(x, y);
            drawn.lightest = std::max(drawn.lightest, qGray(pixel));
            ++counts[pixel & 0xFFFFFF];
        }
    int most = 0;
    for (auto it = counts.begin(); it != counts.end(); ++it)
        if (it.value() > most) most = it.value(), drawn.commonest = it.key();
    return drawn;
}

TEST(GifInfoCaptions, DrawnInTheCaptionGreyOnThePanelWhateverThePointerDoes) {
    kt::TempDir dir;
    const std::string clip = dir.file("info.mp4");
    kt::makeMedia(clip, kt::FixtureSpec{.duration_s = 0.5});
    auto view = std::make_unique<gif::GIFViewController>();
    view->setVideoPath(QString::fromStdString(clip));
    view->resize(1200, 700);
    view->show();
    kt::activate(view.get());
    QWidget* panel = view->findChild<QWidget*>(QStringLiteral("videoInfomationContentView"));
    ASSERT_NE(panel, nullptr);
    for (int tag : {10, 20}) {
        QWidget* caption = nullptr;
        for (QWidget* child : panel->findChildren<QWidget*>())
            if (child->property("tag").toInt() == tag) caption = child;
        ASSERT_NE(caption, nullptr) << "tag " << tag;
        const Drawn resting = drawnCaption(view.get(), caption);
        // The text's lightest pixels reach the caption grey (204); the grey of the values is darker.
        EXPECT_GE(resting.lightest, 196) << "tag " << tag;
        EXPECT_LE(resting.lightest, 212) << "tag " << tag;
        EXPECT_EQ(QColor(resting.commonest), QColor(32, 35, 43)) << "tag " << tag << ": not on the panel's colour";

        kt::moveTo(caption, caption->rect().center());
        QTest::qWait(20);
        const Drawn hovered = drawnCaption(view.get(), caption);
        EXPECT_EQ(hovered.commonest, resting.commonest) << "tag " << tag << " under the pointer";
        kt::pressAt(caption, caption->rect().center());
        const Drawn pressed = drawnCaption(view.get(), caption);
        EXPECT_EQ(pressed.commonest, resting.commonest) << "tag " << tag << " pressed";
        kt::releaseAt(caption, caption->rect().center());
        EXPECT_GT(caption->width(), 0);
    }
}

}  // namespace

}  // namespace gif_info_captions_test
