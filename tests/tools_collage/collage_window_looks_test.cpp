// What the collage window and its sub-windows show, through their controls: a failed export
// names the file and why; Stop only once play started; the title carries the version; the zoom
// button's picture and the window's place around full screen; a translucent border colour; the
// sub-windows centred on the screen; the chosen filter readable with its cover's own colours;
// the music trim window's position after a typed start; the played part of the position slider.
#include "export/ui/export_window_controller.h"
#include "services/help_class.h"
#include "services/language.h"
#include "session/preview/collage_preview.h"
#include "tests/tools_collage/collage_test_helpers.h"
#include "tools/collage/collage_filter_window.h"
#include "tools/collage/collage_music_window.h"
#include "tools/collage/collage_trim_window.h"
#include "tools/collage/stretching_slider.h"
#include "tools/collage/trim_player.h"
#include "tools/shared/time_field_group.h"

#include <QApplication>
#include <QColorDialog>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFontInfo>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

using namespace kestrel::test;
using namespace kestrel::tools::collage;
using services::localized;

namespace {

QImage iconPicture(const QPushButton* button) { return button->icon().pixmap(button->iconSize()).toImage(); }

// The window lies wholly on its screen's free area, centred on it.
void expectCentredOnScreen(QWidget* window, const char* what) {
    ASSERT_TRUE(waitUntil([&] { return window->isVisible(); }, 5000)) << what;
    const QRect free = window->screen()->availableGeometry();
    const QRect frame = window->frameGeometry();
    EXPECT_TRUE(free.contains(frame)) << what << " lies off the screen";
    EXPECT_LE(std::abs(frame.center().x() - free.center().x()), 2) << what;
    if (frame.height() < free.height()) {
        EXPECT_LE(std::abs(frame.center().y() - free.center().y()), 2) << what;
    }
}

// Any pixel of a part of a picture is light (a readable name on the dark list).
bool holdsLightPixels(const QImage& picture, const QRect& part) {
    for (int y = part.top(); y <= part.bottom(); ++y)
        for (int x = part.left(); x <= part.right(); ++x)
            if (picture.valid(x, y) && qGray(picture.pixel(x, y)) > 170) return true;
    return false;
}

}  // namespace

// A cell whose file vanished before the export: the alert names that file and says it is gone.
TEST(CollageFailure, AVanishedSourceIsNamedWithItsReason) {
    TempDir media, out;
    CollageHarness h;
    const std::string clip = colourClip(media, "vanishing clip", "red", 0.4);
    h.fillCell(0, clip);
    ASSERT_TRUE(h.w().exportBtn->isEnabled());
    ASSERT_TRUE(QFile::remove(QString::fromStdString(clip)));
    EXPECT_TRUE(h.exportTo(out.path()).empty());
    ASSERT_EQ(h.alerts.size(), 1) << h.alerts.join(", ").toStdString();
    const QString alert = h.alerts.first();
    EXPECT_TRUE(alert.contains(QStringLiteral("vanishing clip.mp4"))) << alert.toStdString();
    EXPECT_TRUE(alert.contains(localized(QStringLiteral("FailureSourceMissing")))) << alert.toStdString();
    EXPECT_FALSE(alert.contains(QStringLiteral("error:"))) << alert.toStdString();
    EXPECT_TRUE(QDir(QString::fromStdString(out.path())).entryList(QDir::Files).isEmpty());
}

// Stop is disabled until play starts, and again once pressed; the title reads the product, the
// tool and the version; the zoom button shows another picture in full screen, and leaving full
// screen puts the window back where it was.
TEST(CollageTransport, StopTitleZoomAndThePlaceAfterFullScreen) {
    TempDir media;
    CollageHarness h;
    h.fillCell(0, colourClip(media, "red", "red", 3.0));
    EXPECT_FALSE(h.w().stopBtn->isEnabled()) << "nothing plays yet";
    click(h.w().playBtn);
    ASSERT_TRUE(waitUntil([&] { return h.w().preview()->playing(); }, 10000));
    EXPECT_TRUE(h.w().stopBtn->isEnabled());
    click(h.w().playBtn);  // paused: Stop still rewinds
    EXPECT_TRUE(h.w().stopBtn->isEnabled());
    click(h.w().stopBtn);
    EXPECT_FALSE(h.w().stopBtn->isEnabled());

    const QString title = h.w().titleLabel->text();
    EXPECT_TRUE(title.contains(localized(QStringLiteral("VelmoraLabelTitle")))) << title.toStdString();
    EXPECT_TRUE(title.contains(localized(QStringLiteral("Collage_Title")))) << title.toStdString();
    EXPECT_TRUE(title.contains(services::Language::getCurrentVersion())) << title.toStdString();
    EXPECT_TRUE(h.w().titleLabel->isVisible());

    h.w().move(277, 199);
    ASSERT_TRUE(waitUntil([&] { return h.w().pos() == QPoint(277, 199); }, 5000));
    const QRect before = h.w().geometry();
    const QImage zoomIn = iconPicture(h.w().zoomBtn);
    ASSERT_FALSE(zoomIn.isNull());
    click(h.w().zoomBtn);
    ASSERT_TRUE(waitUntil([&] { return h.w().isFullScreen(); }, 5000));
    EXPECT_NE(iconPicture(h.w().zoomBtn), zoomIn) << "the zoom button keeps its picture in full screen";
    click(h.w().zoomBtn);
    ASSERT_TRUE(waitUntil([&] { return !h.w().isFullScreen() && h.w().geometry() == before; }, 5000))
        << "back at " << h.w().geometry().x() << "," << h.w().geometry().y();
    EXPECT_EQ(iconPicture(h.w().zoomBtn), zoomIn);
}

// The colour chooser the swatch opens offers the opacity; a half-transparent colour reaches
// the border picture as it was chosen, on the frame's edge and between cells alike.
TEST(CollageBorderColour, TheChooserOffersOpacity) {
    TempDir media;
    CollageHarness h;
    h.fillCell(0, colourClip(media, "red", "red", 0.4));
    bool offered = false;
    // The chooser runs its own loop: answered from there once it is up.
    QTimer answer;
    answer.setInterval(20);
    QObject::connect(&answer, &QTimer::timeout, [&] {
        auto* dialog = qobject_cast<QColorDialog*>(QApplication::activeModalWidget());
        if (!dialog || !dialog->isVisible()) return;
        answer.stop();
        offered = dialog->testOption(QColorDialog::ShowAlphaChannel);
        dialog->setCurrentColor(QColor(255, 0, 0, 128));
        dialog->accept();
    });
    answer.start();
    click(h.w().borderColorBtn);
    EXPECT_TRUE(offered) << "the chooser offers no opacity";
    EXPECT_EQ(h.w().borderColor(), QColor(255, 0, 0, 128));
    const QImage picture(h.w().borderPath());
    ASSERT_FALSE(picture.isNull());
    const QColor edge = picture.pixelColor(1, picture.height() / 2);
    const QColor between = picture.pixelColor(picture.width() / 2, picture.height() / 2);
    EXPECT_NEAR(edge.alpha(), 128, 2);
    EXPECT_NEAR(between.alpha(), 128, 2) << "a line drawn by two cells is darker";
    EXPECT_EQ(edge.red(), 255);
}

// The cell trim, music trim and filter windows open centred on the screen, within it.
TEST(CollageSubWindows, OpenCentredOnTheScreen) {
    TempDir media;
    CollageHarness h;
    h.fillCell(0, colourClip(media, "red", "red", 2.0));
    h.w().move(0, 0);

    click(h.w().trimBtn);
    auto* trim = qobject_cast<CollageTrimWindow*>(h.w().openSubWindow());
    ASSERT_NE(trim, nullptr);
    expectCentredOnScreen(trim, "the trim window");
    ASSERT_TRUE(closeWindow(trim));
    ASSERT_TRUE(waitUntil([&] { return h.w().openSubWindow() == nullptr; }, 5000));

    h.panelAnswers << QString::fromStdString(toneFile(media, "tone", 3.0));
    h.choose(h.w().musicBox, h.w().musicBox->count() - 1);
    click(h.w().cutMusicBtn);
    auto* music = qobject_cast<CollageMusicWindow*>(h.w().openSubWindow());
    ASSERT_NE(music, nullptr);
    expectCentredOnScreen(music, "the music window");
    ASSERT_TRUE(closeWindow(music));
    ASSERT_TRUE(waitUntil([&] { return h.w().openSubWindow() == nullptr; }, 5000));

    h.choose(h.w().filterBox, h.w().filterBox->count() - 1);
    auto* filters = qobject_cast<CollageFilterWindow*>(h.w().openSubWindow());
    ASSERT_NE(filters, nullptr);
    expectCentredOnScreen(filters, "the filter window");

    // The chosen filter: its name is drawn light on the dark selection, its cover as it is.
    int row = -1;
    for (int i = 0; i < filters->entries().size(); ++i)
        if (filters->entries()[i].builtIn && !filters->entries()[i].coverPath.isEmpty()) row = i;
    ASSERT_GE(row, 0);
    QListWidgetItem* item = filters->list->item(row);
    filters->list->scrollToItem(item);
    clickAt(filters->list->viewport(), filters->list->visualItemRect(item).center());
    ASSERT_TRUE(item->isSelected());
    const QSize size = filters->list->iconSize();
    EXPECT_EQ(item->icon().pixmap(size, QIcon::Selected).toImage(), item->icon().pixmap(size, QIcon::Normal).toImage())
        << "the chosen cover is tinted";
    const QImage shown = filters->list->viewport()->grab().toImage();
    const QRect cellRect = filters->list->visualItemRect(item);
    // The name lies under the cover.
    const QRect nameArea(cellRect.left() + 4, cellRect.top() + size.height() + 8, cellRect.width() - 8,
                         cellRect.height() - size.height() - 12);
    EXPECT_TRUE(holdsLightPixels(shown.scaled(filters->list->viewport()->size()), nameArea))
        << "the chosen filter's name cannot be read";
    ASSERT_TRUE(closeWindow(filters));
}

// After a start is typed, the music trim window's position label says where the play head went.
TEST(CollageMusicWindowPosition, FollowsATypedStart) {
    TempDir media;
    CollageHarness h;
    h.fillCell(0, colourClip(media, "red", "red", 1.0));
    h.panelAnswers << QString::fromStdString(toneFile(media, "tone", 4.0));
    h.choose(h.w().musicBox, h.w().musicBox->count() - 1);
    click(h.w().cutMusicBtn);
    auto* window = qobject_cast<CollageMusicWindow*>(h.w().openSubWindow());
    ASSERT_NE(window, nullptr);
    typeInto(window->startFields->fields[2], QStringLiteral("02"), Commit::Tab);
    ASSERT_EQ(window->startUs(), 2'000'000);
    EXPECT_NEAR(window->player()->positionUs(), 2'000'000, 50'000);
    EXPECT_EQ(window->startTimeLabel->text(), services::HelpClass::returnTimeToStr(2.0));
    ASSERT_TRUE(closeWindow(window));
}

// The position slider draws the played part in another colour than the part still to come.
TEST(CollagePositionSlider, ShowsThePlayedPart) {
    TempDir media;
    CollageHarness h;
    h.fillCell(0, colourClip(media, "red", "red", 4.0));
    // Half way, by a press on the slider's track.
    auto* slider = h.w().positionSlider;
    clickAt(slider, QPoint(slider->width() / 2, slider->height() / 2));
    ASSERT_TRUE(waitUntil([&] { return slider->progress() > 0.3f; }, 5000));
    const QImage picture = slider->grab().toImage().scaled(slider->size());
    const int y = slider->height() / 2;
    const QColor played = picture.pixelColor(slider->width() / 8, y);
    const QColor coming = picture.pixelColor(slider->width() * 7 / 8, y);
    EXPECT_GT(std::abs(played.green() - coming.green()) + std::abs(played.red() - coming.red()), 60)
        << "played " << played.name().toStdString() << " and to come " << coming.name().toStdString();
}

namespace collage_export_dialog_look {

// The export dialog opened from the collage draws its captions as it does from any other tool:
// the collage window's own look (its label style) does not reach into the dialog.
TEST(CollageLooks, TheExportDialogsCaptionsAreDrawnAsFromOtherTools) {
    TempDir media;
    CollageHarness h;
    h.fillCell(0, colourClip(media, "red", "red", 1.0));
    exportkit::ExportWindowController reference;
    reference.loadWindow();
    reference.show();
    reference.ensurePolished();
    bool seen = false;
    QTimer::singleShot(0, [&] {
        exportkit::ExportWindowController* dialog = h.w().exportDialog();
        if (!dialog) return;
        seen = true;
        for (auto [mine, theirs] : {std::pair{dialog->outputTitleLabel, reference.outputTitleLabel},
                                    std::pair{dialog->windowTitlelabel, reference.windowTitlelabel}}) {
            mine->ensurePolished();
            theirs->ensurePolished();
            EXPECT_EQ(QFontInfo(mine->font()).pixelSize(), QFontInfo(theirs->font()).pixelSize()) << mine->text().toStdString();
            EXPECT_EQ(mine->fontMetrics().horizontalAdvance(mine->text()), theirs->fontMetrics().horizontalAdvance(theirs->text()))
                << mine->text().toStdString();
            EXPECT_EQ(mine->palette().color(QPalette::WindowText), theirs->palette().color(QPalette::WindowText))
                << mine->text().toStdString();
        }
        dialog->closeWindowAction();
    });
    QTest::mouseClick(h.w().exportBtn, Qt::LeftButton, {}, h.w().exportBtn->rect().center());
    EXPECT_TRUE(seen) << "the Export button opened no dialog";
    reference.close();
}

}  // namespace collage_export_dialog_look
