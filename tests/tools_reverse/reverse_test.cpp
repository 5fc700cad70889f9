// The reverse tool through its own buttons, its job, and its input kinds; outputs checked
// frame by frame and by their sound against the source.
#include <gtest/gtest.h>

#include <algorithm>

#include <QApplication>
#include <QCoreApplication>
#include <QMessageBox>
#include <QTimer>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpression>
#include <QTest>

#include "export/ui/export_session.h"
#include "export/ui/start_export_window_controller.h"
#include "services/language.h"
#include "session/export/reverse/reverse_job.h"
#include "session/jobs/job.h"
#include "widgets/xj_graphic_button.h"
#include "widgets/zor_button.h"
#include "tests/support/ffprobe.h"
#include "tests/support/media_fixtures.h"
#include "tests/support/media_oracle.h"
#include "tests/support/temp_dir.h"
#include "tests/support/user_input.h"
#include "tools/reverse/reverse_input_kind.h"
#include "tools/reverse/reverse_view_controller.h"
#include "widgets/dialogs/alert_window_controller.h"
#include "widgets/rd_text_field.h"
#include "widgets/xj_graphic_button.h"
#include "widgets/zor_button.h"

namespace kestrel::test {
namespace {

using kestrel::tools::reverse::InputKind;
using kestrel::tools::reverse::ReverseViewController;

// 6 s of a moving test picture whose sound grows louder from silence to full.
const std::string& risingClip() {
    static TempDir dir;
    static const std::string path = [] {
        const std::string p = dir.file("rising.mp4");
        const std::string cmd = "ffmpeg -hide_banner -loglevel error -y -f lavfi -i testsrc2=s=320x240:r=25:d=6 "
                                "-f lavfi -i \"aevalsrc='t/6*sin(2*PI*440*t)':s=44100:d=6\" -c:v libx264 -g 50 "
                                "-pix_fmt yuv420p -c:a aac -shortest " + p;
        std::string output;
        if (runCommand(cmd, &output) != 0) throw std::runtime_error(output);
        return p;
    }();
    return path;
}

// SSIM of the first picture of a against the picture of b at at_s (the first at or after it).
double ssimOfFirstFrame(const std::string& a, const std::string& b, double at_s) {
    std::string output;
    runCommand("ffmpeg -hide_banner -nostdin -i " + a + " -ss " + std::to_string(at_s) + " -i " + b +
                   " -lavfi \"[0:v]trim=end_frame=1,setpts=PTS-STARTPTS[x];[1:v]trim=end_frame=1,setpts=PTS-STARTPTS[y];"
                   "[x][y]ssim\" -f null - 2>&1",
               &output);
    const QRegularExpressionMatch m = QRegularExpression("All:([0-9.]+)").match(QString::fromStdString(output));
    return m.hasMatch() ? m.captured(1).toDouble() : -1;
}

// RMS level in dB of one second of sound starting at from_s.
double rmsDb(const std::string& path, double from_s) {
    std::string output;
    runCommand("ffmpeg -hide_banner -nostdin -ss " + std::to_string(from_s) + " -t 1 -i " + path +
                   " -af astats=measure_overall=RMS_level:measure_perchannel=none -f null - 2>&1",
               &output);
    const QRegularExpressionMatch m = QRegularExpression("RMS level dB: (-?[0-9.]+|-inf)").match(QString::fromStdString(output));
    return m.hasMatch() && m.captured(1) != "-inf" ? m.captured(1).toDouble() : -200;
}

class ReverseWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        ReverseViewController::setExportDialogPresenter([this](exportkit::StartExportWindowController* dialog) {
            dialog->setOutputPath(QString::fromStdString(out.path()));
            dialog->setStopConfirmer([](const QString&) { return true; });
            dialog->startExport();
        });
        exportkit::ExportSession::setFailureAlert([this](QWidget*, const QString& text) { alerts.append(text); });
    }
    void TearDown() override {
        ReverseViewController::setExportDialogPresenter(nullptr);
        exportkit::ExportSession::setFailureAlert(nullptr);
    }
    std::unique_ptr<ReverseViewController> openView(const std::string& path) {
        auto view = std::make_unique<ReverseViewController>();
        view->setFilePath(QString::fromStdString(path));
        view->resize(1200, 700);
        view->show();
        activate(view.get());
        EXPECT_GT(view->total_us(), 0);
        return view;
    }
    static void type(QLineEdit* field, const QString& text) {
        field->setFocus();
        field->selectAll();
        QTest::keyClicks(field, text);
        QTest::keyClick(field, Qt::Key_Return);
    }
    QStringList written() const { return QDir(QString::fromStdString(out.path())).entryList(QDir::Files); }

    TempDir out;
    QStringList alerts;
};

TEST_F(ReverseWindowTest, RangeRenderedBackwardsWithItsSoundReversed) {
    auto view = openView(risingClip());
    type(view->startFields[2], "01");
    type(view->endFields[2], "04");
    EXPECT_EQ(view->start_us(), 1000000);
    EXPECT_EQ(view->end_us(), 4000000);
    click(view->reverseSoundBtn);
    click(view->exportBtn);
    ASSERT_TRUE(waitUntil([&] { return !view->exporting(); }, 240000));
    ASSERT_EQ(written().size(), 1) << alerts.join("|").toStdString();
    const std::string output = out.file(written().first().toStdString());
    const ProbedMedia probed = ffprobe(output);
    ASSERT_TRUE(probed.ok);
    EXPECT_NEAR(probed.firstOf("video")->duration_s, 3.0, 0.08);
    ASSERT_EQ(probed.countOf("audio"), 1);
    // The first picture is the last one of the range; the sound now fades out.
    EXPECT_GT(ssimOfFirstFrame(output, risingClip(), 4.0 - 0.04 - 0.001), 0.98);
    EXPECT_GT(rmsDb(output, 0.0), rmsDb(output, 2.0) + 3.0);
    EXPECT_FALSE(view->exportProgressWindow()->exporting());
    EXPECT_TRUE(alerts.isEmpty());
}

TEST_F(ReverseWindowTest, RemovedSoundLeavesNoAudioStream) {
    auto view = openView(risingClip());
    type(view->endFields[2], "02");
    click(view->removeSoundBtn);
    click(view->exportBtn);
    ASSERT_TRUE(waitUntil([&] { return !view->exporting(); }, 240000));
    ASSERT_EQ(written().size(), 1);
    EXPECT_EQ(ffprobe(out.file(written().first().toStdString())).countOf("audio"), 0);
}

TEST_F(ReverseWindowTest, StopThroughTheDialogLeavesNoFile) {
    TempDir dir;
    const std::string longer = dir.file("long.mp4");
    FixtureSpec spec;
    spec.duration_s = 60;
    spec.width = 1280;
    spec.height = 720;
    makeMedia(longer, spec);
    auto view = openView(longer);
    click(view->exportBtn);
    ASSERT_TRUE(view->exporting());
    view->exportProgressWindow()->startExport();  // Stop, confirmed
    ASSERT_TRUE(waitUntil([&] { return !view->exporting(); }, 240000));
    EXPECT_FALSE(view->exportProgressWindow()->exporting());
    EXPECT_TRUE(written().isEmpty()) << written().join(",").toStdString();
    EXPECT_TRUE(alerts.isEmpty());
    // The dialog says the run was stopped and offers Start again.
    auto* dialog = view->exportProgressWindow();
    EXPECT_TRUE(dialog->succeededLabel->isVisibleTo(dialog));
    EXPECT_EQ(dialog->succeededLabel->text(), services::localized(QStringLiteral("Cancel to abort the file converting!")));
    EXPECT_TRUE(dialog->startBtn->isVisibleTo(dialog));
}

TEST_F(ReverseWindowTest, SetStartKeepsTheExactPosition) {
    auto view = openView(risingClip());
    view->seekTo(2480000);
    click(view->leftCutBtn);
    EXPECT_NEAR(double(view->start_us()), 2480000.0, 40000.0);
    EXPECT_EQ(view->startFields[3]->text().left(2), "48");
    view->seekTo(1000000);
    click(view->rightCutBtn);  // before the start: refused as an inverted range
    EXPECT_GE(view->end_us(), view->start_us());
}

TEST_F(ReverseWindowTest, SoundOnlyInputCanOnlyBeReversed) {
    TempDir dir;
    const std::string tone = dir.file("rising.m4a");
    std::string output;
    ASSERT_EQ(runCommand("ffmpeg -hide_banner -loglevel error -y -f lavfi -i \"aevalsrc='t/4*sin(2*PI*440*t)':s=44100:d=4\" "
                         "-c:a aac " + tone, &output), 0) << output;
    auto view = openView(tone);
    EXPECT_FALSE(view->keepSoundBtn->isEnabled());
    EXPECT_FALSE(view->removeSoundBtn->isEnabled());
    EXPECT_EQ(view->reverseSoundBtn->buttonState(), 3u);
    EXPECT_EQ(view->soundMode(), session::ReverseSound::Reverse);
    click(view->exportBtn);
    ASSERT_TRUE(waitUntil([&] { return !view->exporting(); }, 240000));
    ASSERT_EQ(written().size(), 1) << alerts.join("|").toStdString();
    const std::string reversed = out.file(written().first().toStdString());
    EXPECT_EQ(QFileInfo(QString::fromStdString(reversed)).suffix(), "m4a");
    EXPECT_NEAR(ffprobe(reversed).firstOf("audio")->duration_s, 4.0, 0.1);
    EXPECT_GT(rmsDb(reversed, 0.0), rmsDb(reversed, 2.5) + 3.0);
}

// MPEG program streams of small pictures, whose last picture is muxed without a time stamp of
// its own: the window shows the length to that picture's end, and a reverse of the whole file
// holds every picture, backwards.
TEST_F(ReverseWindowTest, ProgramStreamKeepsItsLastPicture) {
    struct Case {
        const char* name;
        double duration_s;
        const char* size;
        const char* format;
        bool sound;
    };
    const Case cases[] = {
        {"1 s MPEG-2 program stream", 1, "176x144", "mpeg", false},
        {"4 s MPEG-2 program stream", 4, "176x144", "mpeg", false},
        {"1 s DVD program stream", 1, "176x144", "vob", false},
        {"1 s with sound", 1, "176x144", "mpeg", true},
        {"1 s of tiny pictures", 1, "64x48", "mpeg", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        const std::string source = dir.file(std::string("pictures.") + (std::string(c.format) == "vob" ? "vob" : "mpg"));
        std::string output;
        const std::string seconds = std::to_string(c.duration_s);
        ASSERT_EQ(runCommand("ffmpeg -hide_banner -loglevel error -y -f lavfi -i testsrc2=size=" + std::string(c.size) +
                                 ":rate=25:duration=" + seconds +
                                 (c.sound ? " -f lavfi -i sine=duration=" + seconds + " -c:a mp2" : std::string()) +
                                 " -c:v mpeg2video -f " + c.format + " " + source,
                             &output),
                  0)
            << output;
        const int frames = int(c.duration_s * 25);
        auto view = openView(source);
        // To the last picture's end (the sound's last frame may end past it).
        if (c.sound)
            EXPECT_GE(view->total_us(), int64_t(c.duration_s * 1e6) - 1000);
        else
            EXPECT_NEAR(double(view->total_us()), c.duration_s * 1e6, 1000.0);
        click(view->removeSoundBtn);
        click(view->exportBtn);
        ASSERT_TRUE(waitUntil([&] { return !view->exporting(); }, 240000));
        ASSERT_EQ(written().size(), 1) << alerts.join("|").toStdString();
        const std::string reversed = out.file(written().first().toStdString());
        std::vector<int> backwards(static_cast<size_t>(frames));
        for (int k = 0; k < frames; ++k) backwards[size_t(k)] = frames - 1 - k;
        EXPECT_TRUE(decodesCleanly(reversed));
        EXPECT_TRUE(showsSourceSequence(mapFrames(reversed, source), backwards));
        QFile::remove(QString::fromStdString(reversed));
    }
}

TEST(ReverseInputKind, WholeExtensionsOnly) {
    struct Case {
        const char* path;
        InputKind kind;
    } cases[] = {{"a.wma", InputKind::Audio}, {"a.wm", InputKind::Video}, {"CLIP.MP4", InputKind::Video},
                 {"a.m4", InputKind::Other},  {"a.mp", InputKind::Other}, {"noext", InputKind::Other}};
    for (const Case& c : cases) EXPECT_EQ(kestrel::tools::reverse::inputKind(c.path), c.kind) << c.path;
}

TEST(ReverseJob, AFailingEncodeIsReportedAsAFailure) {
    TempDir dir;
    session::ReverseRequest request;
    request.inputPath = QString::fromStdString(risingClip());
    request.outputPath = QString::fromStdString(dir.file("missing-folder/out.mp4"));
    request.end_us = 1000000;
    session::ReverseJob job(request);
    job.start();
    ASSERT_TRUE(waitUntil([&] { return job.isFinished(); }, 240000));
    EXPECT_TRUE(job.result().failed());
    EXPECT_FALSE(QFileInfo::exists(request.outputPath));
}

// An MP4 whose only key frame is zeroed: its container lists a 2 s H.264 stream, but no picture
// of it decodes. The reversal fails naming the file and the reason, and leaves no file, as the
// other tools do.
TEST(ReverseJob, AFileWhosePictureCannotBeDecodedFailsNamingItAndLeavesNoFile) {
    TempDir dir;
    const std::string intact = dir.file("one_key.mp4");
    std::string output;
    ASSERT_EQ(runCommand("ffmpeg -hide_banner -loglevel error -y -f lavfi -i testsrc2=s=320x240:r=25:d=2 -c:v libx264 "
                         "-g 1000 -pix_fmt yuv420p " + intact, &output), 0) << output;
    std::string bytes = readBytes(intact);
    const size_t media = bytes.find("mdat");
    ASSERT_NE(media, std::string::npos);
    std::fill_n(bytes.begin() + long(media) + 4, 4000, '\0');
    const std::string damaged = dir.file("nopic.mp4");
    writeBytes(damaged, bytes);
    DecodedFrames frames(damaged, "gray");
    ASSERT_EQ(frames.countToEnd(), 0) << "the fixture still has readable pictures";

    const QString folder = QString::fromStdString(dir.file("out"));
    QDir().mkpath(folder);
    session::ReverseRequest request;
    request.inputPath = QString::fromStdString(damaged);
    request.outputPath = folder + "/nopic_reversed.mp4";
    request.end_us = 2000000;
    session::ReverseJob job(request);
    job.start();
    ASSERT_TRUE(waitUntil([&] { return job.isFinished(); }, 240000));
    EXPECT_TRUE(job.result().failed());
    EXPECT_EQ(job.result().message,
              services::localized(QStringLiteral("FailurePictureDamaged")).arg(QStringLiteral("nopic.mp4")));
    EXPECT_TRUE(QDir(folder).entryList(QDir::Files | QDir::Hidden).isEmpty());
}

TEST(ReverseJob, QualityGivesTheBitRates) {
    using session::ReverseQuality;
    // Audio outputs: 192, 128, 64 kbit/s. Video outputs: the source's rate raised or lowered by
    // 2000 kbit/s; Normal and Low never below 1000.
    struct Case {
        ReverseQuality quality;
        int32_t sourceKbps;
        int32_t videoKbps;
        int32_t audioKbps;
    } const cases[] = {
        {ReverseQuality::High, 5000, 7000, 192},  {ReverseQuality::Normal, 5000, 5000, 128},
        {ReverseQuality::Low, 5000, 3000, 64},    {ReverseQuality::Low, 3000, 1000, 64},
        {ReverseQuality::Low, 2500, 1000, 64},    {ReverseQuality::Low, 800, 1000, 64},
        {ReverseQuality::High, 0, 2000, 192},     {ReverseQuality::Normal, 800, 1000, 128},
        {ReverseQuality::Normal, 0, 1000, 128},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "quality " << int(c.quality) << " source " << c.sourceKbps);
        EXPECT_EQ(session::reverseVideoKbps(c.sourceKbps, c.quality), c.videoKbps);
        EXPECT_EQ(session::reverseAudioKbps(c.quality), c.audioKbps);
    }
}

// A source whose video probes below 1 kbit/s (a still picture at one frame a second) is
// reversed at Normal quality: the encoder is given a rate it takes.
TEST(ReverseJob, ASourceProbingBelowOneKilobitIsReversedAtNormalQuality) {
    TempDir dir;
    const std::string still = dir.file("still.mp4");
    std::string output;
    ASSERT_EQ(runCommand("ffmpeg -hide_banner -loglevel error -y -f lavfi -i color=c=gray:s=64x48:r=1:d=20 "
                         "-c:v libx264 -crf 51 -pix_fmt yuv420p " + still, &output), 0) << output;
    session::ReverseRequest request;
    request.inputPath = QString::fromStdString(still);
    request.outputPath = QString::fromStdString(dir.file("reversed.mp4"));
    request.end_us = 20000000;
    request.quality = session::ReverseQuality::Normal;
    session::ReverseJob job(request);
    job.start();
    ASSERT_TRUE(waitUntil([&] { return job.isFinished(); }, 240000));
    ASSERT_TRUE(job.result().done()) << job.result().code << " " << job.result().message.toStdString();
    EXPECT_TRUE(decodesCleanly(request.outputPath.toStdString()));
    EXPECT_TRUE(framesMatch(request.outputPath.toStdString(), still));
}

// The stop question asked while the export ends on its own is closed by that end: no question
// is left over the finished dialog. The reverse run is held at its end (still exporting) until
// the question is up, then let go: the end comes while the question is asked, on any machine.
TEST_F(ReverseWindowTest, TheStopQuestionGoesWhenTheExportEndsWhileItIsAsked) {
    struct HeldJobEnds {
        HeldJobEnds() { session::JobEndGate::close(); }
        ~HeldJobEnds() { session::JobEndGate::open(); }
    } held;
    exportkit::StartExportWindowController* shown = nullptr;
    ReverseViewController::setExportDialogPresenter([&](exportkit::StartExportWindowController* dialog) {
        shown = dialog;
        dialog->show();
        dialog->setOutputPath(QString::fromStdString(out.path()));
        click(dialog->startBtn);
    });
    auto view = openView(risingClip());
    typeInto(view->endFields[2], QStringLiteral("02"), Commit::Tab);
    click(view->exportBtn);
    ASSERT_NE(shown, nullptr);
    ASSERT_TRUE(view->exporting());
    ASSERT_TRUE(waitUntil([] { return session::JobEndGate::waiting() == 1; }, 240000)) << "the reverse run did not end";
    ASSERT_TRUE(view->exporting());

    // Once the question is up the held end goes on; after it, see whether the question went.
    const auto shownQuestion = []() -> QDialog* {
        for (QWidget* top : QApplication::topLevelWidgets())
            if (auto* box = qobject_cast<kestrel::widgets::AlertWindowController*>(top); box && box->isVisible()) return box;
        return nullptr;
    };
    bool asked = false, questionStayed = false;
    QTimer watch;
    watch.setInterval(10);
    QObject::connect(&watch, &QTimer::timeout, [&] {
        if (!asked) {
            if (!shownQuestion()) return;
            asked = true;
            session::JobEndGate::open();
            return;
        }
        if (view->exporting()) return;
        if (QDialog* question = shownQuestion()) {
            questionStayed = true;
            question->reject();  // so the test goes on
        }
    });
    watch.start();
    click(shown->startBtn);  // Stop: the question runs until answered or closed
    watch.stop();
    EXPECT_TRUE(asked) << "Stop asked nothing";
    EXPECT_FALSE(view->exporting());
    EXPECT_FALSE(questionStayed);
    EXPECT_EQ(shownQuestion(), nullptr);
    EXPECT_FALSE(shown->exporting());
    ASSERT_EQ(written().size(), 1) << alerts.join("|").toStdString();
    EXPECT_TRUE(shown->openBtn->isVisible());
}


// A click aimed at the stop question's OK or Cancel, made just after the export ended and the
// question went, finds none of the finished dialog's buttons beneath: Open does not reveal the
// file and Close does not close the dialog. The run is held at its end until the question is up.
TEST_F(ReverseWindowTest, AClickMeantForTheStopQuestionNeverLandsOnTheFinishedDialogsButtons) {
    struct HeldJobEnds {
        HeldJobEnds() { session::JobEndGate::close(); }
        ~HeldJobEnds() { session::JobEndGate::open(); }
    } held;
    exportkit::StartExportWindowController* shown = nullptr;
    int revealed = 0;
    ReverseViewController::setExportDialogPresenter([&](exportkit::StartExportWindowController* dialog) {
        shown = dialog;
        dialog->setRevealer([&](const QString&) {
            ++revealed;
            return true;
        });
        dialog->show();
        dialog->setOutputPath(QString::fromStdString(out.path()));
        click(dialog->startBtn);
    });
    auto view = openView(risingClip());
    typeInto(view->endFields[2], QStringLiteral("01"), Commit::Tab);
    click(view->exportBtn);
    ASSERT_NE(shown, nullptr);
    ASSERT_TRUE(waitUntil([] { return session::JobEndGate::waiting() == 1; }, 240000)) << "the reverse run did not end";

    // Where the question's answers are drawn, on the screen, while it is asked.
    QList<QPoint> aimedAt;
    QTimer watch;
    watch.setInterval(10);
    QObject::connect(&watch, &QTimer::timeout, [&] {
        if (!aimedAt.isEmpty()) return;
        for (QWidget* top : QApplication::topLevelWidgets()) {
            auto* question = qobject_cast<kestrel::widgets::AlertWindowController*>(top);
            if (!question || !question->isVisible()) continue;
            // Anywhere on an answer, and as far lower as a window manager's title bar may put
            // the question's content below the place asked for.
            for (auto* answer : question->findChildren<kestrel::widgets::ZorButton*>()) {
                if (!answer->isVisible()) continue;
                const QRect r = answer->rect().adjusted(1, 1, -1, -1);
                for (const QPoint& p : {r.center(), r.topLeft(), r.topRight(), r.bottomLeft(), r.bottomRight()})
                    for (int lower : {0, 10, 20, 30}) aimedAt << answer->mapToGlobal(p) + QPoint(0, lower);
            }
            if (!aimedAt.isEmpty()) session::JobEndGate::open();
        }
    });
    watch.start();
    click(shown->startBtn);  // Stop: the question runs until the run's end closes it
    watch.stop();
    ASSERT_EQ(aimedAt.size(), 2 * 5 * 4) << "Stop asked nothing";
    ASSERT_FALSE(view->exporting());
    ASSERT_TRUE(shown->openBtn->isVisible());

    // The clicks land on whatever of the finished dialog lies there.
    for (const QPoint& at : aimedAt) {
        const QPoint local = shown->mapFromGlobal(at);
        if (!shown->rect().contains(local)) continue;
        QWidget* under = shown->childAt(local);
        if (!under) under = shown;
        clickAt(under, under->mapFromGlobal(at));
        ASSERT_EQ(revealed, 0) << "a click meant for the question opened the file, at " << local.x() << "," << local.y();
        ASSERT_TRUE(shown->isVisible()) << "a click meant for the question closed the finished dialog, at " << local.x() << "," << local.y();
    }
    ASSERT_EQ(written().size(), 1) << alerts.join("|").toStdString();
}

// While an export runs the sound options are disabled: their titles are drawn dimmed on the
// panel's own colour, never on a box of another colour.
TEST_F(ReverseWindowTest, TheSoundOptionsKeepThePanelsColourDuringAnExport) {
    struct HeldJobEnds {
        HeldJobEnds() { session::JobEndGate::close(); }
        ~HeldJobEnds() { session::JobEndGate::open(); }
    } held;
    auto view = openView(risingClip());
    // Light pixels of a radio as the window draws it (the panel's dark colour behind it).
    const auto lightPixels = [&](QWidget* radio) {
        const QImage window = view->grab().toImage();
        const QRect at(radio->mapTo(view.get(), QPoint(0, 0)), radio->size());
        int bright = 0;
        for (int y = at.top(); y <= at.bottom(); ++y)
            for (int x = at.left(); x <= at.right(); ++x)
                if (qGray(window.pixel(x, y)) > 200) ++bright;
        return bright;
    };
    // The grey titles have no pixel that light; a box behind one would fill thousands.
    for (auto* radio : {view->keepSoundBtn, view->removeSoundBtn, view->reverseSoundBtn})
        EXPECT_LT(lightPixels(radio), 20) << radio->objectName().toStdString() << " before the export";
    typeInto(view->endFields[2], QStringLiteral("01"), Commit::Tab);
    click(view->exportBtn);
    ASSERT_TRUE(waitUntil([&] { return view->exporting(); }, 5000));
    ASSERT_FALSE(view->keepSoundBtn->isEnabled());
    QApplication::processEvents();
    for (auto* radio : {view->keepSoundBtn, view->removeSoundBtn, view->reverseSoundBtn})
        EXPECT_LT(lightPixels(radio), 20) << radio->objectName().toStdString() << " during the export";
    ASSERT_TRUE(waitUntil([] { return session::JobEndGate::waiting() == 1; }, 240000));
    session::JobEndGate::open();
    ASSERT_TRUE(waitUntil([&] { return !view->exporting(); }, 60000));
}

}  // namespace
}  // namespace kestrel::test
