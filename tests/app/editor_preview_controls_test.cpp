// The editor's preview controls as the program opens them (Advanced Cutter tile, dark look): the
// snapshot format menu speaks the language picked from the window's own menu after it opened,
// and a press on the play button while the preview plays pauses it where it is, also in Keep
// mode with a range set and right after the end of the file took it back to the range's start.
#include "tests/app/app_test_helpers.h"
#include "tests/support/media_fixtures.h"
#include "tests/support/temp_dir.h"
#include "tests/support/user_input.h"

#include "app/app_delegate.h"
#include "app/main_menu.h"
#include "editor/window/edit_video_window_controller.h"
#include "editor/window/editor_views.h"
#include "engine/player/DIVuverIzizud.h"
#include "platform/user_defaults.h"
#include "widgets/rd_text_field.h"
#include "widgets/window_menu_bar.h"
#include "widgets/zor_button.h"

#include <QFileInfo>
#include <QImageReader>
#include <QMenu>
#include <QMenuBar>
#include <QTest>

namespace kestrel::test {
namespace editor_preview_controls_test {
namespace {

constexpr int kAdvancedCutterTile = 3;
constexpr int kGerman = 4;
constexpr int kArabic = 8;

class EditorPreviewControls : public ShellTest {
protected:
    static void SetUpTestSuite() {
        media = new TempDir();
        makeMedia(media->file("clip.mp4"), FixtureSpec{.duration_s = 3.0, .width = 160, .height = 120});
    }
    static void TearDownTestSuite() {
        delete media;
        media = nullptr;
    }

    // The Advanced Cutter opened on the clip from its tile.
    EditVideoWindowController* openEditor() {
        answerPanelWith({QString::fromStdString(media->file("clip.mp4"))});
        pressTile(kAdvancedCutterTile);
        if (opened.size() != 1) return nullptr;
        auto* editor = qobject_cast<EditVideoWindowController*>(opened.front().controller.data());
        if (!editor || !opened.front().window || !QTest::qWaitForWindowExposed(opened.front().window)) return nullptr;
        return editor;
    }

    // A language picked from a window's menu bar, as a person does.
    static void pickLanguage(QMenuBar* bar, int index) {
        ASSERT_NE(bar, nullptr);
        QAction* language = app::topLevelItemWithTag(bar, app::menu_tag::kLanguage);
        ASSERT_NE(language, nullptr);
        const std::shared_ptr<bool> chosen = chooseInNextMenu(app::languageItemTitle(index));
        clickAt(bar, bar->actionGeometry(language).center());
        ASSERT_TRUE(waitUntil([&] { return *chosen; }, 10000)) << "the language menu did not open";
        ASSERT_TRUE(pumpUntil([&] { return platform::UserDefaults::standard().integerForKey("AppLanguage") == index; }));
    }

    static TempDir* media;
};
TempDir* EditorPreviewControls::media = nullptr;

// The format rows as the strings table of a language titles them.
QStringList formatRows(const QString& language) {
    const QHash<QString, QString> table = builtTable(language);
    QStringList rows;
    for (const char* key : {"png", "jpg", "bmp"}) rows << table.value(QString::fromLatin1(key)).remove(QLatin1Char('"'));
    return rows;
}

QStringList shownRows(const QMenu* menu) {
    QStringList rows;
    for (const QAction* action : menu->actions())
        if (action->isVisible()) rows << action->text();
    return rows;
}

// Opened in German, switched to Arabic from the editor's own menu: the menu the snapshot format
// button opens reads Arabic (it kept the German rows), and a row chosen there sets the format.
TEST_F(EditorPreviewControls, TheSnapshotFormatMenuFollowsALanguageSwitch) {
    pickLanguage(ui.delegate->mainMenu(), kGerman);
    EditVideoWindowController* editor = openEditor();
    ASSERT_NE(editor, nullptr);
    auto& v = editor->views();
    EXPECT_EQ(shownRows(v.coverStyleMenus), formatRows(QStringLiteral("de")));

    pickLanguage(widgets::installedMenuBar(v.window), kArabic);
    const QStringList arabic = formatRows(QStringLiteral("ar"));
    ASSERT_EQ(arabic.size(), 3);
    ASSERT_NE(arabic, formatRows(QStringLiteral("de")));
    const std::shared_ptr<bool> chosen = chooseInNextMenu(arabic[1]);
    click(v.b_picStyleBtn);
    ASSERT_TRUE(waitUntil([&] { return *chosen; }, 10000)) << "no Arabic JPEG row in the snapshot format menu";
    EXPECT_EQ(shownRows(v.coverStyleMenus), arabic);

    // The row chosen in Arabic gives a JPEG snapshot.
    click(v.b_cameraBtn);
    const QString written = editor->lastSnapshotPath();
    ASSERT_FALSE(written.isEmpty());
    EXPECT_EQ(QFileInfo(written).suffix(), QStringLiteral("jpg"));
    EXPECT_EQ(QImageReader(written).format(), QByteArray("jpeg"));
}

// Where a press on the play button goes while the preview plays: it pauses there and stays
// paused, never back at the range's start playing again.
TEST_F(EditorPreviewControls, PauseWhilePlayingPausesWhereThePreviewIs) {
    EditVideoWindowController* editor = openEditor();
    ASSERT_NE(editor, nullptr);
    auto& v = editor->views();
    player::DIVuverIzizud* player = editor->rdPlayer();
    ASSERT_NE(player, nullptr);
    const double rangeStart = 0.5;
    typeInto(v.startMioSecondsField, QStringLiteral("500"), Commit::Tab);
    typeInto(v.stopSecondsField, QStringLiteral("02"), Commit::Tab);
    ASSERT_NEAR(editor->cutTimeRange_start(), rangeStart * 1e6, 1);
    ASSERT_NEAR(editor->cutTimeRange_stop(), 2e6, 1);
    const auto seconds = [&] { return player->currentTime().seconds(); };

    // Paused by the press, where it was, the button showing play; a moment later still there.
    const auto pressPauseAfter = [&](double playedTo, const char* when) {
        SCOPED_TRACE(when);
        ASSERT_TRUE(waitUntil([&] { return editor->isPlaying() && seconds() >= playedTo; }, 30000)) << "it did not play";
        click(v.b_playPauseBtn);
        EXPECT_FALSE(editor->isPlaying());
        EXPECT_FALSE(v.b_playPauseBtn->selected());
        const double pausedAt = seconds();
        EXPECT_GE(pausedAt, playedTo);
        QTest::qWait(400);
        EXPECT_FALSE(editor->isPlaying()) << "playing again after the press on pause";
        EXPECT_NEAR(seconds(), pausedAt, 0.001);
        EXPECT_FALSE(v.b_playPauseBtn->selected());
    };

    // Keep starts the preview at the range's start; paused a second or more later.
    click(v.keepTimeSelectedPart);
    pressPauseAfter(rangeStart + 1.0, "in Keep mode");
    // Played on to the end of the file, which takes it back to the range's start paused; played
    // again at once, and paused again.
    click(v.b_playPauseBtn);
    ASSERT_TRUE(waitUntil([&] { return !editor->isPlaying() && std::abs(seconds() - rangeStart) < 0.05; }, 30000))
        << "not back at the range's start after the end of the file";
    click(v.b_playPauseBtn);
    pressPauseAfter(rangeStart + 1.0, "after the end of the file");
    // Two quick presses: paused right after the start.
    click(v.b_playPauseBtn);
    pressPauseAfter(0.0, "pressed twice quickly");
}

}  // namespace
}  // namespace editor_preview_controls_test
}  // namespace kestrel::test
