// The reverse tool as a new user uses it: a 6 s clip opened, the range set by typing the start's
// seconds and stepping the end's seconds down, the sound choice pressed, Export pressed and the
// folder chosen in the dialog. The output must decode cleanly and show the range's frames last
// to first; its sound falls where the source's rose when reversing was asked, and rises as the
// source's does when it was kept.
#include <gtest/gtest.h>

#include <algorithm>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <cmath>
#include <numeric>
#include <ostream>
#include <string>

#include "export/ui/export_session.h"
#include "export/ui/start_export_window_controller.h"
#include "platform/user_defaults.h"
#include "services/language.h"
#include "tests/journeys/journey_helpers.h"
#include "tests/support/ffprobe.h"
#include "tests/support/interlaced_media.h"
#include "tests/support/media_fixtures.h"
#include "tests/support/media_matrix.h"
#include "tests/support/media_oracle.h"
#include "tests/support/oracle/field_check.h"
#include "tests/support/oracle/video_bit_rate.h"
#include "tests/support/temp_dir.h"
#include "tests/support/user_input.h"
#include "tools/reverse/reverse_view_controller.h"
#include "tools/shared/time_field_group.h"
#include "widgets/rd_text_field.h"
#include "widgets/xj_graphic_button.h"
#include "widgets/zor_button.h"

namespace kt = kestrel::test;
using kestrel::tools::reverse::ReverseViewController;

namespace reverse_journey_test {

constexpr int kFps = 25;

// 6 s of a picture that changes every frame and a tone that grows from silence to full.
const std::string& risingClip() {
    static kt::TempDir dir;
    static const std::string path = [] {
        const std::string p = dir.file("rising.mp4");
        const std::string cmd = "ffmpeg -hide_banner -loglevel error -y -f lavfi -i testsrc2=s=320x240:r=25:d=6 "
                                "-f lavfi -i \"aevalsrc='t/6*sin(2*PI*440*t)':s=44100:d=6\" -c:v libx264 -g 50 "
                                "-pix_fmt yuv420p -c:a aac -shortest " + p;
        std::string output;
        if (kt::runCommand(cmd, &output) != 0) throw std::runtime_error(output);
        return p;
    }();
    return path;
}

// The mean level of the windows in [from_s, to_s).
double meanLevel(const kt::SoundLevels& levels, double from_s, double to_s) {
    const size_t first = size_t(from_s / kt::SoundLevels::kWindowS);
    const size_t end = std::min(levels.level_dbfs.size(), size_t(to_s / kt::SoundLevels::kWindowS));
    if (first >= end) return kt::SoundLevels::kFloorDbfs;
    return std::accumulate(levels.level_dbfs.begin() + long(first), levels.level_dbfs.begin() + long(end), 0.0) /
           double(end - first);
}

// The reverse window on a source, its export dialog answered with a folder of the test's own.
class ReverseWindow : public ::testing::Test {
protected:
    void openWindow(const std::string& source) {
        auto& defaults = platform::UserDefaults::standard();
        for (const QString& key : defaults.allKeys()) defaults.removeObjectForKey(key);
        services::Language::setLanguage();
        outFolder = QString::fromStdString(dir.file("out"));
        QDir().mkpath(outFolder);
        // The dialog as a person uses it: the folder button (answered by the folder panel), then Start.
        ReverseViewController::setExportDialogPresenter([this](exportkit::StartExportWindowController* dialog) {
            dialog->show();
            dialog->setFolderChooser([this](const QString&) { return outFolder; });
            kt::click(dialog->selectOutputDirBtn);
            shownDialog = dialog;
            openedQuality = dialog->qualityMenuIndex();
            openedQualityTitle = dialog->qualityBtn->contentTitle();
            if (!quality.isEmpty()) {
                // The quality menu opened and its row picked.
                const auto chosen = kt::chooseInNextMenu(quality);
                kt::click(dialog->qualityBtn);
                EXPECT_TRUE(kt::waitUntil([&] { return *chosen && !QApplication::activePopupWidget(); }, 10000));
            }
            if (!format.isEmpty()) {
                // The format menu opened and its row picked, as a person picks it.
                const auto chosen = kt::chooseInNextMenu(format);
                kt::click(dialog->outputFormatBtn);
                EXPECT_TRUE(kt::waitUntil([&] { return *chosen && !QApplication::activePopupWidget(); }, 10000));
                EXPECT_EQ(dialog->allowedOutputTypes().value(dialog->mainMenuIndex()), format);
            }
            kt::click(dialog->startBtn);
        });
        ReverseViewController::setMessagePresenter([this](const QString& text) { messages << text; });
        exportkit::ExportSession::setFailureAlert([this](QWidget*, const QString& text) { messages << text; });
        view = std::make_unique<ReverseViewController>();
        view->setFilePath(QString::fromStdString(source));
        view->resize(1200, 700);
        view->show();
        kt::activate(view.get());
    }
    void TearDown() override {
        view.reset();
        ReverseViewController::setExportDialogPresenter(nullptr);
        ReverseViewController::setMessagePresenter(nullptr);
        exportkit::ExportSession::setFailureAlert(nullptr);
    }

    // The start's seconds typed.
    void typeStartSeconds(int seconds) {
        kt::typeInto(view->startFields[2], QString::asprintf("%02d", seconds), kt::Commit::Tab);
        ASSERT_EQ(view->start_us(), seconds * 1000000LL);
    }

    // The range 1 s to 4 s: the start's seconds typed, the end's seconds stepped down twice.
    void chooseOneToFourSeconds() {
        kt::typeInto(view->startFields[2], QStringLiteral("01"), kt::Commit::Tab);
        kt::click(view->endFields[2]);
        kt::click(view->stopTimeDownBtn);
        kt::click(view->stopTimeDownBtn);
        ASSERT_EQ(view->start_us(), 1000000);
        ASSERT_EQ(view->end_us(), 4000000);
    }

    // Export pressed; the one file written.
    std::string exportOne() {
        EXPECT_TRUE(view->exportBtn->isEnabled());
        kt::click(view->exportBtn);
        EXPECT_TRUE(kt::waitUntil([&] { return !view->exporting(); }, 300000));
        EXPECT_TRUE(messages.isEmpty()) << messages.join("|").toStdString();
        const QStringList written = QDir(outFolder).entryList(QDir::Files);
        EXPECT_EQ(written.size(), 1) << written.join(",").toStdString();
        return written.isEmpty() ? std::string() : QDir(outFolder).filePath(written.first()).toStdString();
    }

    kt::TempDir dir;
    QString format;  // the export dialog's format row to pick; empty: as it opens ("Original")
    QString quality;  // the export dialog's quality row to pick; empty: as it opens
    int openedQuality = -1;  // the quality row the dialog opened with, and its button's title
    QString openedQualityTitle;
    QPointer<exportkit::StartExportWindowController> shownDialog;
    QString outFolder;
    QStringList messages;
    std::unique_ptr<ReverseViewController> view;
};

class ReverseJourney : public ReverseWindow {
protected:
    void SetUp() override {
        openWindow(risingClip());
        ASSERT_EQ(view->total_us(), 6000000);
    }
};

// Source frames last to first: [first, end) reversed.
std::vector<int> backwards(int first, int end) {
    std::vector<int> frames;
    for (int f = end - 1; f >= first; --f) frames.push_back(f);
    return frames;
}

TEST_F(ReverseJourney, ARangeWithItsSoundReversed) {
    chooseOneToFourSeconds();
    kt::click(view->reverseSoundBtn);
    const std::string output = exportOne();
    ASSERT_FALSE(output.empty());
    EXPECT_TRUE(kt::decodesCleanly(output));
    const kt::FrameMapping mapped = kt::mapFrames(output, risingClip());
    EXPECT_TRUE(kt::showsSourceSequence(mapped, backwards(1 * kFps, 4 * kFps)));
    // The source rose from 1/6 to 4/6 of full over the range; reversed, it falls.
    const kt::SoundLevels levels = kt::soundLevels(output);
    EXPECT_TRUE(kt::soundThroughout(levels, 0.0, 2.9));
    EXPECT_GT(meanLevel(levels, 0.0, 1.0), meanLevel(levels, 2.0, 3.0) + 3.0) << levels.describe();
}

TEST_F(ReverseJourney, ARangeWithItsSoundKept) {
    chooseOneToFourSeconds();
    kt::click(view->keepSoundBtn);
    const std::string output = exportOne();
    ASSERT_FALSE(output.empty());
    EXPECT_TRUE(kt::decodesCleanly(output));
    EXPECT_TRUE(kt::showsSourceSequence(kt::mapFrames(output, risingClip()), backwards(1 * kFps, 4 * kFps)));
    const kt::SoundLevels levels = kt::soundLevels(output);
    EXPECT_TRUE(kt::soundThroughout(levels, 0.0, 2.9));
    EXPECT_LT(meanLevel(levels, 0.0, 1.0) + 3.0, meanLevel(levels, 2.0, 3.0)) << levels.describe();
}

// An evenly timed row from 1 s to its end, reversed: its frames last to first, upright and of its
// shape. The first frame from 1 s on; a frame the edge falls inside may be kept or left out.
void expectBackwardsFromOneSecond(const std::string& output, const std::string& reference,
                                  const kt::FrameMapping& mapped, const kt::MatrixRow& row) {
    // The range's first frame is the one on screen at 1 s when it stays there more than half a
    // frame past it, else the next (the FLV's pictures start 25 ms after its sound: the one on
    // screen from 0.985 s to 1.025 s).
    const std::string row_file = kt::matrixFile(row.name);
    const std::vector<double> times = kt::frameTimesOf(row_file);
    const double from_s = kt::placedEdgeS(times, 1.0, kt::nominalIntervalOf(row_file));
    const int first = int(std::upper_bound(times.begin(), times.end(), from_s + 0.0005) - times.begin()) - 1;
    EXPECT_TRUE(kt::showsSourceSequence(mapped, backwards(first, row.frames)));
    kt::FrameSource reversed = kt::framesOf(reference, first, row.frames);
    reversed.filter = "reverse";
    EXPECT_TRUE(kt::keepsDisplayShape(output, reversed));
}

// Every kind of video a user brings: from 1 s to its end, reversed with its sound kept. The
// output shows the range's frames last to first as a player shows the source (upright, square
// pixels, a circle still round), declares the length it holds, and sounds throughout.
class ReverseMatrixJourney : public ReverseWindow, public ::testing::WithParamInterface<std::string> {};

TEST_P(ReverseMatrixJourney, FromOneSecondToTheEndReversedAsAPlayerShowsIt) {
    const kt::MatrixRow& row = kt::matrixRow(GetParam());
    openWindow(kt::matrixFileIn(dir, row.name));
    ASSERT_NEAR(double(view->total_us()) / 1e6, row.duration_s, 0.1);
    typeStartSeconds(1);
    if (row.audio_streams > 0) kt::click(view->keepSoundBtn);
    const std::string output = exportOne();
    ASSERT_FALSE(output.empty());
    EXPECT_TRUE(kt::decodesCleanly(output));
    EXPECT_TRUE(kt::declaredLengthIsDecoded(output));
    const std::string reference = kt::matrixReference(row.name);
    const kt::FrameMapping mapped = kt::mapFrames(output, reference);
    if (row.variable_rate) {
        // Each picture on screen as long as in the source, the range played backwards: the
        // picture on screen at 1 s ends it, on screen to the end. The range ends where the file
        // does (its last picture shown as long as its sound plays: a Matroska file whose pictures
        // start 21 ms after its sound lasts 21 ms past the row's length).
        const std::string row_file = kt::matrixFile(row.name);
        const double end_s = kt::checkDeclaredLength(row_file).declared_s;
        ASSERT_GT(end_s, 1.0) << row_file;
        const double length_s = end_s - 1.0;
        const kt::DisplayRuns wanted =
            kt::reversedRuns(kt::sourceRuns(kt::frameTimesOf(row_file), end_s, 1.0, end_s), length_s);
        EXPECT_TRUE(kt::showsRuns(kt::shownRuns(output, mapped), wanted, mapped, kt::journey::runTolerance(row)));
        // Sampled at the source's usual rate, as a player or an editor does, the last picture
        // fills the range to its end.
        kt::FrameSource sampled(output);
        sampled.filter = "fps=" + std::to_string(row.fps);
        kt::DecodedFrames ticks(sampled, "gray", 16, 16);
        const int counted = ticks.countToEnd();
        EXPECT_TRUE(ticks.problem().empty()) << ticks.problem();
        EXPECT_NEAR(counted / row.fps, length_s, 2.0 / row.fps + 0.025) << sampled.describe();
        if (!mapped.frames.empty() && mapped.frames.front().source_frame >= 0) {
            const int shown = mapped.frames.front().source_frame;
            EXPECT_TRUE(kt::keepsDisplayShape(kt::framesOf(output, 0, 1), kt::framesOf(reference, shown, shown + 1)));
        }
    } else {
        expectBackwardsFromOneSecond(output, reference, mapped, row);
    }
    if (row.audio_streams > 0) {
        const kt::SoundLevels levels = kt::soundLevels(output);
        EXPECT_TRUE(kt::soundThroughout(levels, 0.1, row.duration_s - 1.2)) << levels.describe();
    }
}

// Video rows and those kept for the reverse (variable-rate rows copied into Matroska); those of
// variable rate judged by which picture is on screen when.
std::vector<std::string> reverseRows() { return kt::matrixRowNames({kt::RowKind::video}, "reverse"); }

INSTANTIATE_TEST_SUITE_P(Rows, ReverseMatrixJourney, ::testing::ValuesIn(reverseRows()),
                         [](const auto& info) { return info.param; });

// An interlaced DVD recording reversed whole with its sound reversed. "Original" writes it as the
// DVD holds it: MPEG-2 at its stored size and pixel shape, AC-3, and its fields, now marked in
// the order reversing shows them (a frame's later field first), which the field detector reads
// from the pictures. MP4 gets whole pictures, no frame showing two moments.
class ReverseInterlacedJourney : public ReverseWindow, public ::testing::WithParamInterface<std::string> {
protected:
    std::string reversedWhole(const kt::DvdFieldClip& clip) {
        openWindow(kt::dvdFieldClipIn(dir, clip.name));
        kt::click(view->reverseSoundBtn);
        return exportOne();
    }
};

TEST_P(ReverseInterlacedJourney, AsTheOriginalWithItsFieldsInReversedOrder) {
    const kt::DvdFieldClip& clip = kt::dvdFieldClip(GetParam());
    const std::string output = reversedWhole(clip);
    ASSERT_FALSE(output.empty());
    EXPECT_EQ(QFileInfo(QString::fromStdString(output)).suffix(), QStringLiteral("vob"));
    const kt::ProbedMedia probe = kt::ffprobe(output);
    const kt::ProbedStream* video = probe.firstOf("video");
    ASSERT_NE(video, nullptr);
    EXPECT_EQ(video->codec, "mpeg2video");
    EXPECT_EQ(video->width, clip.width);
    EXPECT_EQ(video->height, clip.height);
    EXPECT_EQ(video->sar, clip.sar);
    const std::string reversed_order = clip.field_order == "tt" ? "bb" : "tt";
    EXPECT_EQ(kt::streamField(output, "v", "field_order"), reversed_order);
    const kt::FieldCounts fields = kt::countFields(output);
    EXPECT_GE(reversed_order == "bb" ? fields.bottom_first : fields.top_first, clip.frames * 9 / 10) << fields.describe();
    EXPECT_EQ(kt::streamField(output, "a", "codec_name"), "ac3");
    EXPECT_TRUE(kt::decodesCleanly(output));
    EXPECT_TRUE(kt::showsSourceSequence(kt::mapFrames(output, kt::dvdFieldClipIn(dir, clip.name)), backwards(0, clip.frames)));
    EXPECT_TRUE(kt::soundThroughout(kt::soundLevels(output), 0.1, 2.9));
}

TEST_P(ReverseInterlacedJourney, AsMp4InWholePictures) {
    const kt::DvdFieldClip& clip = kt::dvdFieldClip(GetParam());
    format = QStringLiteral("mp4");
    const std::string output = reversedWhole(clip);
    ASSERT_FALSE(output.empty());
    EXPECT_EQ(QFileInfo(QString::fromStdString(output)).suffix(), QStringLiteral("mp4"));
    EXPECT_EQ(kt::streamField(output, "v", "field_order"), "progressive");
    const kt::FieldCounts fields = kt::countFields(output);
    EXPECT_TRUE(fields.error.empty()) << fields.error;
    EXPECT_LE(fields.interlaced(), fields.progressive) << fields.describe();
    EXPECT_TRUE(kt::decodesCleanly(output));
    const std::string source = kt::dvdFieldClipIn(dir, clip.name);
    const std::string whole = kt::makeReference(dir, "whole", {"-i", source, "-map", "0:v:0", "-vf", "bwdif=mode=send_frame"});
    EXPECT_TRUE(kt::showsSourceSequence(kt::mapFrames(output, whole), backwards(0, clip.frames)));
    EXPECT_TRUE(kt::soundThroughout(kt::soundLevels(output), 0.1, 2.9));
}

INSTANTIATE_TEST_SUITE_P(Clips, ReverseInterlacedJourney, ::testing::Values("dvd_pal_top_first", "dvd_ntsc_bottom_first"),
                         [](const auto& info) { return info.param; });

// A camcorder's 1080i H.264 .mts reversed whole as the "Original": an .mts of H.264 at its stored
// size and pixel shape, coded as fields seen bottom first (the later moment of each frame first),
// about the bits the source spends, every field's moment once, last first, its sound throughout.
TEST_F(ReverseWindow, ACamcordersFieldsAsTheOriginalEachOnceLastFirst) {
    const kt::InterlacedClip& clip = kt::camcorderFieldClip();
    const std::string source = kt::interlacedClipIn(dir, clip.name);
    openWindow(source);
    kt::click(view->reverseSoundBtn);
    const std::string output = exportOne();
    ASSERT_FALSE(output.empty());
    EXPECT_EQ(QFileInfo(QString::fromStdString(output)).suffix(), QStringLiteral("mts"));
    const kt::ProbedMedia probe = kt::ffprobe(output, true);
    const kt::ProbedStream* video = probe.firstOf("video");
    ASSERT_NE(video, nullptr);
    EXPECT_EQ(video->codec, "h264");
    EXPECT_EQ(video->width, clip.stored_width);
    EXPECT_EQ(video->height, clip.stored_height);
    EXPECT_EQ(video->sar, "4:3");
    EXPECT_EQ(video->frames, clip.frames);
    const kt::FieldCounts woven = kt::countFields(output);
    EXPECT_GE(woven.bottom_first, clip.frames * 9 / 10) << woven.describe();
    // Stated so by the stream too, which players and editors read before any frame.
    const std::string stated = kt::streamField(output, "v", "field_order");  // once a program and stream
    EXPECT_EQ(stated.substr(0, stated.find('\n')), "bb") << stated;
    kt::FrameSource fields(output);
    fields.filter = "separatefields";
    const kt::FieldMoments moments =
        kt::everyFieldMomentOnce(kt::sceneMomentsOf(fields), 0.5 / clip.fps, 0, clip.duration_s, true);
    EXPECT_TRUE(moments.ok()) << moments.describe();
    const double source_bits = kt::videoBitRateOver(source, clip.frames, clip.fps);
    const double written_bits = kt::videoBitRateOver(output, clip.frames, clip.fps);
    EXPECT_GE(written_bits, 0.8 * source_bits) << written_bits << " bit/s written of the source's " << source_bits;
    EXPECT_TRUE(kt::decodesCleanly(output));
    EXPECT_TRUE(kt::declaredLengthIsDecoded(output));
    EXPECT_TRUE(kt::soundThroughout(kt::soundLevels(output), 0.1, clip.duration_s - 0.1));
}

// The quality picked in the export dialog (which opens at High) sets the rates of an "Original"
// output as of any other: the source's pictures stay in their codec at its size with its fields,
// its sound in its codec, at k + 2000 kbit/s at High, k at Normal, max(1000, k - 2000) at Low (k
// the source's video rate), the sound at 192, 128 and 64 kbit/s. A DVD's pictures spend under the
// ceiling they state; a broadcast recording's are coded at a constant rate in a multiplex padded
// to a higher one (its pictures' 6 Mbit/s in 8), MPEG-2 stating its rate, H.264 none.
struct QualitySource {
    const char* name;
    const char* suffix;       // of the output, as "Original" writes it
    const char* video_codec;  // of the source and the output
    const char* field_order;  // of the output's pictures, as ffprobe gives it
    const char* sound_codec;
};

void PrintTo(const QualitySource& c, std::ostream* os) { *os << c.name; }

class ReverseQuality : public ReverseWindow, public ::testing::WithParamInterface<QualitySource> {
protected:
    // The source in the test's folder; its pictures' count.
    std::string makeSource(int* frames) {
        const std::string name = GetParam().name;
        if (name == "dvd") {
            const kt::DvdFieldClip& clip = kt::dvdFieldClip("dvd_pal_top_first");
            *frames = clip.frames;
            return kt::dvdFieldClipIn(dir, clip.name);
        }
        *frames = 75;
        if (name == "h264_cbr") {
            // A camcorder's or broadcaster's H.264: interlaced 720x576, top field first, at a
            // constant 6 Mbit/s its HRD states, with AC-3 sound, in a BDAV stream padded to 8 Mbit/s.
            const std::string path = dir.file("h264_cbr.m2ts");
            kt::makeByCommand("ffmpeg -hide_banner -nostdin -v error -y -f lavfi -i testsrc2=size=720x576:rate=50:duration=3 "
                              "-f lavfi -i sine=f=440:d=3 -vf noise=alls=14:allf=t,interlace -c:v libx264 "
                              "-flags +ilme+ildct -x264-params nal-hrd=cbr:tff=1 -b:v 6M -minrate 6M -maxrate 6M "
                              "-bufsize 3M -c:a ac3 -b:a 192k -f mpegts -muxrate 8M",
                              path);
            return path;
        }
        // A DVB recording: 720x576 16:9 MPEG-2 at a constant 6 Mbit/s, noisy enough to spend it,
        // with MP2 sound, in a transport stream multiplexed at 8 Mbit/s.
        const std::string path = dir.file("dvb_cbr.ts");
        kt::makeByCommand("ffmpeg -hide_banner -nostdin -v error -y -f lavfi -i testsrc2=size=720x576:rate=25:duration=3 "
                          "-f lavfi -i sine=f=440:d=3 -vf noise=alls=14:allf=t -c:v mpeg2video -b:v 6M -minrate 6M "
                          "-maxrate 6M -bufsize 1835008 -g 12 -bf 2 -aspect 16:9 -c:a mp2 -b:a 192k -f mpegts "
                          "-muxrate 8M",
                          path);
        return path;
    }
};

TEST_P(ReverseQuality, TheQualityPickedSetsTheOriginalsRates) {
    const QualitySource& c = GetParam();
    int frames = 0;
    const std::string source = makeSource(&frames);
    const double k = kt::videoBitRateOver(source, frames, 25) / 1000;
    openWindow(source);
    struct Pick {
        const char* row;
        double video_kbps;
        const char* sound_rate;
    };
    const Pick picks[] = {{"High(Lager file size)", k + 2000, "192000"},
                          {"Normal", k, "128000"},
                          {"Low(Smaller file size)", std::max(1000.0, k - 2000), "64000"}};
    // A transport stream lists each stream twice, once under its program.
    const auto field = [](const std::string& file, const char* kind, const char* name) {
        const std::string stated = kt::streamField(file, kind, name);
        return stated.substr(0, stated.find('\n'));
    };
    const std::string width = field(source, "v", "width");
    std::vector<double> written;
    for (const Pick& pick : picks) {
        SCOPED_TRACE(pick.row);
        quality = services::localized(QString::fromLatin1(pick.row));
        const std::string output = exportOne();
        ASSERT_FALSE(output.empty());
        EXPECT_EQ(openedQuality, 0);
        EXPECT_TRUE(openedQualityTitle.contains(services::localized(QStringLiteral("High(Lager file size)"))))
            << openedQualityTitle.toStdString();
        EXPECT_EQ(QFileInfo(QString::fromStdString(output)).suffix(), QString::fromLatin1(c.suffix));
        EXPECT_EQ(field(output, "v", "codec_name"), c.video_codec);
        EXPECT_EQ(field(output, "v", "width"), width);
        EXPECT_EQ(field(output, "v", "field_order"), c.field_order);
        EXPECT_EQ(field(output, "a", "codec_name"), c.sound_codec);
        EXPECT_EQ(field(output, "a", "bit_rate"), pick.sound_rate);
        const double kbps = kt::videoBitRateOver(output, frames, 25) / 1000;
        EXPECT_NEAR(kbps / pick.video_kbps, 1.0, 0.15) << kbps << " kbit/s written for " << pick.video_kbps;
        written.push_back(kbps);
        QFile::rename(QString::fromStdString(output),
                      QString::fromStdString(dir.file(std::string(pick.sound_rate) + "." + c.suffix)));
        // Closed as a person closes it before the next export.
        ASSERT_TRUE(shownDialog && shownDialog->closeBtn->isVisible());
        kt::click(shownDialog->closeBtn);
        ASSERT_TRUE(kt::waitUntil([&] { return !shownDialog || !shownDialog->isVisible(); }, 10000));
    }
    ASSERT_EQ(written.size(), 3u);
    EXPECT_GT(written[0], 1.15 * written[1]);
    EXPECT_GT(written[1], 1.15 * written[2]);
}

INSTANTIATE_TEST_SUITE_P(Sources, ReverseQuality,
                         ::testing::Values(QualitySource{"dvd", "vob", "mpeg2video", "bb", "ac3"},  // the fields' order, reversed
                                           QualitySource{"dvb_cbr", "ts", "mpeg2video", "progressive", "mp2"},
                                           QualitySource{"h264_cbr", "m2ts", "h264", "bb", "ac3"}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
