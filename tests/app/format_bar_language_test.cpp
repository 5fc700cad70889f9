// A language picked from a tool window's menu re-words its output-format bar at once, as the rest
// of the window, through all nine languages with a clip loaded: the header naming the chosen
// profile, the category tabs and the profile names under their pictures read as the language's
// table words them (Keep Original by its translated name, as the settings dialog names it), and
// no text of the bar stays as English shows it where the language words it otherwise.
#include "tests/app/app_test_helpers.h"
#include "tests/support/media_fixtures.h"
#include "tests/support/temp_dir.h"
#include "tests/support/user_input.h"

#include "app/app_delegate.h"
#include "app/main_menu.h"
#include "export/profiles/profile_tree.h"
#include "export/ui/output_format_bar.h"
#include "platform/user_defaults.h"
#include "services/language.h"
#include "widgets/rd_custom_button.h"
#include "widgets/rd_title_button.h"
#include "widgets/window_menu_bar.h"
#include "widgets/zor_button.h"

#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QScrollArea>

namespace kestrel::test {
namespace format_bar_language_test {
namespace {

const QStringList kFolders = {"en", "zh-Hans", "zh-Hant", "fr", "de", "ja", "es", "pt-PT", "ar"};

// The table key that words a category of the shipped profile tree.
QString categoryKey(const QString& category) {
    if (category == exportkit::kCustomCategory) return QStringLiteral("FormatBarCustomTab");
    if (category == QLatin1String("Video")) return QStringLiteral("VideoLabelTitle");
    if (category == exportkit::kAudioCategory) return QStringLiteral("AudioLabelTitle");
    return QString();
}

// What the bar shows, each text beside the table key that words it (empty where the text is a
// profile's own name, the same in every language).
struct BarText {
    std::string where;
    QString shown;
    QString key;
};

std::vector<BarText> barTexts(const exportkit::OutputFormatBar& bar) {
    std::vector<BarText> texts;
    for (kestrel::widgets::RDCustomButton* tab : bar.functionItems()) {
        const QString category = bar.functionList().value(static_cast<int>(tab->index()) - 1);
        const auto& title = tab->titleBtn()->attributedStringTitle();
        texts.push_back({"tab " + category.toStdString(), title ? title->text : QString(), categoryKey(category)});
    }
    for (kestrel::widgets::ZorButton* button : bar.functionItemButtons()) {
        const QString name = bar.functionItemChilds().value(static_cast<int>(button->tag()) - 1);
        const auto* label = button->findChild<QLabel*>(QStringLiteral("profileNameLabel"));
        // A name cut to its room carries the whole in the button's tool tip; one in two lines
        // reads as one text.
        const QString shown = !label ? QString() : button->toolTip().isEmpty() ? QString(label->text()).replace('\n', ' ') : button->toolTip();
        texts.push_back({"profile " + name.toStdString(), shown,
                         name == exportkit::kKeepOriginalProfile ? QStringLiteral("Keep_OriginalStringValue") : QString()});
    }
    const kestrel::widgets::ZorButton* header = bar.showFunctionBtn();
    texts.push_back({"header", header->toolTip().isEmpty() ? header->contentTitle() : header->toolTip(), QStringLiteral("FormatBarTargetFormat")});
    return texts;
}

void pickLanguage(QWidget* window, int index) {
    QMenuBar* menus = widgets::installedMenuBar(window);
    ASSERT_NE(menus, nullptr);
    QAction* language = app::topLevelItemWithTag(menus, app::menu_tag::kLanguage);
    ASSERT_NE(language, nullptr);
    const std::shared_ptr<bool> chosen = chooseInNextMenu(app::languageItemTitle(index));
    clickAt(menus, menus->actionGeometry(language).center());
    ASSERT_TRUE(waitUntil([&] { return *chosen; }, 10000)) << "the language menu did not open";
    ASSERT_TRUE(pumpUntil([&] { return platform::UserDefaults::standard().integerForKey("AppLanguage") == index; }));
    pumpEvents();
}

class FormatBarLanguage : public ShellTest, public ::testing::WithParamInterface<int> {};

TEST_P(FormatBarLanguage, EveryTextOfTheBarFollowsEachLanguagePickedFromTheMenu) {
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
    // Keep Original chosen, so the header names it too.
    const qsizetype video = bar->functionList().indexOf(QStringLiteral("Video"));
    ASSERT_GE(video, 0);
    click(bar->functionItems().at(size_t(video)));
    ASSERT_TRUE(pumpUntil([&] { return bar->functionItemTitle() == QLatin1String("Video"); }));
    const qsizetype keep = bar->functionItemChilds().indexOf(exportkit::kKeepOriginalProfile);
    ASSERT_GE(keep, 0);
    bar->functionItemScrollview()->ensureWidgetVisible(bar->functionItemButtons().at(size_t(keep)));
    click(bar->functionItemButtons().at(size_t(keep)));
    ASSERT_TRUE(pumpUntil([&] { return bar->selectItemIndex() == keep + 1; }));
    pumpEvents();

    const QHash<QString, QString> english = builtTable(QStringLiteral("en"));
    const std::vector<BarText> englishTexts = barTexts(*bar);
    for (const BarText& text : englishTexts)
        if (!text.key.isEmpty()) {
            EXPECT_TRUE(text.shown.startsWith(english.value(text.key).arg(QString()))) << "en, " << text.where << ": " << text.shown.toStdString();
        }

    for (int index : {1, 2, 3, 4, 5, 6, 7, 8, 0}) {
        SCOPED_TRACE(kFolders[index].toStdString());
        pickLanguage(window, index);
        if (HasFatalFailure()) return;
        const QHash<QString, QString> table = builtTable(kFolders[index]);
        const std::vector<BarText> texts = barTexts(*bar);
        ASSERT_EQ(texts.size(), englishTexts.size());
        for (size_t i = 0; i < texts.size(); ++i) {
            const BarText& text = texts[i];
            const std::string where = kFolders[index].toStdString() + ", " + text.where + ": \"" + text.shown.toStdString() + "\"";
            if (text.key.isEmpty()) {
                EXPECT_EQ(text.shown, englishTexts[i].shown) << where << " (a profile's own name)";
                continue;
            }
            const QString wording = table.value(text.key);
            ASSERT_FALSE(wording.isEmpty()) << where;
            // The header's title ends with the profile's shown name; every other text is the wording.
            if (text.where == "header")
                EXPECT_EQ(text.shown, wording.arg(table.value(QStringLiteral("Keep_OriginalStringValue")))) << where;
            else
                EXPECT_EQ(text.shown, wording) << where;
            if (index != 0 && wording != english.value(text.key)) {
                EXPECT_NE(text.shown, englishTexts[i].shown) << where << " stays as English shows it";
            }
        }
    }
}

// The Advanced Cutter (the editor) and the Joiner, the two windows that carry the bar.
INSTANTIATE_TEST_SUITE_P(Tools, FormatBarLanguage, ::testing::Values(3, 4),
                         [](const auto& info) { return info.param == 3 ? std::string("AdvancedCutter") : std::string("Joiner"); });

}  // namespace
}  // namespace format_bar_language_test
}  // namespace kestrel::test
