// Music sits on the output's time line: its start typed in the music panel is that many seconds
// into the exported file whatever the trim and the speed, and it plays to the end of the music or
// of the output, whichever comes first. Driven through the window's panels and export button;
// the file's sound judged per 100 ms by the ffmpeg command line.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QFileInfo>
#include <QPointer>
#include <QTimer>

#include "editor/window/edit_video_window_controller.h"
#include "editor/export/editor_export_attachment.h"
#include "editor/window/editor_views.h"
#include "editor/effects/kxfx_view.h"
#include "editor/music/music_panel.h"
#include "editor/watermark/editor_side_panels.h"
#include "export/ui/export_session.h"
#include "export/ui/export_window_controller.h"
#include "export/ui/output_format_bar.h"
#include "services/language.h"
#include "tests/editor_export/editor_export_test_helpers.h"
#include "tests/support/media_fixtures.h"
#include "tests/support/media_oracle.h"
#include "tests/support/temp_dir.h"
#include "tests/support/user_input.h"
#include "widgets/dialogs/open_panel.h"
#include "widgets/rd_text_field.h"
#include "widgets/zor_button.h"

namespace kestrel::test {
namespace {

struct MusicCase {
    const char* name;
    double video_s;
    const char* trimFromSeconds;  // typed into the trim's seconds fields; null: no trim
    const char* trimToSeconds;
    const char* musicStartSeconds;  // typed into the music's start seconds field; null: as added
    double music_s;
    double output_s;
    double toneFrom_s, toneTo_s;  // where the music must sound in the output
};

class MusicOnTheOutputTimeLine : public ::testing::TestWithParam<MusicCase> {
protected:
    void TearDown() override {
        exportkit::ExportSession::setFailureAlert(nullptr);
        kestrel::widgets::setOpenPanelRunner({});
        if (window) window->closeAction();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    QPointer<EditVideoWindowController> window;
};

TEST_P(MusicOnTheOutputTimeLine, SpeedAndTrimLeaveTheMusicWhereItWasTyped) {
    const MusicCase& c = GetParam();
    TempDir dir;
    FixtureSpec videoSpec;
    videoSpec.duration_s = c.video_s;
    videoSpec.width = 160;
    videoSpec.height = 120;
    videoSpec.frame_rate = "10";
    videoSpec.audio_streams = 0;  // what sounds in the output is the music alone
    const std::string clip = dir.file("clip.mp4");
    makeMedia(clip, videoSpec);
    FixtureSpec toneSpec;
    toneSpec.width = 0;
    toneSpec.duration_s = c.music_s;
    const std::string tone = dir.file("tone.m4a");
    makeMedia(tone, toneSpec);
    const double pitch = 440;
    ASSERT_TRUE(toneThroughout(soundLevels(tone), 0.1, c.music_s - 0.1, pitch));

    QStringList alerts;
    exportkit::ExportSession::setFailureAlert([&](QWidget*, const QString& text) { alerts << text; });
    window = new EditVideoWindowController(EditVideoWindowController::kToolMusic);
    window->setFilePath(QString::fromStdString(clip));
    window->setAlertPresenter([&](const QString& m) { alerts << m; });
    window->showWindow(QStringLiteral("Editor"));
    ASSERT_NE(window->exportAttachment(), nullptr);
    auto& v = window->views();
    v.formatBar->setViewChildesPf(services::Language::pathWithfileName(QStringLiteral("functionFolder/Video/MP4.pf")));

    // Speed 1.5 typed into the effect panel's field.
    click(v.effectButton);
    kestrel::editor::KxfxView* effects = window->exportAttachment()->effectPanel();
    ASSERT_NE(effects, nullptr);
    ASSERT_TRUE(waitUntil([&] { return effects->speedValueLabel->isVisible() && effects->speedValueLabel->isEnabled(); }, 5000));
    typeInto(effects->speedValueLabel, QStringLiteral("1.50"), Commit::Tab);
    ASSERT_DOUBLE_EQ(effects->speed(), 1.5);

    if (c.trimFromSeconds) {
        click(v.cutButton);
        typeInto(v.stopSecondsField, QString::fromLatin1(c.trimToSeconds), Commit::Tab);
        typeInto(v.startSecondsField, QString::fromLatin1(c.trimFromSeconds), Commit::Tab);
    }

    click(v.addmusicButton);
    kestrel::editor::MusicPanel& music = *window->sidePanels()->musicPanel();
    kestrel::widgets::setOpenPanelRunner(
        [&](const kestrel::widgets::OpenPanelRequest&) { return QStringList{QString::fromStdString(tone)}; });
    click(music.addButton());
    kestrel::widgets::setOpenPanelRunner({});
    ASSERT_EQ(music.musicList().size(), 1) << alerts.join("; ").toStdString();
    if (c.musicStartSeconds) {
        auto& start = music.timeRow(kestrel::editor::MusicPanel::kPositionStart).fields;
        typeInto(start[2], QString::fromLatin1(c.musicStartSeconds), Commit::Tab);
    }

    // The export button, then the dialog's Start, answered from inside the dialog's own loop
    // once it is up.
    bool finished = false;
    QTimer answer;
    answer.setInterval(20);
    QObject::connect(&answer, &QTimer::timeout, [&] {
        exportkit::ExportWindowController* dialog = window->exportAttachment()->exportRun()->exportProgressWindow();
        if (!dialog || !dialog->isVisible()) return;
        answer.stop();
        dialog->setOutputPath(QString::fromStdString(dir.path()));
        click(dialog->startBtn);
        finished = waitUntil([&] {
            return !dialog->exporting() && window->exportAttachment()->exportRun()->pendingJobs() == 0;
        });
        dialog->closeWindowAction();
    });
    answer.start();
    click(v.startExportBtn);
    ASSERT_TRUE(finished);
    EXPECT_TRUE(alerts.isEmpty()) << alerts.join(", ").toStdString();
    const std::string out = window->fileData()->exportPath.toStdString();
    ASSERT_TRUE(QFileInfo::exists(QString::fromStdString(out)));

    EXPECT_TRUE(decodesCleanly(out));
    const SoundLevels sound = soundLevels(out);
    EXPECT_NEAR(sound.durationS(), c.output_s, 0.2) << sound.describe();
    if (c.toneFrom_s >= 0.2) {
        EXPECT_TRUE(silenceThroughout(sound, 0.0, c.toneFrom_s - 0.1)) << sound.describe();
    }
    EXPECT_TRUE(soundThroughout(sound, c.toneFrom_s + 0.1, c.toneTo_s - 0.1)) << sound.describe();
    EXPECT_TRUE(toneThroughout(sound, c.toneFrom_s + 0.1, c.toneTo_s - 0.1, pitch)) << sound.describe();
    if (c.output_s - c.toneTo_s >= 0.3) {
        EXPECT_TRUE(silenceThroughout(sound, c.toneTo_s + 0.1, c.output_s - 0.1)) << sound.describe();
    }
}

INSTANTIATE_TEST_SUITE_P(
    Speed1_5, MusicOnTheOutputTimeLine,
    ::testing::Values(
        // 4..20 s at 1.5x lasts 10.67 s; the music typed to start at 3 s sounds 3..7 s of it.
        MusicCase{"TrimmedStartTypedAt3s", 22.0, "04", "20", "03", 4.0, 16.0 / 1.5, 3.0, 7.0},
        // A 12 s video at 1.5x lasts 8 s; 10 s of music play under all of it.
        MusicCase{"MusicLongerThanTheFasterVideo", 12.0, nullptr, nullptr, nullptr, 10.0, 8.0, 0.0, 8.0}),
    [](const ::testing::TestParamInfo<MusicCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace kestrel::test
