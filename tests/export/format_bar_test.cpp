// The output-format bar on a small profile tree: first run, restoring the stored choice,
// paging, a single category, and a custom profile saved from the settings dialog.
#include "export/profiles/custom_profile_store.h"
#include "export/ui/input_file_name_window_controller.h"
#include "export/ui/output_format_bar.h"
#include "export/ui/setting_window_controller.h"
#include "platform/user_defaults.h"
#include "widgets/zor_button.h"
#include "widgets/zor_image_view.h"

#include "tests/export/qt_print.h"
#include "tests/support/media_fixtures.h"
#include "tests/support/temp_dir.h"
#include "tests/support/user_input.h"

#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QFontMetricsF>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QScreen>
#include <QTest>
#include <gtest/gtest.h>

using namespace exportkit;
using kestrel::test::TempDir;
using kestrel::test::writeBytes;

namespace {

// Each value is followed by the list in braces that a dialog offers for it. Only the frame rate
// depends on the caller, so the rate stored after a load or a click tells which profile's values
// were applied.
std::string profileText(int rate) {
    return "[Main]\r\nExtName=mp4\r\n[Parameter]\r\nvcodec=h264,{h264}\r\ns=640x480,{640x480,1280x720}\r\nr=" +
           std::to_string(rate) + ",{24,25,30}\r\nb=1000,{1000,2000}\r\nacodec=aac,{aac}\r\nac=2,{1,2}\r\n"
           "ar=44100,{44100,48000}\r\nab=128,{128,192}\r\n";
}

// Keeps what the bar reports to its owner, in order where the order matters. A test starts a new
// count by assigning a fresh Recorder to the fixture's member: the object keeps its address, so
// the pointer given to a bar stays good.
class Recorder : public OutputFormatBarDelegate {
public:
    void outputChoiceChanged(OutputFormatBar*) override { ++choices; }
    void outputSettingChanged(OutputFormatBar*, int flag) override { flags.push_back(flag); }
    void outputSettingsRestored(OutputFormatBar*) override { ++restores; }
    void outputBarCollapseToggled(OutputFormatBar*, bool collapsed) override { toggles.push_back(collapsed); }
    int choices = 0, restores = 0;
    std::vector<int> flags;
    std::vector<bool> toggles;
};

class FormatBar : public ::testing::Test {
protected:
    // The user defaults are shared by the whole process, so they are emptied both before and after
    // a test. Otherwise a bar would restore the choice of another test instead of making its first
    // run.
    void SetUp() override {
        clearDefaults();
        // Only the paths are set here. The tree folder appears with makeTree and the Custom folder
        // with the first saved custom profile, so a test that saves none sees no Custom category.
        root_ = QString::fromStdString(dir_.file("tree"));
        custom_ = QString::fromStdString(dir_.file("Custom"));
    }
    void TearDown() override { clearDefaults(); }
    static void clearDefaults() {
        auto& defaults = platform::UserDefaults::standard();
        for (const QString& key : defaults.allKeys()) defaults.removeObjectForKey(key);
    }
    // Categories "Video" (n profiles P01.., with Keep Original first) and "Audio" (2).
    void makeTree(const QStringList& categories, int videoProfiles) {
        // The index names the categories from Type1 up to Count, and each gets a folder of its own
        // name. Files are only added or overwritten: calling this again with fewer profiles on the
        // same root leaves the surplus files in place.
        QDir().mkpath(root_);
        std::string index = "[frmFormat]\r\nCount=" + std::to_string(categories.size()) + "\r\n";
        for (int i = 0; i < categories.size(); ++i)
            index += "Type" + std::to_string(i + 1) + "=" + categories[i].toStdString() + "\r\n";
        writeBytes(root_.toStdString() + "/pf.dat", index);
        for (const QString& category : categories) {
            QDir().mkpath(root_ + "/" + category);
            // The count passed in applies to "Video" alone; a category of another name gets two
            // profiles.
            const int count = category == "Video" ? videoProfiles : 2;
            // Numbers are padded to two digits, so that P02 sorts before P10 and a profile's
            // number equals its position. The rate cycles with the number: P01 has 25, P02 has 26,
            // P03 has 24.
            for (int i = 1; i <= count; ++i)
                writeBytes(QString("%1/%2/P%3.pf").arg(root_, category).arg(i, 2, 10, QChar('0')).toStdString(),
                           profileText(24 + i % 3));
        }
    }
    // Builds a bar as its window would. The default tag is the position, counted from one, of the
    // profile applied when nothing is stored. The bar receives the address of the keys, so they
    // have to outlive it, as the sets returned by ChoiceKeys do.
    std::unique_ptr<OutputFormatBar> makeBar(const ChoiceKeys& keys, int defaultTag, int screenHeight = 1080) {
        auto bar = std::make_unique<OutputFormatBar>(FormatBarConfig{ProfileTree(root_, custom_, 6), &keys, defaultTag, 16});
        bar->resize(1000, OutputFormatBar::kHeight);
        bar->setDelegate(&recorder_);
        bar->setScreenHeight(screenHeight);
        // Loading applies a choice and reports it at once, so the delegate and the screen height
        // have to be set before it. With the delegate set later, the first report would be missing
        // from the recorder.
        bar->load();
        return bar;
    }

    TempDir dir_;
    QString root_, custom_;
    // Bars hold a pointer to this recorder. It is a member of the fixture, so it outlives the bars
    // a test body creates.
    Recorder recorder_;
};

}  // namespace

TEST_F(FormatBar, FirstRunAppliesTheDefaultProfile) {
    makeTree({"Video", "Audio"}, 9);
    // Nothing is stored yet, so the default tag decides: the sixth profile of the first category,
    // P06.
    auto bar = makeBar(ChoiceKeys::joiner(), 6);
    EXPECT_EQ(bar->functionItemTitle(), "Video");
    EXPECT_EQ(bar->selectItemIndex(), 6);
    // One report for the whole load: an owner that rebuilds its settings on each report does so
    // once.
    EXPECT_EQ(recorder_.choices, 1);
    EXPECT_EQ(bar->showFunctionBtn()->contentTitle(), "Target Format: P06");
    auto& defaults = platform::UserDefaults::standard();
    // The keys are spelled out instead of being taken from ChoiceKeys, so a changed key string
    // fails here. Such a change would leave users' stored choices unread. Positions are stored
    // counted from one.
    EXPECT_EQ(defaults.integerForKey("joinner_selectItemIndex"), 6);
    EXPECT_EQ(defaults.integerForKey("joinner_selectFunListItemIndex"), 1);
    EXPECT_EQ(defaults.stringForKey("joinner_extNameSelectTitle"), "mp4");
    EXPECT_EQ(defaults.stringForKey("framerateSelectTitle"), "24");  // P06: 24 + 6 % 3
    // The bar is not shown in this test, so isVisible() would be false whatever the marker's
    // state. isVisibleTo() asks whether the marker would be seen once the bar is.
    EXPECT_TRUE(bar->itemSelectView()->isVisibleTo(bar.get()));
}

TEST_F(FormatBar, RestoresTheRememberedChoiceInItsOwnCategory) {
    makeTree({"Video", "Audio"}, 12);
    // The two tools store under different keys, so the whole sequence runs once with each set,
    // starting from empty defaults.
    for (const ChoiceKeys* keys : {&ChoiceKeys::editor(), &ChoiceKeys::joiner()}) {
        SCOPED_TRACE(keys->joinner ? "joiner" : "editor");
        clearDefaults();
        {
            // This bar lives only in the inner block. It is gone before the next one is made,
            // which can then learn of the choice only from the defaults.
            auto bar = makeBar(*keys, keys->joinner ? 6 : 1);
            bar->actionFunctionItem(bar->functionItems()[1]);  // the Audio tab
            // The tab click above replaced the profile buttons with those of Audio, so index 1 is
            // now Audio's P02.
            bar->actionFunctionItemScrollChild(bar->functionItemButtons()[1]);
            EXPECT_TRUE(bar->chosenIsAudio());
        }
        // A setting changed in the dialog since: it must survive the next start.
        platform::UserDefaults::standard().setString(keys->abitrate, "192");
        // Drops the reports of the first bar, so that the count below belongs to the restoring
        // load alone.
        recorder_ = Recorder();
        auto bar = makeBar(*keys, keys->joinner ? 6 : 1);
        EXPECT_EQ(bar->functionItemTitle(), "Audio");
        // Neither default tag, 6 or 1, leads to position 2, so this value can only come from the
        // stored choice.
        EXPECT_EQ(bar->selectItemIndex(), 2);
        EXPECT_EQ(recorder_.choices, 1);
        // The profile itself says 128. Seeing 192 proves that restoring reads the stored settings
        // and does not apply the profile's own values over them.
        EXPECT_EQ(bar->choice().abitrate, "192");
        EXPECT_EQ(platform::UserDefaults::standard().stringForKey(keys->abitrate), "192");
        // The marker is laid exactly over the chosen profile's button.
        EXPECT_EQ(bar->itemSelectView()->geometry(), bar->functionItemButtons()[1]->geometry());
        // Browsing the other category marks nothing and applies nothing.
        bar->actionFunctionItem(bar->functionItems()[0]);
        // The chosen profile belongs to Audio, so no button of the Video tab may carry the marker.
        EXPECT_FALSE(bar->itemSelectView()->isVisibleTo(bar.get()));
        EXPECT_EQ(recorder_.choices, 1);
    }
}

// A Custom category made after the choice (in the other window, or before this start) comes
// first and moves every category along: the choice is found again by its category's name.
TEST_F(FormatBar, TheRememberedCategoryIsFoundByNameWhenCustomComesFirst) {
    makeTree({"Video", "Audio"}, 3);
    for (const ChoiceKeys* keys : {&ChoiceKeys::editor(), &ChoiceKeys::joiner()}) {
        SCOPED_TRACE(keys->joinner ? "joiner" : "editor");
        clearDefaults();
        // Both passes use the same Custom folder. With "Mine" left over from the editor's pass,
        // Custom would already come first and index 1 below would be the Video tab instead of
        // Audio.
        QDir(custom_).removeRecursively();
        {
            auto bar = makeBar(*keys, 1);
            bar->actionFunctionItem(bar->functionItems()[1]);  // the Audio tab
            bar->actionFunctionItemScrollChild(bar->functionItemButtons()[1]);
            ASSERT_TRUE(bar->chosenIsAudio());
        }
        // Audio was second when it was chosen. With Custom in front the order is Custom 1, Video
        // 2, Audio 3, so the old position would now lead to Video; only the stored name leads back
        // to Audio.
        ASSERT_TRUE(CustomProfileStore(custom_).saveSettingForpf({"[Main]", "ExtName=mkv"}, "Mine"));
        recorder_ = Recorder();
        auto bar = makeBar(*keys, 1);
        ASSERT_EQ(bar->functionList(), (QStringList{"Custom", "Video", "Audio"}));
        EXPECT_EQ(bar->functionItemTitle(), "Audio");
        EXPECT_EQ(bar->selectItemIndex(), 2);
        EXPECT_TRUE(bar->chosenIsAudio());
        EXPECT_EQ(bar->showFunctionBtn()->contentTitle(), "Target Format: P02");
        // Loading also writes the corrected position back, here 3 instead of 2.
        EXPECT_EQ(platform::UserDefaults::standard().integerForKey(keys->selectFunListItemIndex), 3);
    }
}

// A custom profile saved after the choice (in the other window) sorts before the chosen one:
// the bar shows and marks the chosen profile, found by its name, and its values stay in force.
// A position stored by an earlier version, without a name, is still read.
TEST_F(FormatBar, TheRememberedProfileIsFoundByNameWhenAnotherSortsBeforeIt) {
    makeTree({"Video", "Audio"}, 3);
    for (const ChoiceKeys* keys : {&ChoiceKeys::editor(), &ChoiceKeys::joiner()}) {
        SCOPED_TRACE(keys->joinner ? "joiner" : "editor");
        clearDefaults();
        QDir(custom_).removeRecursively();
        // Alone in Custom, Quadrat has position 1. Its extension mkv differs from the mp4 of the
        // tree's profiles, so the extension alone tells whether it is in force.
        ASSERT_TRUE(CustomProfileStore(custom_).saveSettingForpf({"[Main]", "ExtName=mkv"}, "Quadrat"));
        {
            auto bar = makeBar(*keys, 1);
            bar->show();
            ASSERT_TRUE(QTest::qWaitForWindowExposed(bar.get()));
            ASSERT_EQ(bar->functionList().value(0), "Custom");
            kestrel::test::click(bar->functionItems()[0]);  // the Custom tab
            ASSERT_EQ(bar->functionItemButtons().size(), 1u);
            kestrel::test::click(bar->functionItemButtons()[0]);
            ASSERT_EQ(bar->choice().extName, "mkv");
        }
        // Alpha takes position 1 and pushes Quadrat to 2. A bar that trusted the stored position
        // would show Alpha, and its extension avi would give that away.
        ASSERT_TRUE(CustomProfileStore(custom_).saveSettingForpf({"[Main]", "ExtName=avi"}, "Alpha"));
        recorder_ = Recorder();
        auto bar = makeBar(*keys, 1);
        EXPECT_EQ(bar->functionItemTitle(), "Custom");
        EXPECT_EQ(bar->selectItemIndex(), 2);
        EXPECT_EQ(bar->showFunctionBtn()->contentTitle(), "Target Format: Quadrat");
        EXPECT_EQ(bar->itemSelectView()->geometry(), bar->functionItemButtons()[1]->geometry());
        EXPECT_TRUE(bar->chosenProfilePath().endsWith("Quadrat.pf")) << bar->chosenProfilePath().toStdString();
        EXPECT_EQ(bar->choice().extName, "mkv");
        EXPECT_EQ(platform::UserDefaults::standard().integerForKey(keys->selectItemIndex), 2);

        // The chosen profile removed: a profile is applied afresh, and the one shown is the one
        // whose values are in force.
        ASSERT_TRUE(QFile::remove(bar->chosenProfilePath()));
        // The old bar still holds Quadrat in memory. A new one has to start from the defaults,
        // where the stored name no longer matches a file, and default tag 1 then gives Alpha, the
        // only profile left in Custom.
        bar.reset();
        auto without = makeBar(*keys, 1);
        EXPECT_EQ(without->showFunctionBtn()->contentTitle(), "Target Format: Alpha");
        EXPECT_EQ(without->choice().extName, "avi");

        // What an earlier version stored: positions only.
        clearDefaults();
        auto& defaults = platform::UserDefaults::standard();
        // Without a name there is nothing to search for, so positions are read against the list as
        // it is now: category 3 is Audio and profile 2 is its P02.
        defaults.setInteger(keys->selectFunListItemIndex, 3);  // Custom, Video, Audio
        defaults.setInteger(keys->selectItemIndex, 2);
        auto earlier = makeBar(*keys, 1);
        EXPECT_EQ(earlier->functionItemTitle(), "Audio");
        EXPECT_EQ(earlier->selectItemIndex(), 2);
        EXPECT_EQ(earlier->showFunctionBtn()->contentTitle(), "Target Format: P02");
    }
}

TEST_F(FormatBar, PagesOfEight) {
    // Seventeen profiles fill pages of 8, 8 and 1, hence three pages with offsets 0 to 2.
    makeTree({"Video", "Audio"}, 17);
    auto bar = makeBar(ChoiceKeys::editor(), 1);
    EXPECT_EQ(bar->pageCount(), 3);
    EXPECT_FALSE(bar->leftMoveButton()->isEnabled());
    EXPECT_TRUE(bar->rightMoveButton()->isEnabled());
    // Three moves where only two are possible: the offset goes 0, 1, 2 and the last call has to
    // leave it at 2.
    bar->action_right_move_item_Btn();
    bar->action_right_move_item_Btn();
    bar->action_right_move_item_Btn();
    EXPECT_EQ(bar->selectFunctionOfsetIndex(), 2);
    // Two pages of 800 pixels each. The scroll position follows the page offset, so changing the
    // page width changes this number.
    EXPECT_EQ(bar->functionItemScrollview()->horizontalScrollBar()->value(), 1600);
    EXPECT_FALSE(bar->rightMoveButton()->isEnabled());
    EXPECT_TRUE(bar->leftMoveButton()->isEnabled());
    // The page is remembered for each category, under a key that begins with the category's name.
    EXPECT_EQ(platform::UserDefaults::standard().integerForKey("Video_selectFunctionOfsetIndex"), 2);

    // A new root is needed because makeTree deletes nothing: in the old one P09 to P17 would
    // remain and Video would still have three pages. The defaults are kept, so page 2 is still
    // stored for Video although this tree has only page 0.
    root_ = QString::fromStdString(dir_.file("single"));
    makeTree({"Video"}, 8);  // one category, one page
    auto single = makeBar(ChoiceKeys::editor(), 1);
    ASSERT_EQ(single->functionItems().size(), 1u);
    EXPECT_EQ(single->functionItems()[0]->x(), 0);
    EXPECT_FALSE(single->leftMoveButton()->isEnabled());
    EXPECT_FALSE(single->rightMoveButton()->isEnabled());
}

TEST_F(FormatBar, CollapsesOnlyOnSmallScreens) {
    makeTree({"Video"}, 3);
    auto bar = makeBar(ChoiceKeys::editor(), 1);
    // At the height of 1080 set by makeBar the header has nothing to fold, so the click may not
    // reach the delegate.
    QTest::mouseClick(bar->showFunctionBtn(), Qt::LeftButton);
    EXPECT_TRUE(recorder_.toggles.empty());
    // The same bar is now told of a smaller screen, without loading again. The first click reports
    // collapsed, the second expanded.
    bar->setScreenHeight(700);
    QTest::mouseClick(bar->showFunctionBtn(), Qt::LeftButton);
    QTest::mouseClick(bar->showFunctionBtn(), Qt::LeftButton);
    EXPECT_EQ(recorder_.toggles, (std::vector<bool>{true, false}));
}

// The header folds the bar away exactly on the screens where it shows its arrow: below 780
// points. On a screen of 780 points a click on the header must not shrink the window.
TEST_F(FormatBar, TheHeaderFoldsTheBarWhereItShowsItsArrow) {
    makeTree({"Video"}, 3);
    // 779 is the last height that folds and 780 the first that does not; the outer values check
    // each side away from the limit.
    for (int height : {700, 779, 780, 800}) {
        SCOPED_TRACE(height);
        recorder_.toggles.clear();
        auto bar = makeBar(ChoiceKeys::editor(), 1, height);
        bar->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(bar.get()));
        // The arrow is looked up as a child of the header and may not exist at all, so a null
        // result counts as not shown.
        const auto* arrow = bar->showFunctionBtn()->findChild<kestrel::widgets::ZorImageView*>();
        const bool arrowShown = arrow && arrow->isVisible();
        EXPECT_EQ(arrowShown, height < 780);
        kestrel::test::click(bar->showFunctionBtn());
        kestrel::test::click(bar->showFunctionBtn());
        // The expected reports follow from the arrow seen, not from the height, which ties the two
        // behaviours together: a click may act only where the arrow announces it.
        const std::vector<bool> expected = arrowShown ? std::vector<bool>{true, false} : std::vector<bool>{};
        EXPECT_EQ(recorder_.toggles, expected) << "the header acts only where its arrow is shown";
    }
}

// A long profile name picked in the bar shows whole in the header, beside the fold arrow on a
// small screen: the header grows within the bar instead of cutting the name to "...", also when
// the bar restored the choice before its window gave it its width (as the editor's does).
TEST_F(FormatBar, TheHeaderShowsALongProfileNameWholeBesideItsArrow) {
    makeTree({"Video"}, 2);
    // The name holds a letter outside ASCII, written as an escape so that the encoding of this
    // source does not matter. It also covers such names on their way through the file system.
    const QString name = QStringLiteral("Quadrat f\u00fcr das Telefon");
    writeBytes((root_ + "/Video/" + name + ".pf").toStdString(), profileText(25));
    // Checks the title in any bar passed in. A failed ASSERT inside ends only this lambda, not the
    // test that called it.
    const auto expectWholeTitle = [&](OutputFormatBar& bar, int height) {
        kestrel::widgets::ZorButton* header = bar.showFunctionBtn();
        EXPECT_EQ(header->contentTitle(), "Target Format: " + name);
        EXPECT_TRUE(header->toolTip().isEmpty());
        EXPECT_TRUE(bar.rect().contains(header->geometry()));
        const auto* arrow = header->findChild<kestrel::widgets::ZorImageView*>();
        // From 780 up there is no arrow that the title could run into, so the measurements below
        // apply to small screens only.
        if (height >= 780) return;
        ASSERT_NE(arrow, nullptr);
        ASSERT_TRUE(header->titlePosition().has_value());
        // The right end of the title is its left edge plus the width of the full text in the
        // header's font. Measuring the text catches an overlap that the stored title alone would
        // not show.
        const double titleEnd = header->titlePosition()->left + QFontMetricsF(header->font()).horizontalAdvance(header->contentTitle());
        EXPECT_LE(titleEnd, arrow->x()) << "the title runs under the arrow";
        EXPECT_LE(arrow->geometry().right(), header->width());
    };
    for (int height : {700, 1080}) {
        SCOPED_TRACE(height);
        // Without this the second height would restore the profile picked at the first, and the
        // click below would change nothing.
        clearDefaults();
        {
            auto bar = makeBar(ChoiceKeys::editor(), 1, height);
            bar->resize(1180, OutputFormatBar::kHeight);
            bar->show();
            ASSERT_TRUE(QTest::qWaitForWindowExposed(bar.get()));
            // A name that is not listed gives -1, which the cast to size_t below would turn into a
            // huge index; the assertion stops the test before that.
            const qsizetype at = bar->functionItemChilds().indexOf(name);
            ASSERT_GE(at, 0);
            kestrel::widgets::ZorButton* profile = bar->functionItemButtons()[size_t(at)];
            // The button may lie outside the visible part of the scroll area, where a click at its
            // position would not reach it.
            bar->functionItemScrollview()->ensureWidgetVisible(profile);
            kestrel::test::click(profile);
            expectWholeTitle(*bar, height);
            // The screen shows the header as it is now: title and arrow where they were moved,
            // not left drawn where the profile before put them.
            kestrel::widgets::ZorButton* header = bar->showFunctionBtn();
            // The header's rectangle in the bar's coordinates, used for both pictures so that they
            // show the same area.
            const QRect where(header->mapTo(bar.get(), QPoint(0, 0)), header->size());
            const auto onScreen = [&] {
                // Takes the pixels the screen shows at this moment, while grab() below paints the
                // widget anew. A header moved without a repaint of its old place differs between
                // the two. Both are converted to one format, so that only the colours are
                // compared.
                return bar->screen()->grabWindow(bar->winId(), where.x(), where.y(), where.width(), where.height()).toImage().convertToFormat(QImage::Format_RGB32);
            };
            const auto drawnNow = [&] { return bar->grab(where).toImage().convertToFormat(QImage::Format_RGB32); };
            // The window system brings a repaint to the screen some time after it is asked for, so
            // the comparison is repeated for up to five seconds.
            EXPECT_TRUE(kestrel::test::waitUntil([&] { return onScreen() == drawnNow(); }, 5000))
                << "the header on the screen is not the header as it stands";
        }
        // The remembered choice, restored by a bar still narrow when it loads, in a window that
        // lays it out afterwards.
        QWidget window;
        // The window owns this bar and deletes it, hence the plain new. makeBar is not used
        // because it loads at a width of 1000, and the load has to happen here while the bar is
        // still narrow.
        auto* bar = new OutputFormatBar(FormatBarConfig{ProfileTree(root_, custom_, 6), &ChoiceKeys::editor(), 1, 16}, &window);
        bar->setScreenHeight(height);
        bar->resize(100, OutputFormatBar::kHeight);
        // At a width of 100 the whole title has no room. The header must find its size again when
        // the bar grows to 1180 below, not keep the one worked out here.
        bar->load();
        window.resize(1180, OutputFormatBar::kHeight);
        bar->resize(window.size());
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        expectWholeTitle(*bar, height);
    }
}

TEST_F(FormatBar, SettingsDialogChoicesReachTheOwnerAndACustomProfileIsSaved) {
    makeTree({"Video", "Audio"}, 3);
    auto bar = makeBar(ChoiceKeys::editor(), 1);
    auto& defaults = platform::UserDefaults::standard();
    // Looked up afresh at each use: saving a custom profile makes the bar list its categories
    // again, so a button remembered from before may no longer be the one in the bar.
    const auto settingsButton = [&] {
        return bar->functionItemButtons()[0]->findChild<QPushButton*>("settingsButton");
    };
    ASSERT_NE(settingsButton(), nullptr);
    QString savedName;
    // The runner takes the place of a person at the dialog. It is called while the button's click
    // is handled, so everything it does is finished when click() returns.
    bar->setSettingsRunner([&](SettingWindowController* dialog) {
        // Stored frame rate 25 of P01 selects "25 fps" behind the Keep Original item.
        EXPECT_EQ(dialog->popUp(settings::Setting::FrameRate)->currentIndex(), 2);
        dialog->chooseItem(settings::Setting::FrameRate, 3);  // 30 fps
        // The last row is the custom size. Picking it widens the dialog and shows the fields for
        // width and height.
        dialog->chooseItem(settings::Setting::FrameSize, dialog->popUp(settings::Setting::FrameSize)->count() - 1);
        EXPECT_EQ(dialog->width(), 480);
        EXPECT_TRUE(dialog->customWidth->isVisibleTo(dialog));
        // 1 and 99999 are outside the accepted range and are stored as 0; 1000 is kept as it is.
        // The valid width comes last because the saved profile needs it.
        for (const auto& [text, stored] : std::vector<std::pair<QString, qint64>>{{"1", 0}, {"99999", 0}, {"1000", 1000}}) {
            dialog->customWidth->setText(text);
            dialog->customValueChange(dialog->customWidth);
            EXPECT_EQ(defaults.integerForKey(kCustomWidthKey), stored) << text.toStdString();
        }
        dialog->customHeight->setText("500");
        dialog->customValueChange(dialog->customHeight);
        // Has to be set before actionCreateCustomBtn, which opens the name prompt. The prompt
        // exists only during this call, so its saved path is copied out here.
        dialog->setPromptRunner([&](InputFileNameWindowController* prompt) {
            prompt->setCustomFolder(custom_);
            EXPECT_EQ(prompt->customValue(), "custom={1000x500}");
            prompt->nameNameField->setText("P01");  // a shipped name is fine in Custom
            prompt->actionOkBtn();
            savedName = QFileInfo(prompt->savedPath()).completeBaseName();
        });
        dialog->actionCreateCustomBtn();
    });
    settingsButton()->click();
    // One report of 4 for the frame rate, then five of 2 for the size: picking the custom row, the
    // three widths and the height. Refused widths are reported as well.
    EXPECT_EQ(recorder_.flags, (std::vector<int>{4, 2, 2, 2, 2, 2}));
    EXPECT_EQ(bar->choice().framerate, "30");
    EXPECT_EQ(savedName, "P01");
    const OutputProfile saved = OutputProfile::read(custom_ + "/P01.pf");
    EXPECT_EQ(saved.size.selected, "1000x500");
    EXPECT_EQ(saved.fps.selected, "30");
    // The notification made the bar list "Custom" first, still pointing at the chosen category.
    EXPECT_EQ(bar->functionList(), (QStringList{"Custom", "Video", "Audio"}));
    // Video moved from position 1 to 2 when Custom came in front, and the stored position has to
    // follow it.
    EXPECT_EQ(defaults.integerForKey("selectFunListItemIndex"), 2);
    EXPECT_EQ(bar->functionItemTitle(), "Video");
    EXPECT_TRUE(bar->itemSelectView()->isVisibleTo(bar.get()));

    // The Default button brings the profile's own values back.
    bar->setSettingsRunner([&](SettingWindowController* dialog) { dialog->actiondefaultBtn(); });
    settingsButton()->click();
    EXPECT_EQ(recorder_.restores, 1);
    EXPECT_EQ(defaults.stringForKey("framerate_SelectTitle"), "25");
    EXPECT_EQ(defaults.stringForKey("resolution_SelectTitle"), "640x480");
}

TEST_F(FormatBar, NamePromptRefusesUnusableNames) {
    // Creates the file that the name "Taken" in the list below runs into.
    CustomProfileStore(custom_).saveSettingForpf({"[Main]", "ExtName=mp4"}, "Taken");
    int posts = 0;
    QVariantMap last;
    const auto token = platform::NotificationCenter::defaultCenter().addObserver(
        platform::kAddPfFileNotification, [&](const platform::Notification& n) {
            ++posts;
            last = n.userInfo;
        });
    for (const QString& name : {QString(""), QString("  "), QString("a/b"), QString("Taken"), QString(".mine")}) {
        // A new prompt for each name, so that a message left by one refusal cannot pass for that
        // of the next.
        InputFileNameWindowController prompt;
        prompt.setCustomFolder(custom_);
        prompt.nameNameField->setText(name);
        prompt.actionOkBtn();
        EXPECT_NE(prompt.result(), QDialog::Accepted) << name.toStdString();
        EXPECT_FALSE(prompt.messageLabel->text().isEmpty()) << name.toStdString();
    }
    EXPECT_FALSE(QFileInfo::exists(custom_ + "/.mine.pf")) << "a hidden profile would never be listed";
    // A refused name may not announce a profile, since a bar listening for the notification would
    // list its files again for nothing.
    EXPECT_EQ(posts, 0);
    InputFileNameWindowController prompt;
    prompt.setCustomFolder(custom_);
    // The custom value is not interpreted by the prompt: it travels unchanged into the
    // notification, next to the file name.
    prompt.setCustomValue("custom={x}");
    prompt.nameNameField->setText("Fresh");
    prompt.actionOkBtn();
    EXPECT_EQ(prompt.result(), QDialog::Accepted);
    EXPECT_EQ(posts, 1);
    EXPECT_EQ(last.value("fileName").toString(), "Fresh");
    EXPECT_EQ(last.value("value").toString(), "custom={x}");
    EXPECT_TRUE(QFileInfo::exists(custom_ + "/Fresh.pf"));
    // The observer refers to local variables of this test, so it has to be removed before they go
    // out of scope.
    platform::NotificationCenter::defaultCenter().removeObserver(token);
}
