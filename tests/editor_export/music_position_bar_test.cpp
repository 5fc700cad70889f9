// The music panel's position bar counts the output's time line, as the music's start field and
// the export do: after a trim and a speed change, a music typed to start at 3 s is drawn 3 s into
// the output's length, not into the source's.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QPointer>

#include "editor/window/edit_video_window_controller.h"
#include "editor/export/editor_export_attachment.h"
#include "editor/window/editor_views.h"
#include "editor/effects/kxfx_view.h"
#include "editor/music/music_panel.h"
#include "editor/watermark/editor_side_panels.h"
#include "tests/support/media_fixtures.h"
#include "tests/support/temp_dir.h"
#include "tests/support/user_input.h"
#include "widgets/dialogs/open_panel.h"
#include "widgets/music_range_slider.h"
#include "widgets/rd_text_field.h"
#include "widgets/zor_button.h"

namespace kestrel::test {
namespace {

TEST(MusicPositionBar, CountsTheOutputsTimeLineAfterTrimAndSpeed) {
    TempDir dir;
    FixtureSpec videoSpec;
    videoSpec.duration_s = 22.0;
    videoSpec.width = 160;
    videoSpec.height = 120;
    videoSpec.frame_rate = "5";
    videoSpec.audio_streams = 0;
    const std::string clip = dir.file("clip.mp4");
    makeMedia(clip, videoSpec);
    FixtureSpec toneSpec;
    toneSpec.width = 0;
    toneSpec.duration_s = 4.0;
    const std::string tone = dir.file("tone.m4a");
    makeMedia(tone, toneSpec);

    QPointer<EditVideoWindowController> window = new EditVideoWindowController(EditVideoWindowController::kToolMusic);
    window->setFilePath(QString::fromStdString(clip));
    window->setAlertPresenter([](const QString&) {});
    window->showWindow(QStringLiteral("Editor"));
    ASSERT_NE(window->exportAttachment(), nullptr);
    auto& v = window->views();

    // Speed 1.5 and the trim 4..20 s: the output lasts 16 / 1.5 = 10.67 s.
    click(v.effectButton);
    kestrel::editor::KxfxView* effects = window->exportAttachment()->effectPanel();
    ASSERT_NE(effects, nullptr);
    ASSERT_TRUE(waitUntil([&] { return effects->speedValueLabel->isVisible() && effects->speedValueLabel->isEnabled(); }, 5000));
    typeInto(effects->speedValueLabel, QStringLiteral("1.50"), Commit::Tab);
    ASSERT_DOUBLE_EQ(effects->speed(), 1.5);
    click(v.cutButton);
    typeInto(v.stopSecondsField, QStringLiteral("20"), Commit::Tab);
    typeInto(v.startSecondsField, QStringLiteral("04"), Commit::Tab);

    click(v.addmusicButton);
    kestrel::editor::MusicPanel& music = *window->sidePanels()->musicPanel();
    kestrel::widgets::setOpenPanelRunner(
        [&](const kestrel::widgets::OpenPanelRequest&) { return QStringList{QString::fromStdString(tone)}; });
    click(music.addButton());
    kestrel::widgets::setOpenPanelRunner({});
    ASSERT_EQ(music.musicList().size(), 1);
    auto& start = music.timeRow(kestrel::editor::MusicPanel::kPositionStart).fields;
    typeInto(start[2], QStringLiteral("03"), Commit::Tab);

    const double output_s = 16.0 / 1.5;
    const kestrel::widgets::MusicRangeSlider* bar = music.positionBar();
    EXPECT_NEAR(bar->positionLeftValue(), 3.0 / output_s, 0.01) << "the bar counts the source's 22 s";
    EXPECT_NEAR(bar->positionRightValue(), 1.0, 0.01) << "the item spans to the output's end";
    // The music's 4 s are drawn as 4 s of the output.
    EXPECT_NEAR(bar->musicRightValue(), 4.0 / output_s, 0.01);  // its length, in shares of the bar

    window->closeAction();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

}  // namespace
}  // namespace kestrel::test
