// What the editor's controls show and do for the file open now, driven through the window's own
// buttons and fields: a file opened with Add File at its own speed, a fresh music item that Repeat
// fills to the video's end, the music rows and the subtitle position slider after their item
// goes, the trim knob after an export, the fields after a refused file, and the source's size
// whatever the profile. Exports are judged by the oracle.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QLabel>
#include <QPointer>
#include <QTest>
#include <QTimer>

#include "editor/window/edit_video_window_controller.h"
#include "editor/export/editor_export_attachment.h"
#include "editor/window/editor_views.h"
#include "editor/effects/kxfx_view.h"
#include "editor/music/music_panel.h"
#include "editor/subtitle/subtitle_panel.h"
#include "editor/watermark/editor_side_panels.h"
#include "export/profiles/profile_choice.h"
#include "export/ui/export_session.h"
#include "export/ui/export_window_controller.h"
#include "services/language.h"
#include "tests/editor_export/editor_export_test_helpers.h"
#include "tests/support/media_fixtures.h"
#include "tests/support/media_oracle.h"
#include "tests/support/temp_dir.h"
#include "tests/support/user_input.h"
#include "widgets/dialogs/open_panel.h"
#include "widgets/rd_cut_progress_view.h"
#include "widgets/volume_progress_slider.h"
#include "widgets/zor_button.h"

#include <QComboBox>

namespace file_state_views_test {
namespace {

namespace kt = kestrel::test;

struct FileStateViews : ::testing::Test {
    QPointer<EditVideoWindowController> window;
    QStringList alerts;
    kt::TempDir dir;

    void SetUp() override { kt::setEditorChoice({}); }  // Keep Original
    void TearDown() override {
        if (window) {
            if (kestrel::editor::EditorExportAttachment* attachment = window->exportAttachment()) {
                kestrel::editor::EditorExportController* run = attachment->exportRun();
                kt::waitUntil([run] { return run->pendingJobs() == 0; });
            }
            window->closeAction();
        }
        kestrel::widgets::setOpenPanelRunner({});
        exportkit::ExportSession::setFailureAlert(nullptr);
        kt::setEditorChoice({});
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    EditVideoWindowController::Views& v() { return window->views(); }
    kestrel::editor::MusicPanel& music() { return *window->sidePanels()->musicPanel(); }
    kestrel::editor::SubtitlePanel& subtitles() { return *window->sidePanels()->subtitlePanel(); }
    kestrel::editor::KxfxView& effects() { return *window->exportAttachment()->effectPanel(); }

    void open(int64_t tool, const std::string& path) {
        window = new EditVideoWindowController(tool);
        window->setFilePath(QString::fromStdString(path));
        window->setAlertPresenter([this](const QString& m) { alerts << m; });
        window->showWindow(QStringLiteral("Editor"));
        exportkit::ExportSession::setFailureAlert([this](QWidget*, const QString& text) { alerts << text; });
        kt::activate(v().window);
        // The opening tool's fields are enabled once the window has settled.
        kt::waitUntil([this] { return v().startFields().first()->isEnabled() && effects().speedValueLabel->isEnabled(); },
                      10000);
    }
    // Add File pressed; the open panel answers with the path.
    void addFile(const std::string& path) {
        window->setFileChooser([path] { return QStringList{QString::fromStdString(path)}; });
        kt::click(v().addfileButton);
    }
    std::string clip(const std::string& name, double seconds, bool sound = true, int w = 320, int h = 240) {
        const std::string path = dir.file(name);
        kt::FixtureSpec spec;
        spec.duration_s = seconds;
        spec.width = w;
        spec.height = h;
        spec.frame_rate = "25";
        spec.audio_streams = sound ? 1 : 0;
        kt::makeMedia(path, spec);
        return path;
    }
    // Export pressed; the modal dialog is given the folder and started; the written file.
    std::string exportThroughTheButton(const std::string& folder) {
        kestrel::editor::EditorExportAttachment* attachment = window->exportAttachment();
        bool finished = false;
        // The dialog is modal: it is answered from inside its own loop, once it is up.
        QTimer answer;
        answer.setInterval(20);
        QObject::connect(&answer, &QTimer::timeout, [&] {
            exportkit::ExportWindowController* dialog = attachment->exportRun()->exportProgressWindow();
            if (!dialog || !dialog->isVisible()) return;
            answer.stop();
            dialog->setOutputPath(QString::fromStdString(folder));
            kt::click(dialog->startBtn);
            finished = kt::waitUntil([&] { return !dialog->exporting() && attachment->exportRun()->pendingJobs() == 0; });
            dialog->closeWindowAction();
        });
        answer.start();
        kt::click(v().startExportBtn);
        EXPECT_TRUE(finished);
        EXPECT_TRUE(alerts.isEmpty()) << alerts.join("; ").toStdString();
        return window->fileData() ? window->fileData()->exportPath.toStdString() : std::string();
    }
    static QString rowText(const kestrel::editor::panel::TimeGroup& row) {
        QStringList parts;
        for (const auto* f : row.fields) parts << f->text();
        return parts.join(QLatin1Char(':'));
    }
};

// A speed typed for one file is that file's: the next file opened with Add File plays and is
// written at its own speed, 1.0, every one of its frames once.
TEST_F(FileStateViews, AFileOpenedWithAddFileHasItsOwnSpeed) {
    open(EditVideoWindowController::kToolEffect, clip("first.mp4", 2));
    kt::typeInto(effects().speedValueLabel, "1.5", kt::Commit::Return);
    ASSERT_DOUBLE_EQ(effects().speed(), 1.5);
    const std::string second = clip("second.mp4", 1);
    addFile(second);
    ASSERT_EQ(window->filePath(), QString::fromStdString(second));
    EXPECT_EQ(effects().speedValueLabel->text(), QStringLiteral("1.00"));
    EXPECT_DOUBLE_EQ(effects().speed(), 1.0);

    kt::TempDir out;
    const std::string written = exportThroughTheButton(out.path());
    ASSERT_FALSE(written.empty());
    EXPECT_TRUE(kt::decodesCleanly(written));
    EXPECT_TRUE(kt::showsSourceFrames(kt::mapFrames(written, second), 0, 25));
}

// A 1 s music added to a 3 s video spans to the video's end: without Repeat it is heard for its
// own second, with Repeat it fills the three.
TEST_F(FileStateViews, AFreshMusicShorterThanTheVideoRepeatsToTheVideosEnd) {
    open(EditVideoWindowController::kToolMusic, clip("silent.mp4", 3, false));
    const std::string song = dir.file("song.m4a");
    std::string log;
    ASSERT_EQ(kt::runCommand("ffmpeg -v error -y -f lavfi -i sine=frequency=700:duration=1:sample_rate=48000 -c:a aac " + song, &log), 0)
        << log;
    kestrel::widgets::setOpenPanelRunner([&](const kestrel::widgets::OpenPanelRequest&) {
        return QStringList{QString::fromStdString(song)};
    });
    kt::click(music().addButton());
    ASSERT_EQ(window->musicList().size(), 1);
    EXPECT_EQ(rowText(music().timeRow(kestrel::editor::MusicPanel::kPositionLength)).left(8), QStringLiteral("00:00:01"))
        << "heard for its own length";
    kt::click(music().repeatButton());
    ASSERT_TRUE(window->musicList()[0].repeat);
    EXPECT_EQ(rowText(music().timeRow(kestrel::editor::MusicPanel::kPositionLength)), QStringLiteral("00:00:03:000"))
        << "repeated over the whole video";

    kt::TempDir out;
    const std::string written = exportThroughTheButton(out.path());
    ASSERT_FALSE(written.empty());
    EXPECT_TRUE(kt::decodesCleanly(written));
    const kt::SoundLevels levels = kt::soundLevels(written);
    EXPECT_TRUE(kt::soundThroughout(levels, 0.1, 2.9)) << levels.describe();
    EXPECT_TRUE(kt::toneThroughout(levels, 0.1, 2.9, 700)) << levels.describe();
}

// Deleting the last music item leaves the time rows at zero, not at the deleted item's times.
TEST_F(FileStateViews, TheMusicRowsGoBackToZeroWithTheLastItem) {
    open(EditVideoWindowController::kToolMusic, clip("silent.mp4", 3, false));
    const std::string song = dir.file("song.m4a");
    std::string log;
    ASSERT_EQ(kt::runCommand("ffmpeg -v error -y -f lavfi -i sine=frequency=700:duration=2 -c:a aac " + song, &log), 0) << log;
    kestrel::widgets::setOpenPanelRunner([&](const kestrel::widgets::OpenPanelRequest&) {
        return QStringList{QString::fromStdString(song)};
    });
    kt::click(music().addButton());
    ASSERT_EQ(window->musicList().size(), 1);
    kt::typeInto(music().timeRow(kestrel::editor::MusicPanel::kPositionStart).fields[2], "01", kt::Commit::Tab);
    ASSERT_FLOAT_EQ(window->musicList()[0].positionStart, 1.0f);
    kt::click(music().deleteButton());
    ASSERT_TRUE(window->musicList().isEmpty());
    for (auto row : {kestrel::editor::MusicPanel::kPositionStart, kestrel::editor::MusicPanel::kPositionLength,
                     kestrel::editor::MusicPanel::kPruneStart, kestrel::editor::MusicPanel::kPruneLength})
        EXPECT_EQ(rowText(music().timeRow(row)), QStringLiteral("00:00:00:000")) << "row " << int(row);
}

// A caption placed at the top of one file; the next file's caption, loaded anew, is drawn at the
// bottom, and the Position slider stands at the bottom with it.
TEST_F(FileStateViews, TheSubtitlePositionSliderStandsWhereTheCaptionIs) {
    open(EditVideoWindowController::kToolSubtitle, clip("first.mp4", 2));
    kt::writeBytes(dir.file("cues.srt"), "1\r\n00:00:00,000 --> 00:00:01,000\r\nHello\r\n\r\n");
    kestrel::widgets::setOpenPanelRunner([&](const kestrel::widgets::OpenPanelRequest&) {
        return QStringList{QString::fromStdString(dir.file("cues.srt"))};
    });
    auto loadCaptions = [&] {
        const auto chosen = kt::chooseInNextMenu(services::localized(QStringLiteral("Load_otherItemTitle")));
        kt::click(subtitles().subtitleButton());
        ASSERT_TRUE(kt::waitUntil([&] { return *chosen; }, 5000));
        ASSERT_FALSE(window->subtitleParam().subtitlePath.isEmpty());
    };
    loadCaptions();
    EXPECT_FLOAT_EQ(subtitles().positionSlider()->progress(), 1.0f) << "a new caption sits at the bottom";
    kt::click(subtitles().placeButton(0));  // Top
    ASSERT_FLOAT_EQ(subtitles().positionSlider()->progress(), 0.0f);
    ASSERT_EQ(window->subtitleParam().positon, 0);

    addFile(clip("second.mp4", 1));
    EXPECT_FLOAT_EQ(subtitles().positionSlider()->progress(), 1.0f) << "no caption: the slider at its start place";
    window->subtitleAction();
    loadCaptions();
    EXPECT_EQ(window->subtitleParam().positon, -1) << "the caption at its default place, the bottom";
    EXPECT_FLOAT_EQ(subtitles().positionSlider()->progress(), 1.0f);
    EXPECT_FALSE(subtitles().placeButton(0)->selected());
}

// The range's end dragged (the picture follows the handle), then an export: back in the window
// the knob still stands where the picture is.
TEST_F(FileStateViews, AfterAnExportTheKnobStandsWithThePicture) {
    open(EditVideoWindowController::kToolTrim, clip("walk.mp4", 2));
    kestrel::widgets::RDCutProgressView* bar = v().cutProgressView;
    kt::dragTrimPart(bar, kt::TrimPart::Start, 0.25);
    kt::dragTrimPart(bar, kt::TrimPart::End, 0.75);
    ASSERT_TRUE(kt::waitUntil([&] { return window->rdPlayer()->currentTime().seconds() > 1.0; }, 10000));
    const double before = window->rdPlayer()->currentTime().seconds();
    kt::TempDir out;
    ASSERT_FALSE(exportThroughTheButton(out.path()).empty());
    const double duration = window->rdPlayer()->duration().seconds();
    const double picture = window->rdPlayer()->currentTime().seconds();
    EXPECT_NEAR(picture, before, 0.05) << "the preview stays where it was";
    EXPECT_NEAR(bar->progress(), picture / duration, 0.02) << "the knob with the picture";
}

// A file refused (no picture) after a good one: no field keeps the good file's times, range,
// tracks or crop, and none takes typing for a file that is not there.
TEST_F(FileStateViews, ARefusedFileLeavesNoFieldOfTheLastOne) {
    open(EditVideoWindowController::kToolTrim, clip("walk.mp4", 2));
    kt::typeInto(v().startFields()[2], "01", kt::Commit::Tab);
    const std::string tone = dir.file("tone.mp3");
    std::string log;
    ASSERT_EQ(kt::runCommand("ffmpeg -v error -y -f lavfi -i sine=duration=2 " + tone, &log), 0) << log;
    addFile(tone);
    ASSERT_EQ(alerts.size(), 1);
    EXPECT_FALSE(v().startExportBtn->isEnabled());
    EXPECT_EQ(v().currentTimeLabel->text(), QStringLiteral("00:00:00.000"));
    EXPECT_EQ(v().totalTimeLabel->text(), QStringLiteral("00:00:00.000"));
    for (auto* field : v().startFields() + v().stopFields()) {
        EXPECT_EQ(field->text().toInt(), 0);
        EXPECT_FALSE(field->isEnabled());
    }
    EXPECT_EQ(v().audiochanelPopBtn->count(), 0);
    for (auto* field : {v().cropWidthField, v().cropHeightField, v().cropLeftField, v().cropTopField}) {
        EXPECT_TRUE(field->text().isEmpty());
        EXPECT_FALSE(field->isEnabled());
    }
    // A good file again: everything back.
    addFile(clip("again.mp4", 1));
    EXPECT_TRUE(v().startExportBtn->isEnabled());
    EXPECT_TRUE(v().cropWidthField->isEnabled());
    EXPECT_TRUE(v().startFields()[2]->isEnabled());
    EXPECT_EQ(v().audiochanelPopBtn->count(), 1);
}

// An anamorphic clip (720 x 576 stored, 16:11 pixels) is shown 1047 x 576: "Original size" says so
// under every profile, also one whose codec writes even sizes only.
TEST_F(FileStateViews, OriginalSizeIsTheShownSizeWhateverTheProfile) {
    const std::string anamorphic = dir.file("anamorphic.mp4");
    kt::FixtureSpec spec;
    spec.duration_s = 1;
    spec.width = 720;
    spec.height = 576;
    spec.sar = "16:11";
    spec.audio_streams = 0;
    kt::makeMedia(anamorphic, spec);
    const std::map<QString, QString> choices[] = {{}, {{exportkit::ChoiceKeys::editor().vcodec, "ffv1"}}};
    for (const auto& choice : choices) {
        SCOPED_TRACE(choice.empty() ? "Keep Original" : "FFV1");
        kt::setEditorChoice(choice);
        open(EditVideoWindowController::kToolCrop, anamorphic);
        EXPECT_EQ(v().original_SizeValueLabel->text(), QStringLiteral("1047 x 576"));
        window->closeAction();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

}  // namespace
}  // namespace file_state_views_test
