// The editor's export run driven through the real export dialog, checked with ffprobe.
#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>
#include <QImage>

#include "export/profiles/profile_choice.h"
#include "export/ui/export_window_controller.h"
#include "platform/user_defaults.h"
#include "services/folders.h"
#include "services/language.h"
#include "session/export/output_choice.h"
#include "tests/editor_export/editor_export_test_helpers.h"
#include "tests/support/ffprobe.h"
#include "tests/support/media_fixtures.h"
#include "tests/support/temp_dir.h"
#include "widgets/zor_button.h"

namespace kestrel::test {
namespace {

// The editor's own set of choice keys, shared by the tests below so that what they store through
// setEditorChoice is what the editor's export reads.
const auto& keys() { return exportkit::ChoiceKeys::editor(); }

// Length in seconds counted from the frames, at the fixed 25 frames a second these tests assume:
// 33 frames give 1.32. With no video stream, or a negative frame count, the result is -1, which
// misses each length the callers expect and so fails their check.
double videoDuration(const std::string& path) {
    const ProbedMedia probed = ffprobe(path, true);
    const ProbedStream* video = probed.firstOf("video");
    if (!video || video->frames < 0) return -1;
    return video->frames / 25.0;
}

// One export with trim, crop and codecs together. The 320x240 clip loses 40 + 40 columns and 20 +
// 20 rows, which leaves 240x200, and the range from 0.48 s to 1.48 s leaves 25 frames, or 1.0 s.
TEST(EditorExportRun, CroppedTrimmedOutputTakesTheChosenCodecs) {
    TempDir out;
    // The video codec is stored with blanks around its name, and the written stream must still be
    // mpeg4.
    setEditorChoice({{keys().extName, "mkv"}, {keys().vcodec, " mpeg4 "}, {keys().acodec, "aac"}});
    ExportHarness h(standardClip());
    h.record->targetData.extension = "mkv";
    h.edits.trimStart_us = (0) * 1000000LL + (480) * 1000LL;
    h.edits.trimStop_us = (1) * 1000000LL + (480) * 1000LL;
    h.edits.cropMargins = {40, 20, 40, 20};
    h.start(out.path());
    ASSERT_TRUE(h.waitForEnd());
    EXPECT_TRUE(h.alerts.isEmpty()) << h.alerts.join(", ").toStdString();

    const QStringList files = filesIn(out.path());
    // The folder is new for this test, so a single entry means that the output is there and
    // nothing else was left beside it. It has to be an ASSERT because files[0] is read next.
    ASSERT_EQ(files.size(), 1);
    EXPECT_TRUE(files[0].startsWith("clip_")) << files[0].toStdString();
    EXPECT_TRUE(files[0].endsWith(".mkv"));
    EXPECT_EQ(QFileInfo(h.record->exportPath).fileName(), files[0]);
    // The record takes the range in microseconds: 480 ms is 480 * 1000 = 480000.
    EXPECT_EQ(h.record->cutTimeRange_start, 480000);
    EXPECT_EQ(h.record->cutTimeRange_stop, 1480000);

    const ProbedMedia probed = ffprobe(h.record->exportPath.toStdString());
    ASSERT_TRUE(probed.ok) << probed.error;
    const ProbedStream* video = probed.firstOf("video");
    ASSERT_NE(video, nullptr);
    EXPECT_EQ(video->codec, "mpeg4");
    EXPECT_EQ(video->width, 240);
    EXPECT_EQ(video->height, 200);
    ASSERT_NE(probed.firstOf("audio"), nullptr);
    EXPECT_EQ(probed.firstOf("audio")->codec, "aac");
    // One frame at 25 a second lasts 0.04 s, so the length may be off by one frame; the extra 1e-6
    // keeps floating-point rounding from failing a difference of exactly one.
    EXPECT_NEAR(videoDuration(h.record->exportPath.toStdString()), 1.0, 0.04 + 1e-6);

    // The dialog ends finished: the file named, Open and Close offered.
    auto* dialog = h.run.exportProgressWindow();
    EXPECT_FALSE(dialog->exporting());
    EXPECT_EQ(dialog->outputFileName(), files[0]);
    EXPECT_FALSE(dialog->openBtn->isHidden());
    EXPECT_FALSE(dialog->closeBtn->isHidden());
    EXPECT_TRUE(dialog->startBtn->isHidden());
}

// Calls readEditorOutputChoice directly, with no export. The record's 640x360 is the size to fall
// back on, and differs from each chosen size so that the result shows where it came from.
TEST(EditorExportRun, FrameSizeChoiceFollowsTheRules) {
    kestrel::model::SimpleData record;
    record.targetData.width = 640;
    record.targetData.height = 360;
    struct Case {
        const char* resolution;
        bool keepAspect;
        kestrel::session::FrameSizeRule rule;
        const char* customWidth;
        int width, height;
    };
    // For "Custom" the stored width replaces only the record's width: "800" gives 800x360, while
    // "0" counts as no width and gives 640x360 again. The Custom row without a width stands before
    // the rows that store one, so it cannot pick up a width left by this loop.
    const Case cases[] = {
        {"1280x720", false, kestrel::session::FrameSizeRule::Normal, nullptr, 1280, 720},
        {"1280x720", true, kestrel::session::FrameSizeRule::Normal, nullptr, 0, 0},         // keep-aspect: nothing
        {"1280x720", true, kestrel::session::FrameSizeRule::RemovePart, nullptr, 640, 360}, // keep-aspect: target
        {"Custom", false, kestrel::session::FrameSizeRule::Normal, nullptr, 640, 360},
        {"Custom", false, kestrel::session::FrameSizeRule::Normal, "800", 800, 360},
        {"Custom", false, kestrel::session::FrameSizeRule::Normal, "0", 640, 360},
        {" ", false, kestrel::session::FrameSizeRule::Normal, nullptr, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.resolution) + (c.keepAspect ? " keep" : "") + (c.customWidth ? c.customWidth : ""));
        setEditorChoice({{keys().resolution, c.resolution}, {keys().achannel, "2(Stereo)"}, {keys().framerate, "29.97 fps"}});
        if (c.customWidth) platform::UserDefaults::standard().setString(exportkit::kCustomWidthKey, c.customWidth);
        record.keepAspectratio = c.keepAspect;
        const kestrel::session::OutputChoice choice = kestrel::session::readEditorOutputChoice(record, c.rule);
        EXPECT_EQ(choice.width, c.width);
        EXPECT_EQ(choice.height, c.height);
        // The stored texts are the labels a person picks, so the number has to be read out of
        // them: "2(Stereo)" becomes 2 and "29.97 fps" becomes 29.97. No codec was stored, so that
        // one stays empty.
        EXPECT_EQ(choice.channels, 2);
        EXPECT_DOUBLE_EQ(choice.fps, 29.97);
        EXPECT_TRUE(choice.vcodec.isEmpty());
    }
}

// Removes the range and checks what remains. With material on both sides the export takes four
// phases; with one side only, a single phase is enough.
TEST(RemovePartExport, KeepsWhatLiesOutsideTheRange) {
    struct Case {
        int startMs, stopMs;
        int profile;  // 0 mpeg4, 1 no codec chosen (the source's kept), 2 H.264 at 1280x720
        size_t phases;
        double seconds;
    };
    // The clip is 2 s long and the cuts fall on multiples of 40 ms, so the lengths are whole
    // frames. Removing 520 to 1200 ms keeps 13 frames before and 20 after, 33 / 25 = 1.32 s;
    // starting at 480 ms keeps 12 + 20, or 1.28 s.
    const Case cases[] = {
        {520, 1200, 0, 4, 1.32},  // two parts, their join, and the joined parts finished
        {480, 1200, 1, 4, 1.28},
        {520, 1200, 2, 4, 1.32},
        {0, 800, 0, 1, 1.2},     // nothing before the range
        {1000, 2000, 0, 1, 1.0}, // nothing after it
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.startMs) + "-" + std::to_string(c.stopMs));
        TempDir out;
        if (c.profile == 1)
            setEditorChoice({});
        else if (c.profile == 2)
            setEditorChoice({{keys().vcodec, "h264"}, {keys().resolution, "1280x720"},
                             {keys().bitrate, "2000"}, {keys().acodec, "aac"}});
        else
            setEditorChoice({{keys().vcodec, "mpeg4"}, {keys().acodec, "aac"}});
        ExportHarness h(standardClip());
        h.edits.removeSelectedPart = true;
        // Whole seconds and the remaining milliseconds are converted apart and added: 1200 ms is 1
        // * 1000000 + 200 * 1000 = 1200000 microseconds.
        h.edits.trimStart_us = (c.startMs / 1000) * 1000000LL + (c.startMs % 1000) * 1000LL;
        h.edits.trimStop_us = (c.stopMs / 1000) * 1000000LL + (c.stopMs % 1000) * 1000LL;
        size_t phases = 0;
        // Set before start() so that the first phase is seen too. The count is taken as each phase
        // begins and the last one stays; if no phase began it is still 0 and the check below
        // fails.
        h.run.setPhaseStartedBlock([&](int) { phases = h.run.phaseCount(); });
        h.start(out.path());
        // A failed ASSERT leaves the whole test, so the rows after it do not run; the EXPECT
        // checks let the loop go on.
        ASSERT_TRUE(h.waitForEnd());
        EXPECT_TRUE(h.alerts.isEmpty()) << h.alerts.join(", ").toStdString();
        EXPECT_EQ(phases, c.phases);
        const QStringList files = filesIn(out.path());
        ASSERT_EQ(files.size(), 1) << files.join(", ").toStdString();  // no temporary left
        EXPECT_EQ(QFileInfo(h.record->exportPath).fileName(), files[0]);
        EXPECT_NEAR(videoDuration(h.record->exportPath.toStdString()), c.seconds, 0.04 + 1e-6);
        EXPECT_FALSE(h.run.exportProgressWindow()->openBtn->isHidden());
    }
}

// The range runs to 5 s, past the end of the 2 s clip, so nothing would be kept. That must end in
// exactly one alert, an empty folder and a dialog that is no longer exporting.
TEST(RemovePartExport, RangeCoveringTheWholeVideoFailsWithAMessage) {
    TempDir out;
    setEditorChoice({});
    ExportHarness h(standardClip());
    h.edits.removeSelectedPart = true;
    h.edits.trimStart_us = (0) * 1000000LL + (0) * 1000LL;
    h.edits.trimStop_us = (5) * 1000000LL + (0) * 1000LL;
    h.start(out.path());
    ASSERT_TRUE(h.waitForEnd());
    ASSERT_EQ(h.alerts.size(), 1);
    EXPECT_EQ(h.alerts[0], services::localized("RemoveWholeVideoMessage"));
    EXPECT_TRUE(filesIn(out.path()).isEmpty());
    EXPECT_FALSE(h.run.exportProgressWindow()->exporting());
}

// A stop pressed in any phase ends the whole export as stopped: no alert, and neither the
// output nor a temporary part is left behind.
TEST(EditorExportRun, StopInAnyPhaseLeavesNoFile) {
    struct Case {
        bool removePart;
        int phase;
    };
    // A plain export has only phase 0. Removing 520 to 1200 ms leaves a part on each side and so
    // runs phases 0 to 3, and the stop is tried in each of them.
    const Case cases[] = {{false, 0}, {true, 0}, {true, 1}, {true, 2}, {true, 3}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.removePart) + " phase " + std::to_string(c.phase));
        TempDir out;
        setEditorChoice({{keys().vcodec, "mpeg4"}, {keys().acodec, "aac"}});
        ExportHarness h(standardClip());
        h.edits.removeSelectedPart = c.removePart;
        h.edits.trimStart_us = (0) * 1000000LL + (520) * 1000LL;
        h.edits.trimStop_us = (1) * 1000000LL + (200) * 1000LL;
        int stoppedIn = -1;
        // Stop is pressed from inside the notice that the phase has begun, so it lands in the
        // wanted phase whatever the machine's speed. stoppedIn stays -1 if that phase never came,
        // which tells a phase not reached from a stop that did not work.
        h.run.setPhaseStartedBlock([&](int phase) {
            if (phase != c.phase) return;
            stoppedIn = phase;
            h.pressStop();
        });
        h.start(out.path());
        ASSERT_TRUE(h.waitForEnd());
        EXPECT_EQ(stoppedIn, c.phase);
        EXPECT_TRUE(h.alerts.isEmpty()) << h.alerts.join(", ").toStdString();
        EXPECT_TRUE(filesIn(out.path()).isEmpty()) << filesIn(out.path()).join(", ").toStdString();
        auto* dialog = h.run.exportProgressWindow();
        EXPECT_FALSE(dialog->exporting());
        EXPECT_FALSE(dialog->startBtn->isHidden());
        EXPECT_EQ(dialog->startBtn->contentTitle(), services::localized("Start"));
        // With no phase running the run reports -1, and the dialog is back at Start, ready for
        // another try.
        EXPECT_EQ(h.run.currentPhase(), -1);
    }
}

// Each failure is said in words after the file it is about, never as a bare code.
TEST(EditorExportRun, FailuresLeaveTheRunningStateWithTheReason) {
    // The broken input has a folder of its own, so the check that the output folder is empty does
    // not count it.
    TempDir in;
    const std::string garbage = in.file("broken.mp4");
    writeBytes(garbage, "not a video at all");
    struct Case {
        const char* name;
        std::string input;
        const char* acodec;
        int startS, stopS;
        const char* reasonKey;
    };
    // Each row has one thing wrong. The first two leave both trim ends at 0, so the range is not
    // what fails; the last uses a good file and codec with a range of 5 to 6 s on a 2 s clip.
    const Case cases[] = {
        {"unreadable input", garbage, "aac", 0, 0, "FailureSourceUnreadable"},
        {"unknown codec", standardClip(), "no_such_codec", 0, 0, "FailureCodecUnsupported"},
        {"range past the end", standardClip(), "aac", 5, 6, "CutRangeEmptyMessage"},  // refused when the job runs
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir out;
        setEditorChoice({{keys().acodec, c.acodec}});
        ExportHarness h(c.input);
        h.edits.trimStart_us = (c.startS) * 1000000LL + (0) * 1000LL;
        h.edits.trimStop_us = (c.stopS) * 1000000LL + (0) * 1000LL;
        h.start(out.path());
        ASSERT_TRUE(h.waitForEnd());
        ASSERT_EQ(h.alerts.size(), 1);
        // The whole text is compared, so a bare code or a missing file name fails: the first row
        // expects "broken.mp4: " followed by the localized reason.
        EXPECT_EQ(h.alerts[0], QFileInfo(QString::fromStdString(c.input)).fileName() + QStringLiteral(": ") +
                                   services::localized(QString::fromLatin1(c.reasonKey)));
        EXPECT_TRUE(filesIn(out.path()).isEmpty());
        auto* dialog = h.run.exportProgressWindow();
        EXPECT_FALSE(dialog->exporting());
        EXPECT_EQ(dialog->startBtn->contentTitle(), services::localized("Start"));
        EXPECT_TRUE(dialog->openBtn->isHidden());
    }
}

}  // namespace
}  // namespace kestrel::test

namespace kestrel::test {
namespace {

// The panels' steps join the job: pictures the watermark step writes go when the export ends,
// and a refused music track fails the export with its message before anything is written.
TEST(EditorExportRun, PanelStepsJoinTheJobAndLeaveNothingBehind) {
    // The same job runs twice, once as it should and once with a music file that does not exist,
    // so the music is the only difference between the two results.
    for (bool musicRefused : {false, true}) {
        SCOPED_TRACE(musicRefused);
        TempDir out;
        setEditorChoice({{keys().vcodec, "mpeg4"}});
        ExportHarness h(standardClip());
        h.edits.trimStop_us = 400000;
        h.edits.setUserAngleDegrees(90);
        // A text watermark goes to the job through the text drawing routine.
        kestrel::model::WaterParam mark;
        mark.waterType = 4;
        mark.isCheck = true;
        mark.waterText = QStringLiteral("Kestrel");
        mark.waterPercentClipRect = QRectF(0.1, 0.1, 0.4, 0.2);
        mark.duration = 1;
        h.edits.watermarks = {mark};
        if (musicRefused) {
            // Length and volume are filled in, leaving the path as the reason for the refusal.
            kestrel::model::MusicInfo missing;
            missing.path = QStringLiteral("/no/such/music.m4a");
            missing.isCheck = true;
            missing.positionEnd = 1;
            missing.duration = 1;
            missing.pruneDuration = 1;
            missing.volume = 1;
            h.edits.music = {missing};
        }
        h.start(out.path());
        ASSERT_TRUE(h.waitForEnd());
        if (musicRefused) {
            // Comparing the whole list also proves that there was one alert only. This message
            // stands without the file name in front, unlike the failures tested above.
            EXPECT_EQ(h.alerts, QStringList{services::localized("showmessageTime7")});
            EXPECT_TRUE(filesIn(out.path()).isEmpty());
        } else {
            EXPECT_TRUE(h.alerts.isEmpty());
            // A single entry also shows that no watermark picture stayed in the output folder.
            ASSERT_EQ(filesIn(out.path()).size(), 1);
            const ProbedMedia probed = ffprobe(h.record->exportPath.toStdString());
            const ProbedStream* video = probed.firstOf("video");
            ASSERT_NE(video, nullptr);
            EXPECT_EQ(video->width, 240);  // the turned frame
            EXPECT_EQ(video->height, 320);
        }
    }
}

}  // namespace
}  // namespace kestrel::test
