// Every export and settings dialog in every interface language: no label, check box, button or
// pop-up has text wider than the part of it that shows, no text runs into another control, and
// Arabic reads right to left inside its controls (the shared check in tests/support/text_fit.h).
// The output-format bar likewise: its tab titles,
// profile names and header title show whole, or cut with the whole text in a tool tip.
#include "export/profiles/profile_choice.h"
#include "export/profiles/profile_tree.h"
#include "export/ui/export_session.h"
#include "export/ui/export_window_controller.h"
#include "export/ui/input_file_name_window_controller.h"
#include "export/ui/output_format_bar.h"
#include "export/ui/output_format_bar_texts.h"
#include "export/ui/setting_window_controller.h"
#include "export/ui/start_export_window_controller.h"
#include "platform/user_defaults.h"
#include "services/language.h"
#include "widgets/ns_progress_view.h"
#include "widgets/rd_custom_button.h"
#include "widgets/rd_title_button.h"
#include "widgets/zor_button.h"
#include "widgets/zor_button_layout.h"
#include "widgets/zor_image_view.h"

#include "tests/export/qt_print.h"
#include "tests/support/text_fit.h"
#include "tests/support/user_input.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <cmath>
#include <cstring>
#include <functional>
#include <memory>
#include <gtest/gtest.h>

using namespace exportkit;

namespace {

std::string describe(const QRect& r) {
    return "(" + std::to_string(r.x()) + ", " + std::to_string(r.y()) + " " + std::to_string(r.width()) + "x" +
           std::to_string(r.height()) + ")";
}

// Rounded up, so a text 100.2 wide counts as 101 and cannot pass in a space of 100.
int advance(const QWidget* widget, const QString& text) {
    return static_cast<int>(std::ceil(QFontMetricsF(widget->font()).horizontalAdvance(text)));
}

using kestrel::test::expectTextsFit;

// Each test runs once per interface language; the parameter is the index stored under AppLanguage.
class DialogTextFit : public kestrel::test::AllLanguagesTest {
protected:
    using AllLanguagesTest::clearDefaults;
};

}  // namespace

TEST_P(DialogTextFit, ExportDialogWithOptionBoxes) {
    // Hiding the merge box changes the dialog's layout, so both forms are checked, each while
    // running and when finished.
    for (bool mergeHidden : {false, true}) {
        ExportWindowController dialog;
        dialog.setHiddenMergeAllIntoOne(mergeHidden);
        dialog.setInputFileName("clip.mp4");
        dialog.show();
        const std::string name = mergeHidden ? "merge box hidden" : "merge box shown";
        ExportSession session(&dialog);
        session.begin();
        session.setProgress(0.5);
        // The lower bound keeps the check from passing on a dialog that shows hardly any text; the
        // finished state below must reach 7.
        EXPECT_GE(expectTextsFit(&dialog, name + ", running", arabic(), {dialog.outputPathTextFiled}), 6);
        session.finishSucceeded("/somewhere/20240102030405.mp4", services::localized("Cutterfinishedstring"));
        EXPECT_GE(expectTextsFit(&dialog, name + ", finished", arabic(), {dialog.outputPathTextFiled}), 7);
        // The whole result line stays reachable when it had to be cut.
        if (dialog.succeededLabel->text().contains(QChar(0x2026))) {
            EXPECT_TRUE(dialog.succeededLabel->toolTip().contains("20240102030405.mp4"));
        }
    }
}

// A failed job's line names a long file and says why: the reason shows whole (the file's name
// may break inside itself), in lines that fit, clear of Start and Close; a job started again and
// finished puts its line back under the progress row.
TEST_P(DialogTextFit, ExportDialogAfterAFailure) {
    // Built as a failed job reports it, file name first and then the translated reason, and long
    // enough that it has to break into several lines.
    const QString line = QStringLiteral("Holiday at the lake with the whole family and our friends from Hamburg.mp4: ") +
                         services::localized(QStringLiteral("FailureSourceMissing"));
    QStringList alerts;
    // The alert is collected instead of shown. The hook is shared by all sessions and holds a
    // reference to the local list, so it is taken out again at the end of the test.
    ExportSession::setFailureAlert([&](QWidget*, const QString& text) { alerts << text; });
    StartExportWindowController editor;
    editor.setInputFileName("Holiday.mp4");
    ExportWindowController cutter;
    cutter.setInputFileName("Holiday.mp4");
    for (ExportDialogBase* dialog : std::initializer_list<ExportDialogBase*>{&editor, &cutter}) {
        const std::string name = dialog == &editor ? "format dialog" : "options dialog";
        SCOPED_TRACE(name);
        ExportSession session(dialog);
        // Start only calls this block; beginning the session in it is what puts the dialog into
        // its running state, which the assertions after each click rely on.
        dialog->setStartExportCallbackBlock([&](const QString&) { session.begin(); });
        dialog->show();
        kestrel::test::click(dialog->startBtn);
        ASSERT_TRUE(dialog->exporting());
        // Line place and dialog size are noted before the failure, because a failure may rearrange
        // the dialog; the successful run further down must bring both back exactly.
        const QRect finishedLine = dialog->succeededLabel->geometry();
        const QSize size = dialog->size();
        session.finishFailed(line);
        // One failure gives one alert. The list is emptied so that the second dialog is counted
        // from zero too.
        ASSERT_EQ(alerts.size(), 1);
        alerts.clear();
        QLabel* shown = dialog->succeededLabel;
        ASSERT_TRUE(shown->isVisible());
        EXPECT_FALSE(shown->text().contains(QChar(0x2026))) << shown->text().toStdString();
        // Breaking the line puts a line break in place of a blank or inside the file name, so both
        // sides are compared without either: "lake\nwith" and "lake with" both become "lakewith".
        // What is left must match, so no character of the message is lost.
        EXPECT_EQ(QString(shown->text()).remove('\n').remove(' '), QString(line).remove(' ')) << shown->text().toStdString();
        const QFontMetricsF metrics(shown->font());
        const QStringList lines = shown->text().split('\n');
        // Line spacing can be fractional while the label's height is whole, hence the one pixel of
        // slack: three lines of 15.4 need 46.2 and pass in a label 46 high.
        EXPECT_LE(lines.size() * metrics.lineSpacing(), shown->height() + 1);
        for (const QString& each : lines) EXPECT_LE(metrics.horizontalAdvance(each), shown->contentsRect().width()) << each.toStdString();
        for (const QWidget* button : {static_cast<QWidget*>(dialog->startBtn), static_cast<QWidget*>(dialog->closeBtn)})
            EXPECT_FALSE(shown->geometry().intersects(button->geometry())) << describe(shown->geometry()) << " " << describe(button->geometry());
        // Room made for the message must not push Close out of the dialog.
        EXPECT_TRUE(dialog->rect().contains(dialog->closeBtn->geometry()));
        expectTextsFit(dialog, name + ", failed", arabic(), {dialog->outputPathTextFiled});

        // Start is clicked from the failed state, so the second run has to clear the broken
        // message and its layout by itself.
        kestrel::test::click(dialog->startBtn);
        ASSERT_TRUE(dialog->exporting());
        session.finishSucceeded("/somewhere/20240102030405.mp4");
        EXPECT_EQ(dialog->succeededLabel->geometry(), finishedLine);
        EXPECT_EQ(dialog->size(), size);
        EXPECT_FALSE(dialog->succeededLabel->text().contains('\n'));
        dialog->hide();
    }
    ExportSession::setFailureAlert(nullptr);
}

// The start-export dialog in two of its uses: reversing, with format and quality to choose, and
// GIF making.
TEST_P(DialogTextFit, ExportDialogWithFormatAndQuality) {
    StartExportWindowController reverse;
    reverse.setIsReverse(true);
    reverse.setInputFileName("a.mkv");
    reverse.show();
    // Each quality puts another title on its button, so every one is measured and not just the one
    // the dialog opens with.
    for (int quality = 0; quality < 3; ++quality) {
        reverse.menuClicked(StartExportWindowController::kQualityMenu, quality);
        EXPECT_GE(expectTextsFit(&reverse, "reverse, quality " + std::to_string(quality), arabic(), {reverse.outputPathTextFiled}), 7);
    }
    reverse.menuClicked(StartExportWindowController::kFormatMenu, 1);
    expectTextsFit(&reverse, "reverse, mp4", arabic(), {reverse.outputPathTextFiled});

    StartExportWindowController gif;
    gif.setIsExportGif(true);
    gif.show();
    ExportSession session(&gif);
    session.begin();
    // The bound is lower than for reversing, as the GIF dialog shows fewer texts.
    EXPECT_GE(expectTextsFit(&gif, "gif, running", arabic(), {gif.outputPathTextFiled}), 4);
}

TEST_P(DialogTextFit, SettingsDialog) {
    // One form of the settings dialog: the flags are passed to it before it lays itself out, and
    // customValues stores a custom size and bit rate first.
    struct Layout {
        const char* name;
        qint64 fileType;
        bool advanced;
        bool joiner;
        bool customValues;
    };
    for (const Layout& layout : {Layout{"video", 1, false, false, false}, Layout{"audio", 2, false, false, false},
                                 Layout{"advanced, custom size", 1, true, false, true},
                                 Layout{"joiner, custom size and bit rate", 1, false, true, true}}) {
        // The joiner keeps its choices under keys of its own, so the custom values must go under
        // the set that this form of the dialog uses.
        const ChoiceKeys& keys = layout.joiner ? ChoiceKeys::joiner() : ChoiceKeys::editor();
        if (layout.customValues) {
            platform::UserDefaults::standard().setString(keys.resolution, kCustomValue);
            platform::UserDefaults::standard().setString(keys.bitrate, kCustomValue);
        }
        // Built after the defaults are stored and displayed after its setters are called, so that
        // the custom form is the one measured; it has to be at least 480 wide instead of 360.
        SettingWindowController dialog;
        dialog.setFileType(layout.fileType);
        dialog.setAdvanced(layout.advanced);
        dialog.setJoinner(layout.joiner);
        dialog.displayViewChildes();
        dialog.show();
        EXPECT_GE(dialog.width(), layout.customValues ? 480 : 360);
        EXPECT_GE(expectTextsFit(&dialog, layout.name, arabic()), layout.fileType == 2 ? 12 : 20);
        // The stored choices go so that they do not leak into the next layout. The language is
        // stored again right after, so that the remaining layouts are still checked in the
        // language under test.
        clearDefaults();
        platform::UserDefaults::standard().setInteger("AppLanguage", GetParam());
    }
}

TEST_P(DialogTextFit, CustomProfileNamePrompt) {
    InputFileNameWindowController prompt;
    prompt.show();
    // The size without a message is the baseline for the growth expected at the end.
    EXPECT_EQ(prompt.size(), QSize(380, 141));
    expectTextsFit(&prompt, "no message", arabic());
    for (const char* key : {"CustomProfileNameEmptyMessage", "CustomProfileNameSlashMessage", "CustomProfileNameExistsMessage"}) {
        prompt.showMessage(services::localized(key));
        expectTextsFit(&prompt, key, arabic());
    }
    // The longest message of all, with a path and a system reason after the translated text: the
    // prompt has to grow in height to hold it.
    prompt.showMessage(services::localized("CustomProfileSaveFailedMessage") +
                       " /home/someone/.local/share/Kestrel/Custom/My profile.pf: Permission denied");
    EXPECT_GT(prompt.height(), 141);
    expectTextsFit(&prompt, "save failed", arabic());
}

namespace {

const QString kEllipsis(QChar(0x2026));

// A profile name under its picture: whole, or cut with the whole name in the button's tool tip;
// never under the settings button (bottom right) nor over the picture.
void expectProfileNamesFit(const OutputFormatBar& bar, const std::string& state) {
    for (kestrel::widgets::ZorButton* button : bar.functionItemButtons()) {
        // Tags count from 1 and the list from 0, so the button tagged 1 shows item 0.
        const QString name = exportkit::profileTitle(bar.functionItemChilds().value(static_cast<int>(button->tag()) - 1));
        const std::string where = state + ", profile \"" + name.toStdString() + "\"";
        const auto* label = button->findChild<QLabel*>("profileNameLabel");
        const auto* settings = button->findChild<QPushButton*>("settingsButton");
        ASSERT_NE(label, nullptr) << where;
        ASSERT_NE(settings, nullptr) << where;
        // A name too long for one line may take two, broken at a blank; each line fits.
        const QStringList lines = label->text().split(QLatin1Char('\n'));
        EXPECT_LE(lines.size(), 2) << where;
        for (const QString& line : lines) EXPECT_LE(advance(label, line), label->contentsRect().width()) << where;
        // Room is needed for as many lines as the name takes: two lines of a font 14 high need a
        // label of at least 28.
        EXPECT_GE(label->height(), static_cast<int>(lines.size()) * QFontMetrics(label->font()).height()) << where;
        EXPECT_TRUE(button->rect().contains(label->geometry())) << where << " at " << describe(label->geometry());
        EXPECT_FALSE(label->geometry().intersects(settings->geometry()))
            << where << " at " << describe(label->geometry()) << " runs under the settings button at " << describe(settings->geometry());
        const kestrel::widgets::ZorLayoutInput face = button->layoutInput();
        // A button without a picture has nothing the name could run into. Otherwise the picture's
        // place is worked out from the layout values, and its bottom edge may touch the label's
        // top but not pass it.
        if (!face.picture.isEmpty()) {
            const QRectF picture(kestrel::widgets::zorPictureOrigin(face), face.picture);
            EXPECT_LE(picture.bottom(), label->geometry().top()) << where << " runs into its picture";
        }
        // The line break is turned back into a blank first, so a name that only wraps counts as
        // whole and must have no tool tip. Any other difference means a cut, which must show an
        // ellipsis and carry the full name in the tool tip.
        if (QString(label->text()).replace(QLatin1Char('\n'), QLatin1Char(' ')) == name) {
            EXPECT_TRUE(button->toolTip().isEmpty()) << where;
        } else {
            EXPECT_TRUE(label->text().contains(kEllipsis)) << where << " shows \"" << label->text().toStdString() << "\"";
            EXPECT_EQ(button->toolTip(), name) << where;
        }
    }
}

// The header names the chosen profile: whole, or cut at its end with the whole title in the tool
// tip; it stays inside the header and clear of the arrow shown on small screens.
void expectHeaderFits(const OutputFormatBar& bar, const std::string& state) {
    const kestrel::widgets::ZorButton* header = bar.showFunctionBtn();
    // The selected index counts from 1 as the tags do, hence the step back by one.
    const QString whole = exportkit::headerTitle(bar.functionItemChilds().value(static_cast<int>(bar.selectItemIndex()) - 1));
    const QString shown = header->contentTitle();
    const std::string where = state + ", header \"" + shown.toStdString() + "\"";
    kestrel::widgets::ZorLayoutInput layout = header->layoutInput();
    // The layout's text width is replaced by the measured width of the title shown, so that the
    // rectangle worked out next is the one these words need.
    layout.text.setWidth(advance(header, shown));
    const QRectF drawn = kestrel::widgets::zorTitleRect(layout);
    EXPECT_TRUE(QRectF(header->rect()).contains(drawn)) << where;
    for (const kestrel::widgets::ZorImageView* arrow : header->findChildren<kestrel::widgets::ZorImageView*>())
        EXPECT_FALSE(drawn.intersects(QRectF(arrow->geometry()))) << where << " runs into the arrow";
    if (shown == whole) {
        EXPECT_TRUE(header->toolTip().isEmpty()) << where;
    } else {
        // Only the profile's name may be shortened: the fixed words, which are the header title
        // for an empty name, must still stand whole before it.
        EXPECT_TRUE(shown.startsWith(exportkit::headerTitle(QString())) && shown.endsWith(kEllipsis)) << where;
        EXPECT_EQ(header->toolTip(), whole) << where;
    }
}

// Tab titles are held to a stricter rule than names and header: the whole title must fit, and a
// tool tip does not make up for a cut one.
void expectTabTitlesFit(const OutputFormatBar& bar, const std::string& state) {
    for (const kestrel::widgets::RDCustomButton* tab : bar.functionItems()) {
        const kestrel::widgets::RDTitleButton* title = tab->titleBtn();
        ASSERT_TRUE(title->attributedStringTitle().has_value()) << state;
        const services::ButtonTitle& text = *title->attributedStringTitle();
        // A title with a font of its own is measured in that font, since the button's font would
        // give another width.
        const QFont font = text.hasFont ? text.font : title->font();
        // The title button reaches past the tab's sides; the tab shows only its own width.
        const int room = (title->geometry() & tab->rect()).width();
        // The room is the overlap of title button and tab: a title button from -10 to 110 on a tab
        // 100 wide leaves 100.
        EXPECT_LE(static_cast<int>(std::ceil(QFontMetricsF(font).horizontalAdvance(text.text))), room)
            << state << ", tab \"" << text.text.toStdString() << "\"";
    }
}

}  // namespace

TEST_P(DialogTextFit, OutputFormatBar) {
    // The shipped trees, and a custom profile whose name cannot fit (the header grows up to
    // nearly the bar's width, so it is longer than that).
    const QString customFolder = customProfileFolder();
    // The folder and the profile in it must exist before the bar loads, or there would be no long
    // name to cut.
    ASSERT_TRUE(QDir().mkpath(customFolder));
    const QString longName = "Family holiday clips for the big screen in the living room, the kitchen and the garden house of the grandparents";
    QFile custom(customFolder + "/" + longName + ".pf");
    ASSERT_TRUE(custom.open(QIODevice::WriteOnly));
    custom.write("[Main]\nExtName=mp4\n[Parameter]\nvcodec=h264,{h264}\nacodec=aac,{aac}\n");
    // Closing writes out what is still buffered, so the bars below read the complete profile.
    custom.close();

    for (const bool joiner : {false, true}) {
        // The header shows its arrow on small screens, so a low screen is tried beside a high one
        // to test the title against it.
        for (const int screenHeight : {1080, 700}) {
            QWidget host;
            host.resize(1000, OutputFormatBar::kHeight);
            OutputFormatBar bar(joiner ? FormatBarConfig::joiner() : FormatBarConfig::editor(), &host);
            // A runner that does nothing keeps a settings dialog from being run during the walk
            // through the profiles.
            bar.setSettingsRunner([](SettingWindowController*) {});
            bar.setScreenHeight(screenHeight);
            bar.resize(host.size());
            bar.load();
            host.show();
            const std::string state = std::string(joiner ? "joiner" : "editor") + ", screen " + std::to_string(screenHeight);
            // The order matters as well as the names: the checks after the walk take tab 0 as
            // Custom and tab 1 as Video.
            ASSERT_EQ(bar.functionList(), QStringList({"Custom", "Video", "Audio"})) << state;
            expectTabTitlesFit(bar, state);
            int cut = 0;
            for (kestrel::widgets::RDCustomButton* tab : bar.functionItems()) {
                bar.actionFunctionItem(tab);
                for (kestrel::widgets::ZorButton* profile : bar.functionItemButtons()) {
                    // Each profile is really chosen, because the header takes its title from the
                    // choice; names and header are then checked again in that state.
                    bar.actionFunctionItemScrollChild(profile);
                    const std::string chosen = state + ", chosen " + bar.functionItemTitle().toStdString() + "/" +
                                               bar.functionItemChilds().value(static_cast<int>(profile->tag()) - 1).toStdString();
                    expectProfileNamesFit(bar, chosen);
                    expectHeaderFits(bar, chosen);
                    // Counts the choices whose header was cut, which is what a tool tip on the
                    // header means. Without one the walk would never have tested the cut form.
                    cut += !bar.showFunctionBtn()->toolTip().isEmpty();
                }
            }
            // The long custom name is the one that must be cut; the shipped names fit under their
            // pictures.
            EXPECT_GE(cut, 1) << state;
            // Back on the Custom tab, the first button is the long name written above, and its
            // tool tip must give it in full.
            bar.actionFunctionItem(bar.functionItems()[0]);
            EXPECT_EQ(bar.functionItemButtons()[0]->toolTip(), longName) << state;
            bar.actionFunctionItem(bar.functionItems()[1]);
            for (const kestrel::widgets::ZorButton* profile : bar.functionItemButtons())
                EXPECT_TRUE(profile->toolTip().isEmpty()) << state << ", " << profile->tag();
        }
    }
    // The folder lies outside the test's own objects, so it is removed here; otherwise the long
    // name would turn up in later tests that load the custom profiles.
    QDir(customFolder).removeRecursively();
}

KESTREL_ALL_LANGUAGES(DialogTextFit);
