// Every tool window carries the application's menu: Language, Help and About work while a tool
// is in front, the window's own content lies wholly below the bar, and a language picked from
// the tool window's menu re-titles that window, its menu and the home screen behind it, with
// every title still on the bar.
#include "tests/app/app_test_helpers.h"
#include "tests/support/media_fixtures.h"
#include "tests/support/temp_dir.h"
#include "tests/support/user_input.h"

#include "app/app_delegate.h"
#include "app/home_view_controller.h"
#include "app/main_menu.h"
#include "app/window_placement.h"
#include "platform/user_defaults.h"
#include "services/language.h"
#include "widgets/window_menu_bar.h"
#include "widgets/screen_fit.h"
#include "widgets/screen_scroll.h"

#include <QLabel>
#include <QLayout>
#include <QMenu>
#include <QMenuBar>
#include <optional>

namespace kestrel::test {
namespace tool_window_menu_test {
namespace {

struct ToolCase {
    int tag;
    const char* titleKey;
    // The size the shell fixes the window's content to (the screen-scaled rule), if any.
    std::optional<QSizeF> fixedContent;
};

// Tools of every build: children placed by hand (joiner, editor), a layout (splitter), and
// fixed sizes hosting a view (reverse) or laid out (collage, beauty).
std::vector<ToolCase> toolCases() {
    return {
        {4, "Joiner_Title", std::nullopt},
        {5, "Crop_Title", std::nullopt},
        {13, "Split_Title", std::nullopt},
        {14, "Reverse_Title", app::scaledToolWindowSize(app::mainScreenWidth(), 1500, 875)},
        {16, "Collage_Title", app::scaledToolWindowSize(app::mainScreenWidth(), 1370, 770)},
        {20, "Beauty_Title", app::scaledToolWindowSize(app::mainScreenWidth(), 1500, 876)},
    };
}

class ToolWindowMenu : public ShellTest, public ::testing::WithParamInterface<int> {
protected:
    static void SetUpTestSuite() {
        media = new TempDir();
        makeMedia(media->file("clip.mp4"), FixtureSpec{.duration_s = 1.0, .width = 160, .height = 120});
    }
    static void TearDownTestSuite() {
        delete media;
        media = nullptr;
    }
    static QString clip() { return QString::fromStdString(media->file("clip.mp4")); }
    static TempDir* media;
};
TempDir* ToolWindowMenu::media = nullptr;

TEST_P(ToolWindowMenu, TheToolWindowCarriesTheApplicationMenuAndSwitchesTheLanguage) {
    const ToolCase tool = toolCases().at(std::size_t(GetParam()));
    answerPanelWith({clip()});
    pressTile(tool.tag);
    ASSERT_EQ(opened.size(), 1u);
    QWidget* window = opened.front().window;
    ASSERT_NE(window, nullptr);
    pumpEvents();

    QMenuBar* bar = widgets::installedMenuBar(window);
    ASSERT_NE(bar, nullptr) << "no menu bar on the tool window";
    ASSERT_TRUE(bar->isVisible());
    EXPECT_EQ(bar->geometry().topLeft(), QPoint(0, 0));
    EXPECT_EQ(bar->width(), window->width());
    EXPECT_GT(bar->height(), 0);
    EXPECT_EQ(bar->height(), widgets::menuBarHeight(window));

    // The same menus as the home window's, titled the same.
    QMenuBar* home = ui.delegate->mainMenu();
    ASSERT_NE(home, bar);
    for (int tag : {10, 20, 30}) {
        ASSERT_NE(app::topLevelItemWithTag(bar, tag), nullptr) << tag;
        EXPECT_EQ(app::topLevelItemWithTag(bar, tag)->text(), app::topLevelItemWithTag(home, tag)->text()) << tag;
        QMenu* mine = app::topLevelItemWithTag(bar, tag)->menu();
        QMenu* homes = app::topLevelItemWithTag(home, tag)->menu();
        ASSERT_EQ(mine->actions().size(), homes->actions().size()) << tag;
        for (int i = 0; i < mine->actions().size(); ++i)
            EXPECT_EQ(mine->actions()[i]->text(), homes->actions()[i]->text()) << tag << " " << i;
    }

    // The window's own content lies below the bar, and keeps the size it is given.
    for (QWidget* child : window->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        if (child == bar || child->isWindow() || !child->isVisible()) continue;
        EXPECT_GE(child->y(), bar->height()) << child->metaObject()->className() << " "
                                             << child->objectName().toStdString() << " lies under the menu bar";
    }
    if (tool.fixedContent) {
        // Never below what its layout needs for its controls, on a screen too small for the rule.
        const QSize least = window->layout() ? window->minimumSizeHint() : QSize();
        if (kestrel::widgets::screenScroller(window)) {
            // On a screen too small for that, what the screen holds, its content scrolled.
            const QSize room = kestrel::widgets::clientRoom(window);
            EXPECT_LE(window->width(), room.width());
            EXPECT_LE(window->height(), room.height());
        } else {
            EXPECT_EQ(window->size(), (tool.fixedContent->toSize() + QSize(0, bar->height())).expandedTo(least));
        }
    }

    // Language from the tool window's own menu, as a person picks it: Japanese, whose titles
    // stand taller than Latin ones.
    const int japanese = 5;
    QAction* language = app::topLevelItemWithTag(bar, app::menu_tag::kLanguage);
    const std::shared_ptr<bool> chosen = chooseInNextMenu(app::languageItemTitle(japanese));
    clickAt(bar, bar->actionGeometry(language).center());
    ASSERT_TRUE(waitUntil([&] { return *chosen; }, 10000)) << "the language menu did not open from the tool window";
    ASSERT_TRUE(pumpUntil([] { return platform::UserDefaults::standard().integerForKey("AppLanguage") == japanese; }));

    const QHash<QString, QString> table = builtTable(QStringLiteral("ja"));
    EXPECT_EQ(window->windowTitle(), table.value(tool.titleKey));
    EXPECT_EQ(language->menu()->title(), table.value("LanguageBtnTitle"));
    EXPECT_EQ(app::topLevelItemWithTag(home, app::menu_tag::kLanguage)->menu()->title(), table.value("LanguageBtnTitle"));
    EXPECT_EQ(this->home()->descLabel()->text(), table.value("viewController_normalDescLabelString"));
    EXPECT_TRUE(app::itemWithTag(language->menu(), app::menu_tag::kFirstLanguage + japanese)->isChecked());
    // Every title shown on the bar itself, none pushed behind its overflow button.
    pumpEvents();
    const auto* overflow = bar->findChild<QWidget*>(QStringLiteral("qt_menubar_ext_button"));
    EXPECT_TRUE(!overflow || !overflow->isVisible()) << "menu titles hidden behind the overflow button";
    for (QAction* top : bar->actions()) EXPECT_FALSE(bar->actionGeometry(top).isEmpty()) << top->text().toStdString();
}

std::string caseName(const ::testing::TestParamInfo<int>& info) {
    return std::string(toolCases().at(std::size_t(info.param)).titleKey);
}

INSTANTIATE_TEST_SUITE_P(Tools, ToolWindowMenu, ::testing::Range(0, 6), caseName);

}  // namespace
}  // namespace tool_window_menu_test
}  // namespace kestrel::test
