// The two export dialogs driven as a user and an owning tool would: the remembered folder, the
// proposed names, the Start/Stop block and every end state through ExportSession.
#include "export/ui/export_session.h"
#include "export/ui/export_window_controller.h"
#include "export/ui/start_export_window_controller.h"
#include "platform/user_defaults.h"
#include "services/language.h"
#include "widgets/ns_progress_view.h"
#include "widgets/zor_button.h"

#include "tests/export/qt_print.h"
#include "tests/support/media_fixtures.h"
#include "tests/support/temp_dir.h"
#include "tests/support/user_input.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QTimer>
#include <QScreen>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTest>
#include <gtest/gtest.h>
#include <functional>
#include <memory>
#include <vector>

using namespace exportkit;
using kestrel::test::TempDir;
using kestrel::test::writeBytes;

namespace {

void click(kestrel::widgets::ZorButton* button) {
    QTest::mouseClick(button, Qt::LeftButton, {}, button->rect().center());
    QApplication::processEvents();  // folder and open actions run from the main queue
}

// Runs act on the menu the next click opens, from inside the menu's own loop once it is up and
// laid out; act closes it.
class OnNextMenu {
public:
    explicit OnNextMenu(std::function<void(QMenu*)> act) : act_(std::move(act)) {
        look_.setInterval(20);
        QObject::connect(&look_, &QTimer::timeout, [this] {
            auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            if (!menu || !menu->isVisible() || menu->width() <= 0) return;
            look_.stop();
            act_(menu);
        });
        look_.start();
    }

private:
    std::function<void(QMenu*)> act_;
    QTimer look_;
};

// Runs body once in each language of the strings tables, then sets the language back.
void inEveryLanguage(const std::function<void(int index)>& body) {
    platform::UserDefaults& defaults = platform::UserDefaults::standard();
    const qint64 before = defaults.integerForKey("AppLanguage");
    for (int index = 0; index < services::Language::kLanguageCount; ++index) {
        defaults.setInteger("AppLanguage", index);
        services::Language::setLanguage();
        body(index);
    }
    defaults.setInteger("AppLanguage", before);
    services::Language::setLanguage();
}

class ExportDialogs : public ::testing::Test {
protected:
    void SetUp() override {
        platform::UserDefaults::standard().removeObjectForKey("kOutputDir");
        folder_ = QString::fromStdString(dir_.path());
        ExportSession::setFailureAlert([this](QWidget*, const QString& text) { alerts_.append(text); });
    }
    void TearDown() override {
        session_.reset();
        startDialog_.reset();
        platform::UserDefaults::standard().removeObjectForKey("kOutputDir");
    }

    // Which tool opens the start-export dialog.
    enum class Tool { Reverse, GifMaker, PictureSequence };

    // The start-export dialog as the tool opens it for input: prepared, loaded by its session
    // (session()) and shown. A dialog shown before goes.
    StartExportWindowController& showStartDialog(Tool tool, const QString& input) {
        session_.reset();
        startDialog_ = std::make_unique<StartExportWindowController>();
        prepare(*startDialog_);
        startDialog_->setIsReverse(tool == Tool::Reverse);
        startDialog_->setIsExportGif(tool != Tool::Reverse);
        startDialog_->setIsExportJpg(tool == Tool::PictureSequence);
        startDialog_->setInputFileName(input);
        session_ = std::make_unique<ExportSession>(startDialog_.get());
        startDialog_->show();
        return *startDialog_;
    }
    ExportSession& session() { return *session_; }

    template <class Dialog>
    void prepare(Dialog& dialog) {
        dialog.setFolderChooser([this](const QString&) { return folder_; });
        dialog.setStopConfirmer([this](const QString& key) {
            stopQuestions_.append(key);
            return confirmStop_;
        });
        dialog.setRevealer([this](const QString& path) {
            revealed_.append(path);
            return true;
        });
        dialog.setStartExportCallbackBlock([this](const QString& path) { calls_.append(path); });
    }

    TempDir dir_;
    QString folder_;
    QStringList calls_, alerts_, revealed_, stopQuestions_;
    bool confirmStop_ = true;
    std::unique_ptr<StartExportWindowController> startDialog_;
    std::unique_ptr<ExportSession> session_;
};

}  // namespace

TEST_F(ExportDialogs, FolderIsRememberedAcrossDialogs) {
    {
        ExportWindowController dialog;
        prepare(dialog);
        dialog.loadWindow();
        EXPECT_EQ(dialog.outputPath(), ExportDialogBase::defaultOutputFolder());
        dialog.setFolderChooser([](const QString&) { return QString(); });  // cancelled panel
        click(dialog.selectOutputDirBtn);
        EXPECT_EQ(dialog.outputPath(), ExportDialogBase::defaultOutputFolder());
        dialog.setFolderChooser([this](const QString&) { return folder_ + "/"; });
        click(dialog.selectOutputDirBtn);
        EXPECT_EQ(dialog.outputPath(), folder_);
        EXPECT_EQ(dialog.outputPathTextFiled->text(), folder_);
    }
    StartExportWindowController later;
    later.loadWindow();
    EXPECT_EQ(later.outputPath(), folder_);
    EXPECT_EQ(platform::UserDefaults::standard().stringForKey("kOutputDir"), folder_);
}

// The folder button opens a chooser of folders that says so, in the interface language: its
// title as the joiner's folder chooser words it, and Qt's own labels ("Look in:", "Directory:",
// "Files of type:") in the language too, never left as English shows them (Portuguese, which Qt
// ships for Brazil alone, included).
TEST_F(ExportDialogs, TheFolderButtonOpensAChooserTitledForAFolder) {
    QStringList englishLabels;
    inEveryLanguage([&](int index) {
        SCOPED_TRACE(services::Language::languageFolder(index).toStdString());
        ExportWindowController dialog;
        dialog.loadWindow();
        dialog.show();
        QString title;
        QStringList labels;
        bool folders = false;
        QTimer look;
        look.setInterval(20);
        QObject::connect(&look, &QTimer::timeout, [&] {
            auto* chooser = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
            if (!chooser || !chooser->isVisible()) return;
            look.stop();
            title = chooser->windowTitle();
            folders = chooser->fileMode() == QFileDialog::Directory;
            for (const char* name : {"lookInLabel", "fileNameLabel", "fileTypeLabel"}) {
                const auto* label = chooser->findChild<QLabel*>(QString::fromLatin1(name));
                labels << (label ? label->text() : QString());
            }
            chooser->reject();
        });
        look.start();
        click(dialog.selectOutputDirBtn);
        ASSERT_TRUE(QTest::qWaitFor([&] { return !title.isEmpty(); }, 10000)) << "no chooser opened";
        EXPECT_TRUE(folders);
        EXPECT_EQ(title, services::localized(QStringLiteral("Main_Sel_Dir_Hit")));
        EXPECT_NE(title, services::localized(QStringLiteral("Main_Sel_File_Hit")));
        EXPECT_EQ(dialog.outputPath(), ExportDialogBase::defaultOutputFolder());  // the chooser was cancelled
        ASSERT_EQ(labels.size(), 3);
        if (index == 0) {
            englishLabels = labels;
            EXPECT_EQ(labels.first(), QStringLiteral("Look in:"));
            return;
        }
        for (qsizetype i = 0; i < labels.size(); ++i) {
            EXPECT_FALSE(labels[i].isEmpty()) << "label " << i;
            EXPECT_NE(labels[i], englishLabels.value(i)) << "the chooser's label stays English: " << labels[i].toStdString();
        }
    });
}

TEST_F(ExportDialogs, StartProposesAFreeDateNameWithTheInputExtension) {
    platform::UserDefaults::standard().setString("kOutputDir", folder_ + "/made/on/start");
    ExportWindowController dialog;
    prepare(dialog);
    dialog.setInputFileName("clip.MOV");
    dialog.loadWindow();
    click(dialog.startBtn);
    ASSERT_EQ(calls_.size(), 1);
    const QFileInfo first(calls_[0]);
    EXPECT_EQ(first.absolutePath(), folder_ + "/made/on/start");
    EXPECT_TRUE(QFileInfo(first.absolutePath()).isDir());  // the folder is made before the job
    EXPECT_EQ(first.suffix(), "MOV");
    EXPECT_TRUE(QRegularExpression("^\\d{14}$").match(first.completeBaseName()).hasMatch());
    EXPECT_EQ(dialog.outputFileName(), first.fileName());

    // A file already there is never proposed again.
    writeBytes(calls_[0].toStdString(), "taken");
    click(dialog.startBtn);
    ASSERT_EQ(calls_.size(), 2);
    EXPECT_NE(calls_[1], calls_[0]);
    EXPECT_FALSE(QFileInfo::exists(calls_[1]));

    dialog.setInputFileName("noextension");
    click(dialog.startBtn);
    ASSERT_EQ(calls_.size(), 3);
    EXPECT_FALSE(QFileInfo(calls_[2]).fileName().contains('.'));
}

TEST_F(ExportDialogs, EveryOutcomeLeavesTheRunningState) {
    platform::UserDefaults::standard().setString("kOutputDir", folder_);
    ExportWindowController dialog;
    prepare(dialog);
    dialog.setInputFileName("a.mp4");
    ExportSession session(&dialog);
    dialog.setStartExportCallbackBlock([&](const QString& path) {
        calls_.append(path);
        if (!dialog.exporting()) session.begin();
    });
    dialog.show();

    const auto startRun = [&] {
        click(dialog.startBtn);
        ASSERT_TRUE(dialog.exporting());
        EXPECT_EQ(dialog.startBtn->contentTitle(), services::localized("Stop"));
        EXPECT_TRUE(dialog.progressView->isVisible());
        session.setProgress(0.5);
        EXPECT_FLOAT_EQ(dialog.progressView->progress(), 0.5f);
    };
    const auto expectReady = [&] {
        EXPECT_FALSE(dialog.exporting());
        EXPECT_TRUE(dialog.startBtn->isVisible());
        EXPECT_EQ(dialog.startBtn->contentTitle(), services::localized("Start"));
        EXPECT_FALSE(dialog.openBtn->isVisible());
        EXPECT_FALSE(dialog.progressView->isVisible());
    };

    // Stopped: Start while running asks first; a refusal sends nothing.
    startRun();
    confirmStop_ = false;
    click(dialog.startBtn);
    EXPECT_EQ(calls_.size(), 1);
    confirmStop_ = true;
    click(dialog.startBtn);
    ASSERT_EQ(calls_.size(), 2);
    EXPECT_EQ(calls_[1], calls_[0]);  // the stop request names the running output
    EXPECT_EQ(stopQuestions_.last(), "StopExportMessage");
    session.finishStopped();
    expectReady();
    EXPECT_TRUE(alerts_.isEmpty());

    // Failed: the message is the alert, and stays in the dialog as its result line with Close
    // offered beside Start, as a finished job's line stays with Open and Close.
    startRun();
    session.finishFailed(QString("a.mp4: disk full"));
    EXPECT_FALSE(dialog.exporting());
    EXPECT_EQ(alerts_, QStringList{"a.mp4: disk full"});
    EXPECT_TRUE(dialog.startBtn->isVisible());
    EXPECT_EQ(dialog.startBtn->contentTitle(), services::localized("Start"));
    EXPECT_TRUE(dialog.closeBtn->isVisible());
    EXPECT_FALSE(dialog.openBtn->isVisible());
    EXPECT_FALSE(dialog.progressView->isVisible());
    EXPECT_TRUE(dialog.succeededLabel->isVisible());
    EXPECT_EQ(dialog.succeededLabel->text(), "a.mp4: disk full");
    EXPECT_FALSE(dialog.startBtn->geometry().intersects(dialog.closeBtn->geometry()));
    // Started again from there, the line and Close go; Start stops the new run.
    startRun();
    EXPECT_FALSE(dialog.closeBtn->isVisible());
    EXPECT_FALSE(dialog.succeededLabel->isVisible());
    session.finishFailed(QString("a.mp4: disk full"));
    click(dialog.closeBtn);
    EXPECT_FALSE(dialog.isVisible());
    dialog.show();
    startRun();
    session.finishStopped();
    expectReady();

    // Closing the window while running is a stop request and keeps it open.
    startRun();
    const qsizetype before = calls_.size();
    dialog.close();
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_EQ(calls_.size(), before + 1);

    // Finished: Open and Close offered; Open reveals the written file and closes.
    const QString written = folder_ + "/result(2).mp4";
    session.finishSucceeded(written);
    EXPECT_FALSE(dialog.exporting());
    EXPECT_FALSE(dialog.startBtn->isVisible());
    EXPECT_TRUE(dialog.openBtn->isVisible());
    EXPECT_TRUE(dialog.closeBtn->isVisible());
    EXPECT_FLOAT_EQ(dialog.progressView->progress(), 1.0f);
    EXPECT_EQ(dialog.outputFileName(), "result(2).mp4");
    EXPECT_TRUE(dialog.succeededLabel->isVisible());
    // The finished line says it is done before the name, as in every export dialog.
    EXPECT_EQ(dialog.succeededLabel->text(), services::localized("Succeeded converting!") + " result(2).mp4");
    click(dialog.openBtn);
    EXPECT_EQ(revealed_, QStringList{written});
    EXPECT_FALSE(dialog.isVisible());
}

// The GIF maker's finished caption has a key of its own; in every language it reads as the
// caption of the other export dialogs, so the finished line has one wording everywhere.
TEST(ExportFinishedLine, TheGifMakersCaptionReadsAsTheOthersInEveryLanguage) {
    inEveryLanguage([](int index) {
        EXPECT_EQ(services::localized("gif_miker_SucceededConverting!"), services::localized("Succeeded converting!"))
            << "language " << index;
    });
}

// Each caption's box stops short of its field, so a caption read right to left (which ends at
// its box's right edge) does not touch the field, in every language's widths.
TEST(ExportDialogCaptions, StopShortOfTheirFieldsInEveryLanguage) {
    inEveryLanguage([](int index) {
        StartExportWindowController reverse;
        reverse.setIsReverse(true);
        reverse.setInputFileName("clip.mp4");
        reverse.loadWindow();
        ExportWindowController plain;
        plain.loadWindow();
        const auto leftOf = [](const QWidget* widget) { return widget->mapTo(widget->window(), QPoint(0, 0)).x(); };
        const auto rightOf = [](const QWidget* widget) { return widget->mapTo(widget->window(), QPoint(widget->width(), 0)).x(); };
        struct Pair {
            const char* what;
            QWidget* caption;
            QWidget* field;
        };
        for (const Pair& pair : {Pair{"reverse folder", reverse.outputTitleLabel, reverse.outputPathBox},
                                 Pair{"reverse format", reverse.outputFormatLabel, reverse.outputFormatBtn},
                                 Pair{"reverse progress", reverse.progressTitlelabel, reverse.progressView},
                                 Pair{"folder", plain.outputTitleLabel, plain.outputPathBox},
                                 Pair{"progress", plain.progressTitlelabel, plain.progressView}})
            EXPECT_GE(leftOf(pair.field) - rightOf(pair.caption), 6) << pair.what << " in language " << index;
    });
}

TEST_F(ExportDialogs, OptionBoxesAndProgressPlacement) {
    ExportWindowController hidden;
    hidden.loadWindow();
    EXPECT_EQ(hidden.height() - hidden.progressGroup->geometry().bottom() - 1, 78);
    EXPECT_TRUE(hidden.mergeAllIntoOne->isHidden());

    ExportWindowController shown;
    shown.setHiddenMergeAllIntoOne(false);
    shown.setIsMergeAllIntoOne(true);
    ExportSession session(&shown);
    EXPECT_EQ(shown.height() - shown.progressGroup->geometry().bottom() - 1, 63);
    EXPECT_TRUE(shown.mergeAllIntoOne->selected());
    shown.show();
    session.finishSucceeded(folder_ + "/x.mp4");
    click(shown.mergeAllIntoOne);
    EXPECT_FALSE(shown.isMergeAllIntoOne());
    EXPECT_TRUE(shown.startBtn->isVisible());  // a changed option offers Start again
    EXPECT_FALSE(shown.openBtn->isVisible());
}

TEST_F(ExportDialogs, ReverseNamesAfterTheInputWithTheChosenFormat) {
    platform::UserDefaults::standard().setString("kOutputDir", folder_);
    StartExportWindowController& dialog = showStartDialog(Tool::Reverse, "a.mkv");
    ExportSession& session = this->session();
    EXPECT_EQ(dialog.allowedOutputTypes().size(), 20);
    EXPECT_EQ(dialog.qualityMenuIndex(), 0);  // opens at High
    EXPECT_TRUE(dialog.qualityBtn->contentTitle().contains(services::localized(QStringLiteral("High(Lager file size)"))));
    click(dialog.startBtn);
    ASSERT_EQ(calls_.size(), 1);
    EXPECT_TRUE(QRegularExpression("/a_\\d{14}\\.mkv$").match(calls_[0]).hasMatch()) << calls_[0].toStdString();
    EXPECT_FALSE(dialog.outputFormatBtn->isEnabled());  // menus wait for the job
    session.begin();
    session.finishStopped();
    EXPECT_TRUE(dialog.outputFormatBtn->isEnabled());

    dialog.menuClicked(StartExportWindowController::kFormatMenu, int(dialog.allowedOutputTypes().indexOf("mp3")));
    dialog.menuClicked(StartExportWindowController::kQualityMenu, 2);
    EXPECT_EQ(dialog.qualityMenuIndex(), 2);
    click(dialog.startBtn);
    ASSERT_EQ(calls_.size(), 2);
    EXPECT_TRUE(QRegularExpression("/a_\\d{14}\\.mp3$").match(calls_[1]).hasMatch()) << calls_[1].toStdString();

    // Picking a row after a finished export brings Start back.
    session.begin();
    session.finishSucceeded(calls_[1]);
    EXPECT_FALSE(dialog.startBtn->isVisible());
    dialog.menuClicked(StartExportWindowController::kQualityMenu, 0);
    EXPECT_TRUE(dialog.startBtn->isVisible());

    StartExportWindowController audio;
    audio.setIsReverse(true);
    audio.setIsAudioInput(true);
    audio.loadWindow();
    EXPECT_EQ(audio.allowedOutputTypes().size(), 11);
}

// Both drop-downs open where a person clicks them and take the row picked in them; the next click
// in the dialog then reaches its control (a menu with no area stays logically open and eats it).
TEST_F(ExportDialogs, ReverseFormatAndQualityMenusOpenAndTakeThePickedRow) {
    platform::UserDefaults::standard().setString("kOutputDir", folder_);
    struct Pick {
        const char* format;
        int quality;
    };
    const Pick picks[] = {{"mp3", 2}, {"mov", 0}, {"Original", 1}};
    StartExportWindowController& dialog = showStartDialog(Tool::Reverse, "a.mkv");
    ExportSession& session = this->session();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    const QStringList qualityRows = {services::localized(QStringLiteral("High(Lager file size)")),
                                     services::localized(QStringLiteral("Normal")),
                                     services::localized(QStringLiteral("Low(Smaller file size)"))};
    for (const Pick& pick : picks) {
        SCOPED_TRACE(pick.format);
        auto formatChosen = kestrel::test::chooseInNextMenu(QString::fromLatin1(pick.format));
        kestrel::test::click(dialog.outputFormatBtn);
        ASSERT_TRUE(kestrel::test::waitUntil([&] { return *formatChosen && !QApplication::activePopupWidget(); }, 10000));
        EXPECT_EQ(dialog.allowedOutputTypes().value(dialog.mainMenuIndex()), QString::fromLatin1(pick.format));

        auto qualityChosen = kestrel::test::chooseInNextMenu(qualityRows.at(pick.quality));
        kestrel::test::click(dialog.qualityBtn);
        ASSERT_TRUE(kestrel::test::waitUntil([&] { return *qualityChosen && !QApplication::activePopupWidget(); }, 10000));
        EXPECT_EQ(dialog.qualityMenuIndex(), pick.quality);

        const int before = calls_.size();
        kestrel::test::click(dialog.startBtn);
        QApplication::processEvents();
        ASSERT_EQ(calls_.size(), before + 1) << "the click after the menus did not reach Start";
        const QString extension = QString::fromLatin1(pick.format) == "Original" ? QStringLiteral("mkv") : QString::fromLatin1(pick.format);
        EXPECT_TRUE(QRegularExpression(QStringLiteral("/a_\\d{14}\\.%1$").arg(extension)).match(calls_.last()).hasMatch())
            << calls_.last().toStdString();
        session.begin();
        session.finishStopped();
    }
}

// The 20-row format menu of a video opens wholly on the screen wherever the dialog stands (the
// screen here is 600 high, lower than the menu), as the program shows it (its dark look keeps
// pop-ups inside their window where the screen allows), and every row can be reached: with the
// mouse, the wheel bringing it into view; with the keys, End and Home bringing the last and the
// first row into view, the arrows stepping and Return taking the row.
TEST_F(ExportDialogs, ReverseFormatMenuStaysOnTheScreenAndEveryRowIsReachable) {
    platform::UserDefaults::standard().setString("kOutputDir", folder_);
    StartExportWindowController& dialog = showStartDialog(Tool::Reverse, "a.mkv");
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    const QRect area = dialog.screen()->availableGeometry();
    ASSERT_EQ(dialog.allowedOutputTypes().size(), 20);
    struct Case {
        const char* where;
        int dialogY;
        std::vector<Qt::Key> keys;  // none: the row is picked with the mouse
        const char* chosen;
    };
    const int lowest = area.bottom() + 1 - dialog.frameGeometry().height();
    const int middle = (area.top() + lowest) / 2;
    const Case cases[] = {{"dialog at the top, the mouse", area.top(), {}, "flac"},
                          {"dialog at the bottom, the mouse", lowest, {}, "wav"},
                          {"dialog in the middle, the mouse", middle, {}, "mkv"},
                          {"dialog at the bottom, the keys", lowest, {Qt::Key_End, Qt::Key_Up}, "ac3"},
                          {"dialog in the middle, the keys", middle, {Qt::Key_End, Qt::Key_Home, Qt::Key_Down, Qt::Key_Down}, "mkv"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.where);
        dialog.move(area.left() + 20, c.dialogY);
        QApplication::processEvents();
        QRect menuFrame;
        bool rowShown = false, lastShownAtEnd = true, firstShownAtHome = true;
        const OnNextMenu look([&](QMenu* menu) {
            menuFrame = menu->geometry();
            const auto shown = [menu](QAction* row) { return menu->rect().contains(menu->actionGeometry(row)); };
            if (c.keys.empty()) {
                QAction* row = nullptr;
                for (QAction* action : menu->actions())
                    if (action->text().trimmed() == QLatin1String(c.chosen)) row = action;
                if (!row) return QTest::keyClick(menu, Qt::Key_Escape);
                for (int turn = 0; turn < 40 && !shown(row); ++turn) kestrel::test::turnWheel(menu, menu->rect().center(), -1);
                rowShown = shown(row);
                const QPoint at = menu->actionGeometry(row).center();
                QTest::mouseMove(menu->windowHandle(), at);
                QTest::mouseClick(menu->windowHandle(), Qt::LeftButton, Qt::NoModifier, at);
                return;
            }
            rowShown = true;
            for (Qt::Key key : c.keys) {
                QTest::keyClick(menu, key);
                if (key == Qt::Key_End) lastShownAtEnd = shown(menu->actions().last());
                if (key == Qt::Key_Home) firstShownAtHome = shown(menu->actions().first());
            }
            QTest::keyClick(menu, Qt::Key_Return);
        });
        kestrel::test::click(dialog.outputFormatBtn);
        ASSERT_TRUE(kestrel::test::waitUntil([] { return !QApplication::activePopupWidget(); }, 10000));
        ASSERT_TRUE(menuFrame.isValid()) << "no menu opened";
        EXPECT_TRUE(area.contains(menuFrame)) << "menu " << menuFrame.width() << "x" << menuFrame.height() << " at " << menuFrame.x() << ","
                                              << menuFrame.y() << " on a screen of " << area.width() << "x" << area.height();
        EXPECT_TRUE(rowShown) << "the wheel does not bring " << c.chosen << " into view";
        EXPECT_TRUE(lastShownAtEnd) << "End does not bring the last row into view";
        EXPECT_TRUE(firstShownAtHome) << "Home does not bring the first row into view";
        EXPECT_EQ(dialog.allowedOutputTypes().value(dialog.mainMenuIndex()), QString::fromLatin1(c.chosen));
        EXPECT_EQ(dialog.outputFormatBtn->contentTitle().contains(QString::fromLatin1(c.chosen)), true);
    }
}

// The opened menus show their rows: each row's dark background and light title are painted,
// not a blank box.
TEST_F(ExportDialogs, ReverseMenusPaintTheirRows) {
    StartExportWindowController& dialog = showStartDialog(Tool::Reverse, "a.mkv");
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    for (kestrel::widgets::ZorButton* button : {dialog.outputFormatBtn, dialog.qualityBtn}) {
        QImage shown;
        int rows = 0;
        QList<QRect> rowRects;
        // The menu runs its own loop: looked at from there once it is up and laid out.
        const OnNextMenu look([&](QMenu* menu) {
            rows = int(menu->actions().size());
            for (QAction* action : menu->actions()) rowRects.append(menu->actionGeometry(action));
            shown = menu->grab().toImage();
            kestrel::test::pressEscape(menu);
        });
        kestrel::test::click(button);
        ASSERT_TRUE(kestrel::test::waitUntil([] { return !QApplication::activePopupWidget(); }, 10000));
        ASSERT_FALSE(shown.isNull()) << "no menu opened";
        ASSERT_GT(rows, 1);
        // Each row: its dark (or chosen blue) background over most of it, its light title in it.
        for (const QRect& rect : rowRects) {
            int dark = 0, light = 0, all = 0;
            for (int y = rect.top() + 6; y <= rect.bottom() - 6; ++y)
                for (int x = rect.left() + 6; x <= rect.right() - 6; ++x) {
                    const int grey = qGray(shown.pixel(x, y));
                    dark += grey < 130;
                    light += grey > 200;
                    ++all;
                }
            EXPECT_GT(dark, all / 2) << "row at y " << rect.y() << ": its background is not painted";
            EXPECT_GT(light, 10) << "row at y " << rect.y() << ": its title is not painted";
        }
    }
}

TEST_F(ExportDialogs, GifMakerNamesByDateWithoutFormatRow) {
    platform::UserDefaults::standard().setString("kOutputDir", folder_);
    StartExportWindowController& dialog = showStartDialog(Tool::GifMaker, "movie.mov");
    ExportSession& session = this->session();
    EXPECT_FALSE(dialog.formatRow->isVisible());
    click(dialog.startBtn);
    ASSERT_EQ(calls_.size(), 1);
    EXPECT_TRUE(QRegularExpression("/\\d{14}\\.gif$").match(calls_[0]).hasMatch()) << calls_[0].toStdString();
    session.begin();
    click(dialog.startBtn);
    EXPECT_EQ(stopQuestions_.last(), "gif_miker_CancelStopGifMessage");
}

TEST_F(ExportDialogs, GifMakerNamesTheOutputAsWhatItWrites) {
    platform::UserDefaults::standard().setString("kOutputDir", folder_);
    struct Case {
        bool pictures;
        const char* pattern;
    } const cases[] = {{false, "/\\d{14}\\.gif$"}, {true, "/\\d{14}\\.jpg$"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pattern);
        calls_.clear();
        StartExportWindowController& dialog = showStartDialog(c.pictures ? Tool::PictureSequence : Tool::GifMaker, "movie.mov");
        click(dialog.startBtn);
        ASSERT_EQ(calls_.size(), 1);
        EXPECT_TRUE(QRegularExpression(c.pattern).match(calls_[0]).hasMatch()) << calls_[0].toStdString();
        EXPECT_TRUE(QRegularExpression(c.pattern).match("/" + dialog.outputFileName()).hasMatch());
    }
}
