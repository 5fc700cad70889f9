// The editor on a screen lower than the window (1280 x 720), with the program's dark look: it
// opens whole on the screen, its format bar folded; unfolded it stays whole on the screen with its
// tabs, profiles and settings button usable, and it comes back to its folded height when the bar
// folds again. Folding and unfolding leave the range bar's knob with the picture and the time.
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
#include "engine/player/DIVuverIzizud.h"
#include "export/ui/output_format_bar.h"
#include "tests/support/media_fixtures.h"
#include "tests/support/temp_dir.h"
#include "tests/support/user_input.h"
#include "widgets/dialogs/dark_look.h"
#include "widgets/rd_cut_progress_view.h"
#include "widgets/rd_text_field.h"
#include "widgets/zor_button.h"

#include <QLabel>

namespace {

// The look the program runs with, installed once before the first window as the program does.
class DarkLookInstalled : public ::testing::Environment {
public:
    void SetUp() override { kestrel::widgets::applyDarkLook(); }
};
[[maybe_unused]] ::testing::Environment* const kDarkLook = ::testing::AddGlobalTestEnvironment(new DarkLookInstalled);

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

// Paused before a typed range, the format bar unfolded and folded again: the knob of the range
// bar stays where the picture and the time label are (it jumped to the range's start alone).
TEST(EditorOnASmallScreen, TheRangeBarKnobStaysWithThePictureWhenTheFormatBarFoldsAndUnfolds) {
    kestrel::test::TempDir dir;
    const std::string clip = dir.file("clip.mp4");
    kestrel::test::FixtureSpec spec;
    spec.duration_s = 4.0;
    spec.width = 160;
    spec.height = 120;
    kestrel::test::makeMedia(clip, spec);

    QPointer<EditVideoWindowController> editor = new EditVideoWindowController(1);
    editor->setFilePath(QString::fromStdString(clip));
    editor->showWindow(QStringLiteral("Editor"));
    auto& v = editor->views();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(v.window));
    QCoreApplication::processEvents();
    auto* player = editor->rdPlayer();
    ASSERT_NE(player, nullptr);
    const double duration = player->duration().seconds();
    ASSERT_NEAR(duration, 4.0, 0.1);
    exportkit::OutputFormatBar* formatBar = v.formatBar;
    ASSERT_TRUE(formatBar->folded());

    // The range 2.000 to 3.500, typed; then the play head put at about 1.3 s by a press on the bar.
    using kestrel::test::Commit;
    kestrel::test::typeInto(v.startSecondsField, QStringLiteral("02"), Commit::Tab);
    kestrel::test::typeInto(v.stopSecondsField, QStringLiteral("03"), Commit::Tab);
    kestrel::test::typeInto(v.stopMioSecondsField, QStringLiteral("500"), Commit::Tab);
    ASSERT_NEAR(editor->cutTimeRange_start(), 2'000'000, 1);
    ASSERT_NEAR(editor->cutTimeRange_stop(), 3'500'000, 1);
    auto* bar = v.cutProgressView;
    const QRect track = kestrel::test::drawnTrack(bar);
    kestrel::test::clickAt(bar, QPoint(track.left() + int(track.width() * 1.3 / duration), track.center().y()));
    const double at = player->currentTime().seconds();
    ASSERT_GT(at, 1.0);
    ASSERT_LT(at, 1.6);
    ASSERT_TRUE(kestrel::test::waitUntil([&] { return v.currentTimeLabel->text() != QStringLiteral("00:00:00.000"); }, 10000));
    const QString shownTime = v.currentTimeLabel->text();
    const auto knobSeconds = [&] { return kestrel::test::drawnValue(bar, kestrel::test::TrimPart::Tick) * duration; };
    const double tolerance = duration * 0.03;  // a few pixels of the bar
    ASSERT_NEAR(knobSeconds(), at, tolerance) << "before the bar moved";

    for (const char* step : {"unfolded", "folded again"}) {
        SCOPED_TRACE(step);
        const bool wasFolded = formatBar->folded();
        kestrel::test::click(formatBar->showFunctionBtn());
        QCoreApplication::processEvents();
        ASSERT_NE(formatBar->folded(), wasFolded);
        EXPECT_NEAR(player->currentTime().seconds(), at, 0.001) << "the picture moved";
        EXPECT_EQ(v.currentTimeLabel->text(), shownTime);
        EXPECT_NEAR(knobSeconds(), at, tolerance) << "the knob left the picture for the range's start at 2.0 s";
        EXPECT_FALSE(editor->isPlaying());
    }

    editor->closeAction();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(editor.isNull());
}

}  // namespace
