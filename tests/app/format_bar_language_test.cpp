// A language picked from a tool window's menu re-words its output-format bar at once, as the rest
// of the window: the header naming the chosen profile reads in the new language with no profile
// clicked.
#include "tests/app/app_test_helpers.h"
#include "tests/support/media_fixtures.h"
#include "tests/support/temp_dir.h"
#include "tests/support/user_input.h"

#include "app/app_delegate.h"
#include "app/main_menu.h"
#include "export/ui/output_format_bar.h"
#include "platform/user_defaults.h"
#include "widgets/window_menu_bar.h"
#include "widgets/zor_button.h"

#include <QMenu>
#include <QMenuBar>

namespace kestrel::test {
namespace format_bar_language_test {
namespace {

constexpr int kGerman = 4;

class FormatBarLanguage : public ShellTest, public ::testing::WithParamInterface<int> {};

TEST_P(FormatBarLanguage, TheHeaderFollowsALanguagePickedFromTheMenu) {
    TempDir media;
    makeMedia(media.file("clip.mp4"), FixtureSpec{.duration_s = 1.0, .width = 160, .height = 120});
    answerPanelWith({QString::fromStdString(media.file("clip.mp4"))});
    pressTile(GetParam());
    ASSERT_EQ(opened.size(), 1u);
    QWidget* window = opened.front().window;
    ASSERT_NE(window, nullptr);
    pumpEvents();
    auto* bar = window->findChild<exportkit::OutputFormatBar*>();
    ASSERT_NE(bar, nullptr);
    kestrel::widgets::ZorButton* header = bar->showFunctionBtn();
    ASSERT_NE(header, nullptr);
    const QString english = header->contentTitle();
    ASSERT_TRUE(english.startsWith(QStringLiteral("Target Format: "))) << english.toStdString();

    QMenuBar* menus = widgets::installedMenuBar(window);
    ASSERT_NE(menus, nullptr);
    QAction* language = app::topLevelItemWithTag(menus, app::menu_tag::kLanguage);
    const std::shared_ptr<bool> chosen = chooseInNextMenu(app::languageItemTitle(kGerman));
    clickAt(menus, menus->actionGeometry(language).center());
    ASSERT_TRUE(waitUntil([&] { return *chosen; }, 10000)) << "the language menu did not open";
    ASSERT_TRUE(pumpUntil([] { return platform::UserDefaults::standard().integerForKey("AppLanguage") == kGerman; }));
    pumpEvents();

    const QHash<QString, QString> table = builtTable(QStringLiteral("de"));
    const QString german = table.value("FormatBarTargetFormat").arg(QString());
    ASSERT_FALSE(german.isEmpty());
    EXPECT_TRUE(header->contentTitle().startsWith(german)) << header->contentTitle().toStdString();
}

// The Advanced Cutter (the editor) and the Joiner, the two windows that carry the bar.
INSTANTIATE_TEST_SUITE_P(Tools, FormatBarLanguage, ::testing::Values(3, 4),
                         [](const auto& info) { return info.param == 3 ? std::string("AdvancedCutter") : std::string("Joiner"); });

}  // namespace
}  // namespace format_bar_language_test
}  // namespace kestrel::test
