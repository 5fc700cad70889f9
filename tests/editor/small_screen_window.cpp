// The editor on a screen lower than the window (1280 x 720): it opens whole on the screen, its
// format bar folded; unfolded it stays whole on the screen with its tabs, profiles and settings
// button usable, and it comes back to its folded height when the bar folds again.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCoreApplication>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QScreen>
#include <QTest>

#include "editor/window/edit_video_window_controller.h"
#include "editor/window/editor_views.h"
#include "export/ui/output_format_bar.h"
#include "tests/support/media_fixtures.h"
#include "tests/support/temp_dir.h"
#include "tests/support/user_input.h"
#include "widgets/zor_button.h"

namespace {

TEST(EditorOnASmallScreen, OpensWholeOnTheScreenAndKeepsItsTitleThereWhenTheFormatBarUnfolds) {
    kestrel::test::TempDir dir;
    const std::string clip = dir.file("clip.mp4");
    kestrel::test::FixtureSpec spec;
    spec.duration_s = 1.0;
    kestrel::test::makeMedia(clip, spec);

    QPointer<EditVideoWindowController> editor = new EditVideoWindowController(4);
    editor->setFilePath(QString::fromStdString(clip));
    editor->showWindow(QStringLiteral("Editor"));
    QWidget* window = editor->views().window;
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
    QCoreApplication::processEvents();
    const QRect area = window->screen()->availableGeometry();
    ASSERT_EQ(area.height(), 720) << "the screen of this program";
    const auto whollyOnScreen = [&](const char* when) {
        const QRect frame = window->frameGeometry();
        EXPECT_TRUE(area.contains(frame)) << when << ": frame " << frame.x() << "," << frame.y() << " " << frame.width()
                                          << "x" << frame.height();
    };
    const auto titleOnScreen = [&](const char* when) {
        const QRect frame = window->frameGeometry();
        EXPECT_GE(frame.top(), area.top()) << when;
        EXPECT_GE(frame.left(), area.left()) << when;
    };
    exportkit::OutputFormatBar* bar = editor->views().formatBar;
    ASSERT_NE(bar, nullptr);
    EXPECT_TRUE(bar->folded());
    whollyOnScreen("opened");

    const int folded = window->height();
    EXPECT_LE(folded, area.height());
    kestrel::test::click(bar->showFunctionBtn());  // unfold: as tall as the screen holds
    QCoreApplication::processEvents();
    EXPECT_FALSE(bar->folded());
    EXPECT_GT(window->height(), folded);
    titleOnScreen("unfolded");
    whollyOnScreen("unfolded");

    // Unfolded, the tabs, the profile row and the chosen profile's settings button are on the
    // screen: an Audio profile can be chosen, and left again for a video one.
    const auto onScreen = [&](QWidget* control, const std::string& what) {
        const QRect global(control->mapToGlobal(QPoint(0, 0)), control->size());
        EXPECT_TRUE(area.contains(global)) << what << " at " << global.x() << "," << global.y() << " " << global.width() << "x"
                                           << global.height();
    };
    const auto chooseFirstProfileOf = [&](const QString& category) {
        const qsizetype at = bar->functionList().indexOf(category);
        ASSERT_GE(at, 0) << category.toStdString();
        QWidget* tab = bar->functionItems().at(size_t(at));
        onScreen(tab, "the " + category.toStdString() + " tab");
        kestrel::test::click(tab);
        QCoreApplication::processEvents();
        ASSERT_EQ(bar->functionItemTitle(), category);
        ASSERT_FALSE(bar->functionItemButtons().empty());
        kestrel::widgets::ZorButton* profile = bar->functionItemButtons().front();
        onScreen(bar->functionItemScrollview(), "the profile row of " + category.toStdString());
        kestrel::test::click(profile);
        QCoreApplication::processEvents();
        auto* settings = profile->findChild<QPushButton*>(QStringLiteral("settingsButton"));
        ASSERT_NE(settings, nullptr);
        EXPECT_TRUE(settings->isVisibleTo(window));
        onScreen(settings, "the settings button of " + category.toStdString());
    };
    chooseFirstProfileOf(exportkit::kAudioCategory);
    EXPECT_TRUE(bar->chosenIsAudio());
    QString videoCategory;
    for (const QString& category : bar->functionList())
        if (category != exportkit::kAudioCategory && category != exportkit::kCustomCategory && videoCategory.isEmpty()) videoCategory = category;
    chooseFirstProfileOf(videoCategory);
    EXPECT_FALSE(bar->chosenIsAudio());

    kestrel::test::click(bar->showFunctionBtn());  // folded again: the folded height, whole on screen
    QCoreApplication::processEvents();
    EXPECT_TRUE(bar->folded());
    EXPECT_TRUE(kestrel::test::waitUntil([&] { return window->height() == folded; }, 5000))
        << "folded again at " << window->height() << ", first folded at " << folded;
    whollyOnScreen("folded again");

    editor->closeAction();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(editor.isNull());
}

}  // namespace
