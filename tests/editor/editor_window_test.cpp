#include <gtest/gtest.h>

#include <algorithm>

#include <QApplication>
#include <QCoreApplication>
#include <QFileInfo>
#include <QImage>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QPointer>
#include <QScreen>
#include <QSet>
#include <QTest>
#include <QTextLayout>

#include "editor/window/edit_video_window_controller.h"
#include "editor/window/editor_views.h"
#include "editor/effects/kxfx_view.h"
#include "editor/export/editor_export_attachment.h"
#include "editor/subtitle/subtitle_panel.h"
#include "editor/watermark/editor_side_panels.h"
#include "editor/watermark/watermark_panel.h"
#include "engine/player/DIVuverIzizud.h"
#include "export/ui/export_dialog_base.h"
#include "export/ui/output_format_bar.h"
#include "export/ui/setting_window_controller.h"
#include "platform/notification_center.h"
#include "platform/user_defaults.h"
#include "services/language.h"
#include "tests/support/media_fixtures.h"
#include "tests/support/temp_dir.h"
#include "tests/support/user_input.h"
#include "widgets/dialogs/open_panel.h"
#include "widgets/dialogs/file_kinds.h"
#include "widgets/eliding_combo_box.h"
#include "widgets/zor_button.h"

using namespace kestrel::test;

namespace {

const std::string& sampleVideo() {
    static TempDir dir;
    static const std::string path = [] {
        const std::string p = dir.file("sample.mp4");
        FixtureSpec spec;
        spec.duration_s = 2.0;
        spec.gop = 5;
        makeMedia(p, spec);
        return p;
    }();
    return path;
}

struct EditorFixture : ::testing::Test {
    QPointer<EditVideoWindowController> editor;
    QStringList alerts;

    EditVideoWindowController* open(int64_t tool, const std::string& path = sampleVideo(), bool magic = false) {
        editor = new EditVideoWindowController(tool);
        editor->setIsMagicEnhance(magic);
        editor->setFilePath(QString::fromStdString(path));
        editor->setAlertPresenter([this](const QString& m) { alerts << m; });
        editor->showWindow(QStringLiteral("Editor"));
        return editor;
    }
    EditVideoWindowController::Views& v() { return editor->views(); }
    void TearDown() override {
        if (editor) editor->closeAction();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_TRUE(editor.isNull());
    }
    static void click(QWidget* w) { QTest::mouseClick(w, Qt::LeftButton, {}, w->rect().center()); }
    // The whole value at once, as a paste does (typing applies every keystroke's value).
    static void typeInto(kestrel::widgets::RDTextField* field, const QString& text) {
        field->setText(text);
        Q_EMIT field->textEdited(text);
    }
};

}  // namespace

TEST_F(EditorFixture, EveryTileOpensItsPanelOnARealVideo) {
    const struct {
        int64_t tool;
        bool magic;
        int64_t expected;
        const char* panel;
    } tiles[] = {
        // Each tool the home tiles pass once: the watermark and picture-in-picture tiles both pass
        // 16, the filter and speed tiles both 8, and a second window on the same tool checks nothing new.
        {1, false, 1, "trim"},      {4, false, 4, "crop"},     {16, false, 16, "water"}, {32, false, 32, "caption"},
        {64, false, 64, "music"},   {8, false, 8, "effect"},   {2, false, 4, "crop"},    {8, true, 8, "effect"},
    };
    for (const auto& t : tiles) {
        open(t.tool, sampleVideo(), t.magic);
        ASSERT_TRUE(editor->fileData()) << t.tool;
        ASSERT_NE(editor->rdPlayer(), nullptr);
        EXPECT_EQ(editor->toolItemType(), t.expected);
        EXPECT_EQ(editor->fileData()->sourceData.width, 320);
        const QString panel = QString::fromLatin1(t.panel);
        QWidget* shown = panel == "trim" ? v().trimView
                         : panel == "crop" ? v().cropView
                         : panel == "water" ? v().waterView
                         : panel == "caption" ? v().captionView
                         : panel == "music" ? v().musicContentView
                                            : v().kxfxView;
        for (QWidget* p : v().panels()) EXPECT_EQ(!p->isHidden(), p == shown) << t.tool << " " << t.panel;
        EXPECT_EQ(v().cliper && !v().cliper->isHidden(), t.expected == 4);
        EXPECT_TRUE(alerts.isEmpty());
        TearDown();
    }
}

TEST_F(EditorFixture, UnknownToolTypesOpenTheTrimPanel) {
    for (int64_t tool : {0, 3, 5, 7}) {
        open(tool);
        EXPECT_EQ(editor->toolItemType(), 1);
        EXPECT_FALSE(v().trimView->isHidden());
        TearDown();
    }
}

TEST_F(EditorFixture, FileWithoutVideoShowsTheAlert) {
    TempDir dir;
    FixtureSpec spec;
    spec.width = 0;
    spec.duration_s = 1.0;
    makeMedia(dir.file("tone.m4a"), spec);
    open(1, dir.file("tone.m4a"));
    ASSERT_EQ(alerts.size(), 1);
    EXPECT_EQ(alerts[0], services::localized(QStringLiteral("Pleaseselectedvideo'sfilestring")));
    EXPECT_EQ(editor->rdPlayer(), nullptr);
}

TEST_F(EditorFixture, PreviewPlaysPausesAndRewindsAtTheEnd) {
    open(1);
    click(v().b_playPauseBtn);
    EXPECT_TRUE(editor->isPlaying());
    EXPECT_TRUE(v().b_stopBtn->isEnabled());
    EXPECT_TRUE(v().b_playPauseBtn->selected());
    ASSERT_TRUE(QTest::qWaitFor([&] { return editor->rdPlayer()->currentTime().seconds() > 0.3; }, 20000));
    // The label follows on the window's next refresh, later on a busy machine.
    EXPECT_TRUE(QTest::qWaitFor([&] { return v().currentTimeLabel->text() != QStringLiteral("00:00:00.000"); }, 5000))
        << "the time label stayed at the start while the preview played";
    click(v().b_playPauseBtn);
    EXPECT_FALSE(editor->isPlaying());
    EXPECT_FALSE(v().b_playPauseBtn->selected());

    // Played to the end: paused again at the start of the range (the player stops first, and
    // the window rewinds it once the end is reported).
    click(v().b_playPauseBtn);
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return !editor->isPlaying() && editor->rdPlayer()->currentTime().seconds() < 0.05; }, 30000));
    EXPECT_NEAR(editor->rdPlayer()->currentTime().seconds(), 0.0, 0.05);
    EXPECT_NEAR(editor->cutTimeRange_stop(), editor->rdPlayer()->duration().seconds() * 1e6, 1.0);
    EXPECT_FALSE(v().b_playPauseBtn->selected());
}

TEST_F(EditorFixture, TrimFromFieldsPlayHeadAndModeLandsInTheJob) {
    open(1);
    const double duration = editor->rdPlayer()->duration().seconds();
    EXPECT_EQ(v().stopSecondsField->text(), QString::asprintf("%02i", int(duration)));
    typeInto(v().startSecondsField, QStringLiteral("1"));
    EXPECT_DOUBLE_EQ(editor->cutTimeRange_start(), 1000000.0);
    EXPECT_NEAR(v().cutProgressView->lowerValue(), 1.0 / duration, 1e-4);
    // A start after the end is not taken.
    typeInto(v().startHourField, QStringLiteral("5"));
    EXPECT_DOUBLE_EQ(editor->cutTimeRange_start(), 1000000.0);
    typeInto(v().startHourField, QStringLiteral("00"));

    click(v().removeTimeSelectedPart);
    EXPECT_TRUE(editor->isTrimFanxuan());
    ASSERT_TRUE(editor->commitEditsToJob());
    EXPECT_EQ(editor->fileData()->cutTimeRange_start, 1000000);
    EXPECT_EQ(editor->fileData()->cutTimeRange_stop, int64_t(std::stod(v().stopSecondsField->text().toStdString()) * 1e6 +
                                                             v().stopMioSecondsField->text().toInt() * 1000.0));
    EXPECT_TRUE(editor->fileData()->isTrimFanxuan);

    // From the play head.
    editor->actionSeekToTimeForCutProgressViewBlock(v().cutProgressView, 0.25f);
    click(v().setStartTrimBtn);
    EXPECT_NEAR(double(editor->fileData()->cutTimeRange_start), 0.25 * duration * 1e6, 50000);
    EXPECT_EQ(v().startMioSecondsField->text().size(), 3);

    // Spin step on the clicked field: plain integers, limited.
    editor->actionMouseDownForTextFieldBlock(v().startSecondsField);
    v().startSecondsField->setText(QStringLiteral("0"));
    click(v().startStepperUp);
    EXPECT_EQ(v().startSecondsField->text(), QStringLiteral("1"));
    click(v().startStepperDown);
    click(v().startStepperDown);
    EXPECT_EQ(v().startSecondsField->text(), QStringLiteral("0"));
}

TEST_F(EditorFixture, CropRotationAndMirrorFromTheControlsLandInTheJob) {
    open(4);
    kestrel::editor::RDUICliper* cliper = v().cliper;
    ASSERT_NE(cliper, nullptr);
    EXPECT_EQ(editor->videoSize(), QSizeF(320, 240));
    const QSizeF overlay = cliper->size();
    // Drag the bottom-left corner inwards.
    cliper->pressAt({2, 2});
    cliper->dragTo({overlay.width() / 4, overlay.height() / 4});
    cliper->releaseAt({overlay.width() / 4, overlay.height() / 4});
    const QRectF clip = editor->editVideoClipRect();
    EXPECT_NEAR(clip.x(), 80, 2);
    EXPECT_NEAR(clip.y(), 60, 2);
    EXPECT_NEAR(clip.width(), 240, 2);
    EXPECT_EQ(editor->editState().cropMargins, kestrel::editor::cropMargins(clip, {320, 240}));
    EXPECT_EQ(v().cropLeftField->text(), QString::number(int(clip.x())));
    EXPECT_EQ(editor->editState().cropMargins.left % 2, 0);

    // Mirroring keeps the crop the overlay shows.
    click(v().horizontal_mirrorBtn);
    EXPECT_EQ(editor->hFlip(), 1);
    EXPECT_EQ(editor->editVideoClipRect(), clip);
    EXPECT_EQ(editor->editState().cropMargins, kestrel::editor::cropMargins(clip, {320, 240}));

    // A window resize keeps it too, and the overlay still shows it.
    v().window->resize(v().window->width() + 200, v().window->height() + 100);
    QCoreApplication::processEvents();
    EXPECT_EQ(editor->editVideoClipRect(), clip);
    const auto shown = kestrel::editor::overlayToVideo(cliper->getclipRectFrame(), cliper->size(), editor->videoSize());
    ASSERT_TRUE(shown);
    EXPECT_NEAR(shown->x(), clip.x(), 1.5);
    EXPECT_NEAR(shown->width(), clip.width(), 1.5);

    // A quarter turn: the crop starts over on the turned picture and the limits turn with it.
    click(v().right_ratioBtn);
    EXPECT_EQ(editor->playerRotateAngle(), 90);
    EXPECT_EQ(editor->videoSize(), QSizeF(240, 320));
    EXPECT_EQ(v().original_SizeValueLabel->text(), QStringLiteral("240 x 320"));
    EXPECT_EQ(editor->convertCropSize(), kestrel::model::RECT{});
    typeInto(v().cropHeightField, QStringLiteral("300"));
    EXPECT_DOUBLE_EQ(editor->editVideoClipRect().height(), 300);
    typeInto(v().cropWidthField, QStringLiteral("300"));
    EXPECT_DOUBLE_EQ(editor->editVideoClipRect().width(), 240);
    typeInto(v().cropWidthField, QStringLiteral("200"));
    typeInto(v().cropTopField, QStringLiteral("0"));
    EXPECT_DOUBLE_EQ(editor->editVideoClipRect().y(), 20);  // 320 - 300 - 0
    EXPECT_EQ(editor->editState().cropMargins, (kestrel::model::RECT{0, 0, 40, 20}));
    // The stepper bound for the width is the turned width.
    editor->actionMouseDownForTextFieldBlock(v().cropWidthField);
    v().cropWidthField->setText(QStringLiteral("240"));
    click(v().cropWidthStepperUpBtn);
    EXPECT_EQ(v().cropWidthField->text(), QStringLiteral("240"));

    // Turned, then mirrored: each button flips the axis it names on the turned picture.
    click(v().horizontal_mirrorBtn);
    EXPECT_EQ(editor->hFlip(), 0);
    EXPECT_EQ(editor->vFlip(), 0);
    click(v().vertical_mirrorBtn);
    EXPECT_EQ(editor->vFlip(), 1);
    click(v().horizontal_mirrorBtn);
    const kestrel::session::EditState state = editor->editState();
    EXPECT_EQ(state.userAngleDegrees(), 90);
    EXPECT_TRUE(state.hFlip);
    EXPECT_TRUE(state.vFlip);
    EXPECT_EQ(state.cropMargins, editor->convertCropSize());

    for (int i = 0; i < 3; ++i) click(v().right_ratioBtn);
    EXPECT_EQ(editor->playerRotateAngle(), 0);
    click(v().left_ratioBtn);
    EXPECT_EQ(editor->playerRotateAngle(), 270);
}

// Every transport button draws a picture: what the window shows inside the button is not one
// flat colour (a button whose pictures were not found is there, but cannot be seen).
TEST_F(EditorFixture, TransportButtonsDrawTheirPictures) {
    open(4);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(v().window));
    const struct {
        const char* name;
        QWidget* button;
    } buttons[] = {{"play", v().b_playPauseBtn}, {"stop", v().b_stopBtn},       {"camera", v().b_cameraBtn},
                   {"snapshot format", v().b_picStyleBtn}, {"volume", v().b_volumeBtn}};
    for (const auto& b : buttons) {
        ASSERT_TRUE(b.button->isVisible()) << b.name;
        const QRect onWindow(b.button->mapTo(v().window, QPoint(0, 0)), b.button->size());
        const QImage drawn = v().window->grab(onWindow).toImage();
        QSet<QRgb> colours;
        for (int y = 0; y < drawn.height(); ++y)
            for (int x = 0; x < drawn.width(); ++x) colours.insert(drawn.pixel(x, y));
        EXPECT_GT(colours.size(), 2) << "the " << b.name << " button draws nothing";
    }
}

// The range bar's knob stands where the picture and the time label are: after a typed end, after
// "Reset end" and after the preview played to the end of a range.
TEST_F(EditorFixture, ThePlayheadKnobFollowsThePictureAfterTrimChanges) {
    open(1);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(v().window));
    auto* bar = v().cutProgressView;
    auto* player = editor->rdPlayer();
    const double duration = player->duration().seconds();
    ASSERT_GT(duration, 1.5);
    const auto knobSeconds = [&] { return kestrel::test::drawnValue(bar, kestrel::test::TrimPart::Tick) * duration; };
    const double tolerance = duration * 0.03;  // a few pixels of the bar

    kestrel::test::typeInto(v().stopSecondsField, QStringLiteral("01"), kestrel::test::Commit::Tab);
    kestrel::test::typeInto(v().stopMioSecondsField, QStringLiteral("500"), kestrel::test::Commit::Tab);
    EXPECT_NEAR(knobSeconds(), player->currentTime().seconds(), tolerance) << "after a typed end";
    EXPECT_LT(player->currentTime().seconds(), 0.2);

    kestrel::test::click(v().resetStopTrimBtn);
    EXPECT_NEAR(knobSeconds(), player->currentTime().seconds(), tolerance) << "after Reset end";

    kestrel::test::typeInto(v().stopSecondsField, QStringLiteral("01"), kestrel::test::Commit::Tab);
    kestrel::test::typeInto(v().stopMioSecondsField, QStringLiteral("000"), kestrel::test::Commit::Tab);
    kestrel::test::typeInto(v().startMioSecondsField, QStringLiteral("500"), kestrel::test::Commit::Tab);
    kestrel::test::click(v().b_playPauseBtn);
    ASSERT_TRUE(kestrel::test::waitUntil([&] { return editor->isPlaying(); }, 10000));
    ASSERT_TRUE(kestrel::test::waitUntil([&] { return !editor->isPlaying(); }, 20000));
    QTest::qWait(100);
    EXPECT_NEAR(player->currentTime().seconds(), 0.5, 0.1) << "the picture goes back to the range's start";
    EXPECT_NEAR(knobSeconds(), player->currentTime().seconds(), tolerance) << "at the end of the range";
}

// Right after the window opens, the first tool's fields are shown disabled while it settles,
// never open-looking fields that drop what is typed. A range typed as soon as they are enabled is
// what the window keeps, through the rest of its start (the effect panel settling).
TEST_F(EditorFixture, ARangeTypedAsSoonAsTheFieldsAreEnabledIsKept) {
    open(1);
    for (auto* f : v().startFields() + v().stopFields()) EXPECT_FALSE(f->isEnabled()) << "open to typing while settling";
    kestrel::test::typeInto(v().startMioSecondsField, QStringLiteral("500"), kestrel::test::Commit::Tab);
    kestrel::test::typeInto(v().stopSecondsField, QStringLiteral("01"), kestrel::test::Commit::Tab);
    auto* effects = editor->exportAttachment()->effectPanel();
    ASSERT_TRUE(kestrel::test::waitUntil([&] { return effects->speedValueLabel->isEnabled(); }, 30000));
    EXPECT_EQ(v().startMioSecondsField->text().toInt(), 500);
    EXPECT_EQ(v().stopSecondsField->text().toInt(), 1);
    EXPECT_NEAR(editor->cutTimeRange_start(), 0.5e6, 1);
    EXPECT_NEAR(editor->cutTimeRange_stop(), 1e6, 1);

    // The crop tile's fields likewise.
    TearDown();
    open(4);
    for (auto* f : {v().cropTopField, v().cropLeftField, v().cropWidthField, v().cropHeightField})
        EXPECT_FALSE(f->isEnabled()) << "open to typing while settling";
    ASSERT_TRUE(kestrel::test::waitUntil([&] { return v().cropWidthField->isEnabled(); }, 30000));
}

// Tab walks the Start's four fields and then the End's, as they read: the End's seconds typed
// and left with Tab leave the keyboard in the End's milliseconds, not in the Start's.
TEST_F(EditorFixture, TabWalksTheStartFieldsThenTheEndFields) {
    open(1);
    ASSERT_TRUE(kestrel::test::waitUntil([&] { return v().stopSecondsField->isEnabled(); }, 30000));
    const QList<kestrel::widgets::RDTextField*> order = v().startFields() + v().stopFields();
    kestrel::test::click(order.first());
    for (int i = 1; i < order.size(); ++i) {
        kestrel::test::pressKey(editor->window(), Qt::Key_Tab);
        // Which of the eight fields holds the keyboard (-1: none of them).
        const auto* focus = qobject_cast<kestrel::widgets::RDTextField*>(QApplication::focusWidget());
        EXPECT_EQ(order.indexOf(focus), i) << "after Tab number " << i;
    }
    kestrel::test::typeInto(v().stopSecondsField, QStringLiteral("01"), kestrel::test::Commit::Tab);
    EXPECT_EQ(QApplication::focusWidget(), v().stopMioSecondsField) << "the End's milliseconds";
    EXPECT_NEAR(editor->cutTimeRange_stop(), 1e6, 1);
}

// The editor's Add File panel offers the video kinds the tile's panel offers, webm and vob among
// them, and a file picked there is opened.
TEST_F(EditorFixture, AddFileOffersTheKindsOfEveryOpenPanel) {
    open(4);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(v().window));
    TempDir dir;
    const std::string webm = dir.file("clip.webm");
    FixtureSpec spec;
    spec.duration_s = 0.5;
    spec.video_codec = "libvpx-vp9";
    spec.audio_codec = "libopus";
    spec.sample_rate = 48000;
    makeMedia(webm, spec);
    QStringList offered;
    kestrel::widgets::setOpenPanelRunner([&](const kestrel::widgets::OpenPanelRequest& request) {
        offered = request.allowedFileTypes;
        return QStringList{QString::fromStdString(webm)};
    });
    kestrel::test::click(v().addfileButton);
    kestrel::widgets::setOpenPanelRunner({});
    EXPECT_EQ(offered, kestrel::widgets::openPanelFileTypes(false, false));
    for (const char* kind : {"webm", "vob", "asf", "ogv", "f4v", "m2t", "dv", "rmvb", "mpeg", "mxf"})
        EXPECT_TRUE(offered.contains(kind)) << kind;
    ASSERT_NE(editor->fileData(), nullptr);
    EXPECT_EQ(editor->fileData()->path, QString::fromStdString(webm));
    EXPECT_TRUE(alerts.isEmpty()) << alerts.join(", ").toStdString();
}

TEST_F(EditorFixture, KeepAspectAndRangeBarFollowTheirRules) {
    open(4);
    auto* cliper = v().cliper.data();
    cliper->pressAt({2, 2});
    cliper->dragTo({60, 40});
    click(v().keepAspectBtn);
    EXPECT_EQ(cliper->crop_Type(), 2);
    EXPECT_EQ(editor->editVideoClipRect(), QRectF(0, 0, 320, 240));
    EXPECT_EQ(v().cropLeftField->text(), QStringLiteral("0"));
    EXPECT_EQ(v().cropTopField->text(), QStringLiteral("0"));
    EXPECT_EQ(v().cropWidthField->text(), QStringLiteral("320"));
    // With the aspect kept, a typed width brings its height.
    typeInto(v().cropWidthField, QStringLiteral("160"));
    EXPECT_DOUBLE_EQ(editor->editVideoClipRect().height(), 120);
    click(v().keepAspectBtn);
    EXPECT_EQ(cliper->crop_Type(), 1);
    EXPECT_DOUBLE_EQ(editor->editVideoClipRect().width(), 160);

    click(v().cutButton);
    const double d = editor->rdPlayer()->duration().seconds();
    editor->actionMouseMovedForCutProgressViewBlock(v().cutProgressView, 0.25f, 0.75f, 2);
    EXPECT_NEAR(editor->cutTimeRange_stop(), 0.75 * d * 1e6, 1.0);
    EXPECT_NEAR(editor->rdPlayer()->currentTime().seconds(), 0.75 * d, 0.05);
    EXPECT_EQ(v().stopSecondsField->text(), QString::asprintf("%02i", int(0.75f * float(d))));
    editor->actionMouseMovedForCutProgressViewBlock(v().cutProgressView, 0.25f, 0.75f, 1);
    EXPECT_EQ(v().startMioSecondsField->text(), QString::asprintf("%03i", kestrel::editor::splitSeconds(0.25f * float(d)).millis));
    editor->actionSeekToTimeForCutProgressViewBlock(v().cutProgressView, 7.0f);
    EXPECT_NEAR(editor->rdPlayer()->currentTime().seconds(), d, 0.05);
    // The end taken before the start: the start goes back to zero.
    editor->actionSeekToTimeForCutProgressViewBlock(v().cutProgressView, 0.1f);
    click(v().setStopTrimBtn);
    EXPECT_EQ(v().startSecondsField->text(), QStringLiteral("00"));
    EXPECT_EQ(editor->fileData()->cutTimeRange_start, 0);
    EXPECT_NEAR(double(editor->fileData()->cutTimeRange_stop), 0.1 * d * 1e6, 50000);
    click(v().resetStopTrimBtn);
    EXPECT_FLOAT_EQ(v().cutProgressView->upperValue(), 1.0f);
}

TEST_F(EditorFixture, RotateAndResetKeepSubtitleAndWatermarks) {
    TempDir dir;
    const QString caption = QString::fromStdString(dir.file("caption.srt"));
    writeBytes(caption.toStdString(), "1\n00:00:00,000 --> 00:00:01,000\nHello\n\n");
    open(4);
    ASSERT_TRUE(editor->sidePanels()->subtitlePanel()->loadSubtitleFile(caption).ok);
    editor->sidePanels()->watermarkPanel()->addTextWaterMark();
    click(v().right_ratioBtn);
    click(v().resetRotateBtn);
    EXPECT_EQ(editor->playerRotateAngle(), 0);
    EXPECT_EQ(editor->hFlip(), 0);
    EXPECT_EQ(editor->subtitleParam().subtitlePath, caption);
    EXPECT_EQ(editor->waterMarkList().size(), 1);
    EXPECT_EQ(v().cropWidthField->text(), QStringLiteral("320"));
    EXPECT_EQ(v().cropTopField->text(), QStringLiteral("0"));
}

TEST_F(EditorFixture, AddingAnotherFileReloadsEveryPanel) {
    TempDir dir;
    FixtureSpec spec;
    spec.width = 640;
    spec.height = 360;
    spec.duration_s = 1.0;
    makeMedia(dir.file("wide.mkv"), spec);
    open(4);
    click(v().right_ratioBtn);
    editor->setFileChooser([&] {
        return QStringList{QString::fromStdString(dir.file("wide.mkv")), QString::fromStdString(sampleVideo())};
    });
    click(v().addfileButton);
    ASSERT_TRUE(editor->fileData());
    EXPECT_EQ(editor->filePath(), QString::fromStdString(dir.file("wide.mkv")));
    EXPECT_EQ(editor->fileData()->sourceData.width, 640);
    EXPECT_EQ(editor->playerRotateAngle(), 0);
    EXPECT_EQ(editor->videoSize(), QSizeF(640, 360));
    EXPECT_EQ(editor->toolItemType(), 4);
    ASSERT_TRUE(v().cliper);
    EXPECT_FALSE(v().cliper->isHidden());
    EXPECT_EQ(editor->editVideoClipRect(), QRectF(0, 0, 640, 360));
    // A cancelled panel changes nothing.
    editor->setFileChooser([] { return QStringList{}; });
    click(v().addfileButton);
    EXPECT_EQ(editor->fileData()->sourceData.width, 640);
}

// The track box under the preview names the track whole in every language while the bar has
// room ("トラック 1・モノラル・44…" was cut in a box of fixed width), and keeps clear of the
// transport buttons.
TEST_F(EditorFixture, TheTrackBoxShowsTheTrackNameWholeInEveryLanguage) {
    auto& defaults = platform::UserDefaults::standard();
    const bool hadLanguage = defaults.hasKey("AppLanguage");
    const qint64 before = defaults.integerForKey("AppLanguage");
    for (int language = 0; language < services::Language::kLanguageCount; ++language) {
        const QString folder = services::Language::languageFolder(language);
        SCOPED_TRACE(folder.toStdString());
        defaults.setInteger("AppLanguage", language);
        services::Language::setLanguage();
        open(1);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(v().window));
        auto* box = dynamic_cast<kestrel::widgets::ElidingComboBox*>(v().audiochanelPopBtn);
        ASSERT_NE(box, nullptr);
        ASSERT_GT(box->count(), 0);
        EXPECT_EQ(box->shownText().toStdString(), box->currentText().toStdString());
        const QRect inBar(box->mapTo(v().playerBottomView, QPoint(0, 0)), box->size());
        EXPECT_TRUE(v().playerBottomView->rect().contains(inBar));
        const QRect volume(v().b_volumeBtn->mapTo(v().playerBottomView, QPoint(0, 0)), v().b_volumeBtn->size());
        EXPECT_LT(volume.right(), inBar.left());
        editor->closeAction();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    if (hadLanguage) defaults.setInteger("AppLanguage", before);
    else defaults.removeObjectForKey("AppLanguage");
    services::Language::setLanguage();
}

// The crop panel's original size reads "width x height" from the left in every language: in the
// right-to-left Arabic panel the digits and the "x" were laid out from the right, "180 x 320"
// for a 320 x 180 picture.
TEST_F(EditorFixture, TheOriginalSizeReadsWidthThenHeightInARightToLeftPanel) {
    TempDir dir;
    FixtureSpec spec;
    spec.duration_s = 1.0;
    spec.width = 320;
    spec.height = 180;
    makeMedia(dir.file("wide.mp4"), spec);
    auto& defaults = platform::UserDefaults::standard();
    const bool hadLanguage = defaults.hasKey("AppLanguage");
    const qint64 before = defaults.integerForKey("AppLanguage");
    for (int language = 0; language < services::Language::kLanguageCount; ++language) {
        if (services::Language::languageFolder(language) != "ar") continue;
        defaults.setInteger("AppLanguage", language);
    }
    services::Language::setLanguage();
    open(4, dir.file("wide.mp4"));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(v().window));
    QLabel* label = v().original_SizeValueLabel;
    ASSERT_EQ(label->layoutDirection(), Qt::RightToLeft) << "the Arabic panel lays its texts out from the right";
    // Where the label draws each number, as its text is laid out: the cursor between its first two
    // digits (inside the number's run, so never on a boundary between runs).
    const QString text = label->text();
    QTextLayout layout(text, label->font());
    QTextOption option;
    option.setTextDirection(label->layoutDirection());
    layout.setTextOption(option);
    layout.beginLayout();
    QTextLine line = layout.createLine();
    layout.endLayout();
    const qsizetype widthAt = text.indexOf(QStringLiteral("320")), heightAt = text.indexOf(QStringLiteral("180"));
    ASSERT_GE(widthAt, 0);
    ASSERT_GE(heightAt, 0);
    EXPECT_LT(line.cursorToX(int(widthAt) + 1), line.cursorToX(int(heightAt) + 1)) << "the height is drawn before the width";
    if (hadLanguage) defaults.setInteger("AppLanguage", before);
    else defaults.removeObjectForKey("AppLanguage");
    services::Language::setLanguage();
}

TEST_F(EditorFixture, LanguageChangeRetitlesTheWindow) {
    open(1);
    EXPECT_EQ(v().cutButton->contentTitle(), services::localized(QStringLiteral("tool_trimItemTitle")));
    EXPECT_TRUE(v().windowTitleLabel->text().startsWith(services::localized(QStringLiteral("VelmoraLabelTitle"))));
    v().cutButton->setContentTitle(QString());
    platform::NotificationCenter::defaultCenter().post(platform::kChangeLanguageNotification);
    EXPECT_EQ(v().cutButton->contentTitle(), services::localized(QStringLiteral("tool_trimItemTitle")));
}

TEST_F(EditorFixture, ChoosingAProfileRewritesTheJobTarget) {
    open(1);
    auto* bar = v().formatBar;
    ASSERT_NE(bar, nullptr);
    ASSERT_FALSE(bar->functionItemButtons().empty());
    for (kestrel::widgets::ZorButton* profile : bar->functionItemButtons()) {
        bar->actionFunctionItemScrollChild(profile);
        const auto& choice = bar->choice();
        const kestrel::model::FileData& target = editor->fileData()->targetData;
        EXPECT_EQ(target.extension, choice.extName.value_or(editor->fileData()->sourceData.extension));
        if (choice.resolution && choice.resolution->contains(QLatin1Char('x')) && !bar->chosenIsAudio()) {
            EXPECT_EQ(target.width, choice.resolution->section(QLatin1Char('x'), 0, 0).toInt());
        }
    }
}

// Choices made in a profile's settings dialog reach the job's target while the dialog is open,
// each as the dialog stored it.
TEST_F(EditorFixture, SettingsDialogChoicesReachTheJobTarget) {
    // The bar opens where the last choice was made; a case run before this one in the same
    // process may have left another category, page or profile remembered.
    auto& defaults = platform::UserDefaults::standard();
    const exportkit::ChoiceKeys& keys = exportkit::ChoiceKeys::editor();
    const auto values = keys.values();
    for (const QString& key : defaults.allKeys())
        if (key.startsWith(keys.selectFunListItemIndex) || key.startsWith(keys.selectItemIndex) ||
            key.endsWith(QStringLiteral("_selectFunctionOfsetIndex")) || std::find(values.begin(), values.end(), key) != values.end())
            defaults.removeObjectForKey(key);
    open(1);
    auto* bar = v().formatBar;
    const qsizetype at = bar->functionItemChilds().indexOf(QStringLiteral("MP4"));
    ASSERT_GE(at, 0);
    kestrel::widgets::ZorButton* mp4 = bar->functionItemButtons()[size_t(at)];
    bar->actionFunctionItemScrollChild(mp4);
    ASSERT_EQ(editor->fileData()->targetData.width, 1280);
    auto* settingsButton = mp4->findChild<QPushButton*>("settingsButton");
    ASSERT_NE(settingsButton, nullptr);
    const auto itemContaining = [](QComboBox* box, const QString& text) {
        for (int i = 0; i < box->count(); ++i)
            if (box->itemText(i).contains(text)) return i;
        return -1;
    };
    kestrel::model::FileData duringTheDialog;
    bar->setSettingsRunner([&](exportkit::SettingWindowController* dialog) {
        QComboBox* size = dialog->popUp(exportkit::settings::Setting::FrameSize);
        QComboBox* rate = dialog->popUp(exportkit::settings::Setting::FrameRate);
        const int big = itemContaining(size, QStringLiteral("1920x1080"));
        const int fifty = itemContaining(rate, QStringLiteral("50"));
        ASSERT_GE(big, 0);
        ASSERT_GE(fifty, 0);
        dialog->chooseItem(exportkit::settings::Setting::FrameSize, big);
        dialog->chooseItem(exportkit::settings::Setting::FrameRate, fifty);
        duringTheDialog = editor->fileData()->targetData;
    });
    kestrel::test::click(settingsButton);
    EXPECT_EQ(duringTheDialog.width, 1920);
    EXPECT_EQ(duringTheDialog.height, 1080);
    EXPECT_DOUBLE_EQ(duringTheDialog.fps, 50.0);
    EXPECT_EQ(editor->fileData()->targetData.width, 1920);
    EXPECT_DOUBLE_EQ(editor->fileData()->targetData.fps, 50.0);
}

// With Channels left at "Keep original" in an Audio profile's settings, the sound bit rates
// offered are those of the loaded clip's own channel count, as when that count is picked by name:
// a stereo clip at 22050 Hz is offered what stereo is, a mono clip what mono is (AAC at 22050 Hz
// writes no more than about 100 kbit/s a channel, so 320 is never offered).
TEST_F(EditorFixture, KeepOriginalChannelsOfferTheBitRatesOfTheClipsOwnChannels) {
    TempDir dir;
    FixtureSpec mono;
    mono.duration_s = 1.0;
    mono.channels = 1;
    makeMedia(dir.file("mono.mp4"), mono);
    using exportkit::settings::Setting;
    const QString keepOriginal = services::localized(QStringLiteral("Keep_OriginalStringValue"));
    struct Case {
        std::string clip;
        QString own, other;  // the clip's channel count by name, and the other one
    };
    for (const Case& c : {Case{sampleVideo(), QStringLiteral("2(Stereo)"), QStringLiteral("1")},
                          Case{dir.file("mono.mp4"), QStringLiteral("1"), QStringLiteral("2(Stereo)")}}) {
        const std::string& clip = c.clip;
        SCOPED_TRACE(clip);
        open(1, clip);
        auto* bar = v().formatBar;
        const qsizetype audio = bar->functionList().indexOf(exportkit::kAudioCategory);
        ASSERT_GE(audio, 0);
        kestrel::test::click(bar->functionItems().at(size_t(audio)));
        ASSERT_TRUE(waitUntil([&] { return bar->functionItemTitle() == exportkit::kAudioCategory; }, 5000));
        const qsizetype at = bar->functionItemChilds().indexOf(QStringLiteral("M4A"));
        ASSERT_GE(at, 0);
        kestrel::widgets::ZorButton* m4a = bar->functionItemButtons()[size_t(at)];
        bar->functionItemScrollview()->ensureWidgetVisible(m4a);
        kestrel::test::click(m4a);
        auto* settingsButton = m4a->findChild<QPushButton*>("settingsButton");
        ASSERT_NE(settingsButton, nullptr);
        QStringList byName, kept;
        bar->setSettingsRunner([&](exportkit::SettingWindowController* dialog) {
            dialog->show();
            activate(dialog);
            QComboBox* channels = dialog->popUp(Setting::Channels);
            QComboBox* rates = dialog->popUp(Setting::SampleRate);
            QComboBox* bitrates = dialog->popUp(Setting::AudioBitrate);
            const auto offered = [&] {
                QStringList items;
                for (int i = 0; i < bitrates->count(); ++i)
                    if (bitrates->itemText(i) != keepOriginal) items << bitrates->itemText(i);
                return items;
            };
            // A row already shown is left as it is.
            const auto pick = [](QComboBox* box, int row) { return box->currentIndex() == row || chooseInList(box, row); };
            // From the other count, so the list shown before says nothing of the clip's.
            ASSERT_TRUE(pick(rates, rates->findText(QStringLiteral("22050 hz"))));
            ASSERT_TRUE(pick(channels, channels->findText(c.other)));
            ASSERT_TRUE(pick(channels, channels->findText(keepOriginal)));
            kept = offered();
            ASSERT_TRUE(pick(channels, channels->findText(c.own)));
            byName = offered();
            dialog->hide();
        });
        kestrel::test::click(settingsButton);
        ASSERT_FALSE(byName.isEmpty());
        EXPECT_EQ(kept, byName);
        EXPECT_FALSE(kept.contains(QStringLiteral("320 kbps"))) << kept.join(", ").toStdString();
        editor->closeAction();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

TEST_F(EditorFixture, CropFrameIsThePictureThePreviewShows) {
    TempDir dir;
    FixtureSpec spec;
    spec.rotation_deg = 90;
    spec.duration_s = 1.0;
    makeMedia(dir.file("phone.mp4"), spec);
    open(4, dir.file("phone.mp4"));
    auto* player = editor->rdPlayer();
    ASSERT_NE(player, nullptr);
    // The source's own rotation is part of what is shown, and of the crop frame.
    EXPECT_EQ(editor->videoSize(), QSizeF(240, 320));
    EXPECT_EQ(QSizeF(player->frameWidth(), player->frameHeight()), editor->videoSize());
    click(v().right_ratioBtn);
    player->Refresh();
    EXPECT_EQ(editor->videoSize(), QSizeF(320, 240));
    EXPECT_EQ(QSizeF(player->frameWidth(), player->frameHeight()), editor->videoSize());
    // The overlay lies on the picture: same shape as the frame.
    const QSizeF overlay = v().cliper->size();
    EXPECT_NEAR(overlay.width() / overlay.height(), 320.0 / 240.0, 0.02);
}

TEST_F(EditorFixture, SnapshotsNeverOverwrite) {
    TempDir out;
    open(1);
    editor->setOutputPath(QString::fromStdString(out.path()));
    editor->setCoverStyle(QStringLiteral("jpg"));
    editor->actionCarameraBtn();
    const QString first = editor->lastSnapshotPath();
    editor->actionCarameraBtn();
    const QString second = editor->lastSnapshotPath();
    ASSERT_FALSE(first.isEmpty());
    EXPECT_NE(first, second);
    EXPECT_TRUE(first.endsWith(QStringLiteral(".jpg")));
    const QImage picture(second);
    EXPECT_EQ(picture.size(), QSize(320, 240));
    // Pictures the panels save never replace a file.
    const QString saved = QString::fromStdString(out.file("mark.png"));
    EXPECT_TRUE(editor->saveImage(picture, saved));
    EXPECT_FALSE(editor->saveImage(QImage(first), saved));
    EXPECT_EQ(QImage(saved).size(), QSize(320, 240));
    EXPECT_FALSE(editor->saveImage(picture, QString::fromStdString(out.file("no/such/folder/x.png"))));
    editor->setCoverStyle(QStringLiteral("bmp"));
    editor->actionCarameraBtn();
    EXPECT_TRUE(editor->lastSnapshotPath().endsWith(QStringLiteral(".bmp")));
    EXPECT_EQ(QImage(editor->lastSnapshotPath()).size(), QSize(320, 240));
}

namespace {
struct RunningExport : exportkit::ExportDialogBase {
    void startExport() override {}
};
}  // namespace

TEST_F(EditorFixture, ClosingDuringAnExportStopsItAndPostsTheNotice) {
    open(1);
    RunningExport dialog;
    dialog.setExporting(true);
    int stopRequests = 0;
    dialog.setStartExportCallbackBlock([&](const QString&) {
        ++stopRequests;
        dialog.setExporting(false);
    });
    editor->setExportProgressWindow(&dialog);
    int notices = 0;
    const auto token = platform::NotificationCenter::defaultCenter().addObserver(
        platform::kWillCloseNotification, [&](const platform::Notification&) { ++notices; });
    click(v().b_playPauseBtn);
    editor->closeAction();
    platform::NotificationCenter::defaultCenter().removeObserver(token);
    EXPECT_EQ(stopRequests, 1);
    EXPECT_EQ(notices, 1);
    EXPECT_FALSE(dialog.exporting());
}
