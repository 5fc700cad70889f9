// The splitter window driven through its own buttons: each mode's pieces checked with ffprobe, and
// the export dialog's re-encode box.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QApplication>
#include <QTimer>

#include "export/ui/export_session.h"
#include "export/ui/export_window_controller.h"
#include "tests/support/ffprobe.h"
#include "tests/support/media_fixtures.h"
#include "tests/support/media_oracle.h"
#include "tests/support/packet_hashes.h"
#include "tests/support/temp_dir.h"
#include "tests/support/user_input.h"
#include "services/language.h"
#include "session/jobs/job.h"
#include "tests/tools_splitter/split_test_helpers.h"
#include "tools/splitter/alert_input_window_controller.h"
#include "tools/splitter/split_progress_view.h"
#include "tools/splitter/split_window_controller.h"
#include "widgets/ns_progress_view.h"
#include "widgets/zor_button.h"

namespace kestrel::test {
namespace {

using kestrel::tools::splitter::SplitMode;
using kestrel::tools::splitter::SplitWindowController;

// A full kept piece holds at least this share of its cap: it may end short of a copied key frame
// (a fifth of a cap in the large clip) that would take it over.
constexpr double kKeptPieceFloor = 0.8;

class SplitWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        SplitWindowController::setExportDialogPresenter([this](exportkit::ExportWindowController* dialog) {
            dialog->setOutputPath(QString::fromStdString(out.path()));
            dialog->setStopConfirmer([](const QString&) { return true; });
            dialog->startExport();  // the dialog's own Start
        });
        SplitWindowController::setMessagePresenter([this](const QString& text) { messages.append(text); });
        exportkit::ExportSession::setFailureAlert([this](QWidget*, const QString& text) { messages.append(text); });
    }
    void TearDown() override {
        SplitWindowController::setExportDialogPresenter(nullptr);
        SplitWindowController::setMessagePresenter(nullptr);
        SplitWindowController::setNumberPrompt(nullptr);
        exportkit::ExportSession::setFailureAlert(nullptr);
    }

    std::unique_ptr<SplitWindowController> openWindow(const std::string& path) {
        auto window = std::make_unique<SplitWindowController>();
        window->setFilePath(QString::fromStdString(path));
        window->show();
        activate(window.get());
        EXPECT_TRUE(window->fileData() != nullptr);
        return window;
    }

    std::vector<std::string> exportPieces(SplitWindowController& window) {
        EXPECT_TRUE(window.startExportBtn->isEnabled());
        click(window.startExportBtn);
        EXPECT_TRUE(waitUntil([&] { return !window.exporting(); }, 240000));
        QDir folder(window.outputPath());
        std::vector<std::string> pieces;
        const QStringList names = folder.entryList(QDir::Files, QDir::Name);
        for (int n = 1; n <= names.size(); ++n)
            pieces.push_back(folder.filePath(QStringLiteral("clip-split%1.mp4").arg(n)).toStdString());
        return pieces;
    }

    TempDir out;
    QStringList messages;
};

TEST_F(SplitWindowTest, FourEqualPartsWithTheStepper) {
    auto window = openWindow(twentySecondClip());
    EXPECT_EQ(window->mode(), SplitMode::Average);
    EXPECT_EQ(window->playerSlider->count(), 1);
    click(window->averagestepperUpBtn);
    click(window->averagestepperUpBtn);
    EXPECT_EQ(window->averageTextField->text(), "4");
    const auto pieces = exportPieces(*window);
    ASSERT_EQ(pieces.size(), 4u);
    expectPiecesCoverSource(twentySecondClip(), pieces);
    for (const auto& piece : pieces) EXPECT_NEAR(ffprobe(piece).firstOf("video")->duration_s, 5.0, 0.04 + 1e-6);
    EXPECT_TRUE(messages.isEmpty()) << messages.join("|").toStdString();
}

TEST_F(SplitWindowTest, ByTimeWithACustomLengthFromThePrompt) {
    auto window = openWindow(twentySecondClip());
    SplitWindowController::setNumberPrompt([](int type, double max) {
        EXPECT_EQ(type, 1);
        EXPECT_NEAR(max, 20.0, 0.1);
        return QStringLiteral("7");
    });
    click(window->split_timeBtn);
    EXPECT_EQ(window->mode(), SplitMode::Time);
    ASSERT_TRUE(chooseInPopup(window->split_timepopBtn, services::localized(QStringLiteral("SplitCustomValue"))));
    EXPECT_TRUE(window->split_timepopBtn->currentText().startsWith("7 "));
    EXPECT_TRUE(window->split_timepopTextField->text().startsWith("7 "));
    const auto pieces = exportPieces(*window);
    ASSERT_EQ(pieces.size(), 3u);  // 7 s, 7 s and the last 6 s
    expectPiecesCoverSource(twentySecondClip(), pieces);
    EXPECT_NEAR(ffprobe(pieces[0]).firstOf("video")->duration_s, 7.0, 0.04 + 1e-6);
}

// The prompt for a length or size of one's own tells what the file lasts and holds as the
// window's own fields show it: 7.6 s is not "8 s".
TEST_F(SplitWindowTest, TheNumberPromptSaysTheLengthAndSizeAsTheWindowShowsThem) {
    TempDir media;
    makeMedia(media.file("short.mp4"), FixtureSpec{.duration_s = 7.6, .width = 160, .height = 120});
    auto window = openWindow(media.file("short.mp4"));
    const auto promptTexts = [&](QComboBox* popup) {
        QStringList texts;
        QTimer look;
        look.setInterval(20);
        QObject::connect(&look, &QTimer::timeout, [&] {
            auto* prompt = qobject_cast<kestrel::tools::splitter::AlertInputWindowController*>(QApplication::activeModalWidget());
            if (!prompt || !prompt->isVisible()) return;
            look.stop();
            for (const QLabel* label : prompt->findChildren<QLabel*>()) texts << label->text();
            click(prompt->cancelBtn);
        });
        look.start();
        EXPECT_TRUE(chooseInPopup(popup, services::localized(QStringLiteral("SplitCustomValue"))));
        EXPECT_TRUE(waitUntil([&] { return !texts.isEmpty(); }, 10000)) << "no prompt opened";
        return texts;
    };
    click(window->split_timeBtn);
    const QStringList time = promptTexts(window->split_timepopBtn);
    ASSERT_EQ(window->resouceTotaltimeValueLabel->text(), QStringLiteral("00:00:07.600"));
    EXPECT_TRUE(time.contains(services::localized(QStringLiteral("AlertTimeInfomation")) + " 00:00:07.600")) << time.join(" | ").toStdString();
    click(window->split_sizeBtn);
    const QStringList size = promptTexts(window->split_sizepopBtn);
    EXPECT_TRUE(size.contains(services::localized(QStringLiteral("AlertSizeInfomation")) + " " + window->resoucefilesizeValueLabel->text()))
        << size.join(" | ").toStdString();
}

TEST_F(SplitWindowTest, AtThreeHandPlacedPoints) {
    auto window = openWindow(twentySecondClip());
    click(window->split_manuallyBtn);
    EXPECT_FALSE(window->startExportBtn->isEnabled());
    auto* bar = window->playerSlider;
    QWidget* slider = bar->slider();
    for (float at : {0.62f, 0.18f, 0.41f}) {
        clickAt(slider, QPoint(int(bar->xForValue(at)) - slider->x(), slider->height() / 2));
        click(window->splitItemBtn);
    }
    ASSERT_EQ(bar->count(), 3);
    // Adding twice at one place adds nothing.
    click(window->splitItemBtn);
    EXPECT_EQ(bar->count(), 3);
    EXPECT_TRUE(window->leftMoveBtn->isEnabled());
    const auto pieces = exportPieces(*window);
    ASSERT_EQ(pieces.size(), 4u);
    expectPiecesCoverSource(twentySecondClip(), pieces);
}

TEST_F(SplitWindowTest, BySizeHoldsTheCap) {
    auto window = openWindow(largeClip());
    click(window->split_sizeBtn);
    ASSERT_TRUE(chooseInPopup(window->split_sizepopBtn, QStringLiteral("1 ")));
    ASSERT_TRUE(window->split_sizepopBtn->currentText().startsWith("1 "));
    auto pieces = exportPieces(*window);
    for (auto& piece : pieces) piece.replace(piece.find("clip-split"), 10, "large-split");
    ASSERT_GE(pieces.size(), 2u);
    const double cap = 1'000'000;  // the list's megabytes, as the source's size shows them
    for (size_t i = 0; i < pieces.size(); ++i) {
        const double bytes = double(ffprobe(pieces[i]).size_bytes);
        EXPECT_LE(bytes, cap) << i;
        // Kept pieces end before a copied key frame that would cross the cap.
        if (i + 1 < pieces.size()) { EXPECT_GE(bytes, cap * kKeptPieceFloor) << i; }
    }
    expectPiecesCoverSource(largeClip(), pieces);
}

// A typed fractional size is the cap: no piece over it, every full piece close to it, as many
// pieces as the bar showed, and the pieces are the source's own packets where they can be.
TEST_F(SplitWindowTest, BySizeWithATypedFractionalSize) {
    auto window = openWindow(largeClip());
    SplitWindowController::setNumberPrompt([](int type, double) {
        EXPECT_EQ(type, 2);
        return QStringLiteral("1.5");
    });
    click(window->split_sizeBtn);
    ASSERT_TRUE(chooseInPopup(window->split_sizepopBtn, services::localized(QStringLiteral("SplitCustomValue"))));
    EXPECT_TRUE(window->split_sizepopBtn->currentText().startsWith("1.5 ")) << window->split_sizepopBtn->currentText().toStdString();
    const int shown = window->playerSlider->count() + 1;
    auto pieces = exportPieces(*window);
    for (auto& piece : pieces) piece.replace(piece.find("clip-split"), 10, "large-split");
    EXPECT_EQ(int(pieces.size()), shown);
    ASSERT_GE(pieces.size(), 3u);
    const double cap = 1'500'000;
    for (size_t i = 0; i < pieces.size(); ++i) {
        const double bytes = double(ffprobe(pieces[i]).size_bytes);
        EXPECT_LE(bytes, cap) << i;
        if (i + 1 < pieces.size()) { EXPECT_GE(bytes, cap * kKeptPieceFloor) << i; }
    }
    expectPiecesCoverSource(largeClip(), pieces);
    // Kept pieces copy the source's packets between their coded-again edges (the last one may
    // lie inside a single group).
    const QSet<QString> source = videoPacketHashes(largeClip());
    for (size_t i = 0; i + 1 < pieces.size(); ++i) EXPECT_TRUE(videoPacketHashes(pieces[i]).intersects(source)) << i;
}

// A clip whose first half costs almost nothing (a flat picture) and whose second half costs much
// (noise): the bar's first guess spreads the pieces evenly over the time, the cap does not. After
// the export the bar shows the pieces written: as many, each marker where a piece ends.
TEST_F(SplitWindowTest, BySizeTheBarShowsThePiecesWritten) {
    TempDir media;
    const std::string clip = media.file("clip.mp4");
    std::string log;
    ASSERT_EQ(runCommand("ffmpeg -v error -y -f lavfi -i color=c=gray:s=320x240:r=25:d=5 -f lavfi -i "
                         "\"testsrc2=s=320x240:r=25:d=5,noise=alls=80:allf=t+u:all_seed=7\" -f lavfi -i "
                         "sine=frequency=440:duration=10 -filter_complex \"[0][1]concat=n=2:v=1:a=0,format=yuv420p[v]\" "
                         "-map \"[v]\" -map 2:a -c:v libx264 -preset veryfast -crf 14 -g 25 -c:a aac -shortest " + clip, &log), 0)
        << log;
    auto window = openWindow(clip);
    click(window->split_sizeBtn);
    ASSERT_TRUE(chooseInPopup(window->split_sizepopBtn, QStringLiteral("2 ")));
    const auto pieces = exportPieces(*window);
    ASSERT_GE(pieces.size(), 2u);
    expectPiecesCoverSource(clip, pieces);
    EXPECT_EQ(window->playerSlider->count() + 1, int(pieces.size()));
    const QList<float> ends = window->playerSlider->getTimeProgresses();
    const double length_s = ffprobe(clip).firstOf("video")->duration_s;
    double end_s = 0;
    for (size_t i = 0; i + 1 < pieces.size() && qsizetype(i) < ends.size(); ++i) {
        end_s += ffprobe(pieces[i]).firstOf("video")->duration_s;
        EXPECT_NEAR(double(ends[qsizetype(i)]) * length_s, end_s, 0.09) << "marker " << i;
    }
    EXPECT_TRUE(messages.isEmpty()) << messages.join("|").toStdString();
}

// Stop in the dialog once the first piece is written: that piece stays, the one being written
// goes, and the dialog says how many pieces were written. Each piece's end is held until the
// test lets it go, so the stop lands inside the second piece however busy the machine is.
TEST_F(SplitWindowTest, StopFromTheDialogKeepsTheFinishedPiecesAndSaysHowMany) {
    exportkit::ExportWindowController* shown = nullptr;
    SplitWindowController::setExportDialogPresenter([&](exportkit::ExportWindowController* dialog) {
        shown = dialog;
        dialog->show();
        dialog->setOutputPath(QString::fromStdString(out.path()));
        dialog->setStopConfirmer([](const QString&) { return true; });
        click(dialog->reEncodingBtn);  // encoded pieces: the stop ends an encode under way
        click(dialog->startBtn);
    });
    auto window = openWindow(twentySecondClip());
    click(window->averagestepperUpBtn);
    click(window->averagestepperUpBtn);
    struct HeldPieceEnds {
        HeldPieceEnds() { session::JobEndGate::close(); }
        ~HeldPieceEnds() { session::JobEndGate::open(); }
    } held;
    click(window->startExportBtn);
    ASSERT_NE(shown, nullptr);
    ASSERT_TRUE(window->exporting());
    EXPECT_FALSE(window->addfileBtn->isEnabled());
    // The first piece written; let go, the job keeps it and starts the second, whose end is held.
    ASSERT_TRUE(waitUntil([] { return session::JobEndGate::waiting() == 1; }, 240000)) << "the first piece did not end";
    session::JobEndGate::open();
    session::JobEndGate::close();
    ASSERT_TRUE(window->exporting());
    click(shown->startBtn);  // titled Stop now; confirmed
    ASSERT_TRUE(waitUntil([] { return session::JobEndGate::waiting() == 1; }, 240000)) << "the second piece's run did not return";
    session::JobEndGate::open();
    ASSERT_TRUE(waitUntil([&] { return !window->exporting(); }, 240000));
    EXPECT_FALSE(shown->exporting());

    const QStringList written = QDir(window->outputPath()).entryList(QDir::Files, QDir::Name);
    ASSERT_EQ(written.size(), 1) << written.join(", ").toStdString();
    EXPECT_EQ(written[0], QStringLiteral("clip-split1.mp4"));
    const std::string first = QDir(window->outputPath()).filePath(written[0]).toStdString();
    EXPECT_TRUE(decodesCleanly(first));
    EXPECT_TRUE(showsSourceFrames(mapFrames(first, twentySecondClip()), 0, 125));
    EXPECT_TRUE(shown->succeededLabel->isVisible());
    EXPECT_TRUE(shown->succeededLabel->text().contains(QString::number(written.size())))
        << shown->succeededLabel->text().toStdString();
    EXPECT_TRUE(window->startExportBtn->isEnabled());
    EXPECT_TRUE(window->addfileBtn->isEnabled());
    EXPECT_TRUE(messages.isEmpty()) << messages.join("|").toStdString();
}

TEST_F(SplitWindowTest, StartWithoutAFileSaysSoAndAnUnreadableFileIsRefused) {
    TempDir dir;
    const std::string broken = dir.file("broken.mp4");
    writeBytes(broken, std::string(2048, 'x'));
    SplitWindowController window;
    window.setFilePath(QString::fromStdString(broken));
    window.show();
    EXPECT_EQ(window.fileData(), nullptr);
    EXPECT_FALSE(window.startExportBtn->isEnabled());
    ASSERT_EQ(messages.size(), 1);
    EXPECT_FALSE(messages.first().contains("Message"));  // a text, not a key
}

TEST_F(SplitWindowTest, AnAc3SoundTrackIsAccepted) {
    TempDir dir;
    const std::string path = dir.file("ac3.mkv");
    FixtureSpec spec;
    spec.duration_s = 4;
    spec.audio_codec = "ac3";
    makeMedia(path, spec);
    auto window = openWindow(path);
    EXPECT_TRUE(messages.isEmpty()) << messages.join("|").toStdString();
    EXPECT_TRUE(window->startExportBtn->isEnabled());
}

// The export dialog's re-encode box: two equal pieces of a clip with a key frame at each piece's
// start keep the source's packets when the box is clear and none of them when it is ticked.
TEST_F(SplitWindowTest, TheReEncodeBoxDecidesWhetherSourcePacketsAreCopied) {
    const QSet<QString> sourcePackets = videoPacketHashes(twentySecondClip());
    ASSERT_FALSE(sourcePackets.isEmpty());
    const struct {
        bool reencode;
        bool sharesPackets;
    } cases[] = {{false, true}, {true, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.reencode ? "re-encode" : "keep packets");
        TempDir folder;
        SplitWindowController::setExportDialogPresenter([&](exportkit::ExportWindowController* dialog) {
            dialog->show();
            dialog->setOutputPath(QString::fromStdString(folder.path()));
            if (c.reencode) click(dialog->reEncodingBtn);
            EXPECT_EQ(dialog->reEncoding(), c.reencode);
            click(dialog->startBtn);
        });
        auto window = openWindow(twentySecondClip());
        ASSERT_EQ(window->playerSlider->count(), 1);  // one point: halves, at 10 s, on a key frame
        click(window->startExportBtn);
        ASSERT_TRUE(waitUntil([&] { return !window->exporting(); }, 240000));
        EXPECT_TRUE(messages.isEmpty()) << messages.join("|").toStdString();
        QDir written(window->outputPath());
        EXPECT_TRUE(written.absolutePath().startsWith(QString::fromStdString(folder.path())));
        std::vector<std::string> pieces;
        for (const QString& name : written.entryList(QDir::Files, QDir::Name)) pieces.push_back(written.filePath(name).toStdString());
        ASSERT_EQ(pieces.size(), 2u);
        expectPiecesCoverSource(twentySecondClip(), pieces);
        for (const auto& piece : pieces) {
            const ProbedMedia probed = ffprobe(piece, true);
            ASSERT_TRUE(probed.ok) << probed.error;
            ASSERT_NE(probed.firstOf("video"), nullptr);
            EXPECT_EQ(probed.firstOf("video")->codec, "h264") << piece;
            EXPECT_NEAR(probed.firstOf("video")->frames / 25.0, 10.0, 0.04 + 1e-6) << piece;
            EXPECT_EQ(videoPacketHashes(piece).intersects(sourcePackets), c.sharesPackets) << piece;
        }
        window->exportProgressWindow()->closeWindowAction();
    }
}

TEST(NumberPrompt, CapsAtTheMaximumAndAnswersOnlyPositiveNumbers) {
    kestrel::tools::splitter::AlertInputWindowController prompt;
    prompt.setMaxNumber(125.7);
    QTest::keyClicks(prompt.customValueTextField, "126");
    EXPECT_EQ(prompt.valueText(), "125");
    prompt.customValueTextField->clear();
    QTest::keyClicks(prompt.customValueTextField, "abc");
    EXPECT_EQ(prompt.valueText(), "abc");
    prompt.accept();
    EXPECT_TRUE(prompt.answer().isEmpty());
    prompt.setValueText("30");
    prompt.reject();
    EXPECT_TRUE(prompt.answer().isEmpty());
    prompt.accept();
    EXPECT_EQ(prompt.answer(), "30");
}

}  // namespace
}  // namespace kestrel::test
