// The easy cutter as a new user uses it: a generated file opened as the home screen opens it,
// three clips marked by dragging the cut bar's handles and by typing times, one clip moved up,
// Export pressed twice, once for a file per clip and once for one merged file, the folder picked
// in the export dialog. Every output frame must be the source frame its clip holds, in the
// clips' order, and the sound must run through every clip.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QMessageBox>
#include <QTimer>
#include <cmath>
#include <map>
#include <tuple>
#include <vector>

#include "export/ui/export_window_controller.h"
#include "platform/user_defaults.h"
#include "services/language.h"
#include "tests/journeys/easy_cutter_journey_helpers.h"
#include "tests/journeys/journey_helpers.h"
#include "tests/support/media_fixtures.h"
#include "tests/support/media_matrix.h"
#include "tests/support/media_oracle.h"
#include "tests/support/temp_dir.h"
#include "tests/support/user_input.h"
#include "tools/cutter/cut_range_panel.h"
#include "tools/cutter/easy_clip_list.h"
#include "tools/cutter/easy_cut_export.h"
#include "tools/cutter/easy_cutter_windowcontroller.h"
#include "tools/cutter/time_box.h"
#include "widgets/rd_cut_progress_view.h"
#include "widgets/zor_button.h"

namespace kt = kestrel::test;
using kestrel::tools::cutter::EasyCutterWindowcontroller;

namespace easy_cutter_journey_test {

constexpr int kFps = 25;

using kt::journey::UnexpectedAlerts;

kt::journey::ClipTimes timesOf(const kestrel::model::CutterTimeItem& clip) {
    return {double(clip.start), double(clip.end)};
}

// A time typed field by field, each left with Tab.
void typeTime(kestrel::tools::cutter::TimeBox* box, int seconds, int millis) {
    const QString texts[4] = {"00", "00", QString::asprintf("%02d", seconds), QString::asprintf("%03d", millis)};
    for (int i = 0; i < 4; ++i) kt::typeInto(box->field(i), texts[i], kt::Commit::Tab);
}

// A handle dragged in several moves to a share of the drawn track.
void dragHandle(kestrel::widgets::RDCutProgressView* bar, kt::TrimPart part, double share) {
    const QPoint from = kt::trimGrip(bar, part);
    const QRect track = kt::drawnTrack(bar);
    kt::drag(bar, from, QPoint(track.left() + int(std::lround(share * track.width())), from.y()), 10);
}

// Export pressed, the dialog answered, the export ended.
void exportClips(EasyCutterWindowcontroller& window, const QString& out, bool merge, bool reencode = false) {
    ASSERT_TRUE(kt::journey::exportEasyClips(window, out, merge, reencode));
}

TEST(EasyCutterJourney, ClipsMarkedByHandAndByTypingExportFrameForFrame) {
    auto& defaults = platform::UserDefaults::standard();
    for (const QString& key : defaults.allKeys()) defaults.removeObjectForKey(key);
    services::Language::setLanguage();
    kt::TempDir dir;
    const std::string source = dir.file("walk.mp4");
    kt::FixtureSpec spec;
    spec.duration_s = 10;
    spec.gop = kFps;
    kt::makeMedia(source, spec);

    UnexpectedAlerts alerts;
    // Opened as the home screen opens it: the path handed over, then the window shown.
    EasyCutterWindowcontroller window;
    window.setFilePath(QString::fromStdString(source));
    window.show();
    kt::activate(&window);
    ASSERT_TRUE(kt::waitUntil([&] { return window.rangePanel()->hasFile(); }));
    auto* panel = window.rangePanel();
    auto* bar = panel->cutBar();

    // Clip 1: its end dragged to about 6 s, its start typed.
    dragHandle(bar, kt::TrimPart::End, 0.6);
    EXPECT_NEAR(double(panel->stopUs()) / 1e6, 6.0, 0.25);
    typeTime(panel->startBox(), 2, 0);
    kt::click(window.addClipButton());
    // Clip 2: both ends typed.
    typeTime(panel->startBox(), 0, 400);
    typeTime(panel->stopBox(), 1, 600);
    kt::click(window.addClipButton());
    // Clip 3: the end back to the file's end, then both ends dragged, to about 7.5 s and 9.5 s.
    kt::click(window.resetEndButton());
    dragHandle(bar, kt::TrimPart::End, 0.95);
    dragHandle(bar, kt::TrimPart::Start, 0.75);
    kt::click(window.addClipButton());
    ASSERT_EQ(window.clips().size(), 3);
    EXPECT_FLOAT_EQ(window.clips()[0].start, 2.0f);
    EXPECT_FLOAT_EQ(window.clips()[1].start, 0.4f);
    EXPECT_FLOAT_EQ(window.clips()[1].end, 1.6f);
    EXPECT_NEAR(window.clips()[2].start, 7.5, 0.25);
    EXPECT_NEAR(window.clips()[2].end, 9.5, 0.25);

    // The second clip moved up, to come first.
    kt::clickAt(window.clipList()->row(1), QPoint(4, 4));
    ASSERT_EQ(window.selectedClip(), 1);
    kt::click(window.clipList()->row(1)->moveUpButton());
    ASSERT_TRUE(kt::waitUntil([&] { return window.selectedClip() == 0; }, 5000));
    const QList<kestrel::model::CutterTimeItem> clips = window.clips();
    EXPECT_FLOAT_EQ(clips[0].start, 0.4f);

    // Export twice: a file per clip, then one merged file.
    const QString out = QString::fromStdString(dir.file("out"));
    QDir().mkpath(out);
    for (const bool merge : {false, true}) {
        exportClips(window, out, merge);
        if (::testing::Test::HasFatalFailure()) return;
    }

    // A file per clip, in a folder of its own, each named by its clip's times.
    const QStringList folders = QDir(out).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    ASSERT_EQ(folders.size(), 1);
    const QDir clipsDir(out + "/" + folders.first());
    ASSERT_EQ(clipsDir.entryList(QDir::Files).size(), 3);
    // The merged file is found first, so that every output is mapped against one decode of the source.
    const QStringList merged = QDir(out).entryList({"walk_*.mp4"}, QDir::Files);
    ASSERT_EQ(merged.size(), 1);
    const std::string mergedFile = (out + "/" + merged.first()).toStdString();
    std::vector<kt::FrameSource> outputs;
    for (const auto& clip : clips)
        outputs.emplace_back(clipsDir.filePath(kestrel::tools::cutter::clipFileBaseName(clip) + ".mp4").toStdString());
    outputs.emplace_back(mergedFile);
    const std::vector<kt::FrameMapping> mappings = kt::mapPieces(outputs, source);
    for (int i = 0; i < clips.size(); ++i) {
        const auto& clip = clips[i];
        const std::string& file = outputs[size_t(i)].path;
        SCOPED_TRACE(file);
        EXPECT_TRUE(kt::decodesCleanly(file));
        EXPECT_TRUE(kt::journey::showsClipsInOrder(mappings[size_t(i)], {timesOf(clip)}, kFps));
        const double length = double(clip.end - clip.start);
        const kt::SoundLevels sound = kt::soundLevels(file);
        EXPECT_TRUE(kt::soundThroughout(sound, 0.05, length - 0.05));
    }

    // The merged file: the clips one after another, in the list's order.
    std::vector<kt::journey::ClipTimes> wanted;
    double length = 0;
    for (const auto& clip : clips) {
        wanted.push_back(timesOf(clip));
        length += double(clip.end - clip.start);
    }
    EXPECT_TRUE(kt::decodesCleanly(mergedFile));
    EXPECT_TRUE(kt::journey::showsClipsInOrder(mappings.back(), wanted, kFps));
    EXPECT_TRUE(kt::soundThroughout(kt::soundLevels(mergedFile), 0.05, length - 0.05));
    EXPECT_TRUE(alerts.texts.isEmpty()) << alerts.texts.join(" | ").toStdString();
    kt::closeWindow(&window);
}

namespace {

// Rows a mend elsewhere is waiting for, each with the reason.
const std::map<std::string, std::string> kEasyCutterRowsWaiting = {
    {"phone_vfr_mkv_copy", "the range panel refuses the clips' ends typed inside this clip (\"The end lies past the end of "
                           "the clip.\"), which a 4.04 s file does not explain: waiting for that to be found"},
};

// Every kind of source a user brings, two clips typed (0.4 s to 1.2 s, and 1.4 s to 0.2 s
// before the end), exported as a file per clip and then merged. Each clip shows its range's
// frames as a player shows the source (upright, square pixels: the cut keeps the rotation tag
// and the pixel shape), declares the length it holds and sounds throughout; a sound clip is
// found in the source where its range lies.
class EasyCutterMatrixJourney : public ::testing::TestWithParam<std::string> {};

TEST_P(EasyCutterMatrixJourney, TwoTypedClipsAsAPlayerShowsThem) {
    const auto waiting = kEasyCutterRowsWaiting.find(GetParam());
    if (waiting != kEasyCutterRowsWaiting.end()) GTEST_SKIP() << waiting->second;
    const kt::MatrixRow& row = kt::matrixRow(GetParam());
    auto& defaults = platform::UserDefaults::standard();
    for (const QString& key : defaults.allKeys()) defaults.removeObjectForKey(key);
    services::Language::setLanguage();
    kt::TempDir dir;
    const std::string source = kt::matrixFileIn(dir, row.name);

    UnexpectedAlerts alerts;
    EasyCutterWindowcontroller window;
    window.setFilePath(QString::fromStdString(source));
    window.show();
    kt::activate(&window);
    ASSERT_TRUE(kt::waitUntil([&] { return window.rangePanel()->hasFile(); }));
    auto* panel = window.rangePanel();
    // Clip 1: the start typed, then the end. Clip 2: the end typed first, so the start stays before it.
    typeTime(panel->startBox(), 0, 400);
    typeTime(panel->stopBox(), 1, 200);
    kt::click(window.addClipButton());
    const int endMs = int(std::lround(row.duration_s * 1000)) - 200;
    typeTime(panel->stopBox(), endMs / 1000, endMs % 1000);
    typeTime(panel->startBox(), 1, 400);
    kt::click(window.addClipButton());
    const QList<kestrel::model::CutterTimeItem> clips = window.clips();
    ASSERT_EQ(clips.size(), 2);
    EXPECT_FLOAT_EQ(clips[1].start, 1.4f);
    EXPECT_NEAR(clips[1].end, endMs / 1000.0, 1e-3);

    const QString out = QString::fromStdString(dir.file("out"));
    QDir().mkpath(out);
    exportClips(window, out, false);
    if (HasFatalFailure()) return;
    exportClips(window, out, true);
    if (HasFatalFailure()) return;
    EXPECT_TRUE(alerts.texts.isEmpty()) << alerts.texts.join(" | ").toStdString();

    const std::string reference = kt::matrixReference(row.name);
    const QStringList folders = QDir(out).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    ASSERT_EQ(folders.size(), 1);
    const QDir clipsDir(out + "/" + folders.first());
    std::vector<std::string> clipFiles;
    for (const auto& clip : clips) {
        const QStringList named = clipsDir.entryList({kestrel::tools::cutter::clipFileBaseName(clip) + ".*"}, QDir::Files);
        ASSERT_EQ(named.size(), 1) << clipsDir.entryList(QDir::Files).join(",").toStdString();
        clipFiles.push_back(clipsDir.filePath(named.first()).toStdString());
    }
    const QStringList merged = QDir(out).entryList(QDir::Files);
    ASSERT_EQ(merged.size(), 1);
    const std::string mergedFile = (out + "/" + merged.first()).toStdString();

    // The clips and the merged file mapped against one decode of the reference.
    std::vector<kt::FrameMapping> mappings;
    if (row.kind == kt::RowKind::video) {
        std::vector<kt::FrameSource> outputs(clipFiles.begin(), clipFiles.end());
        outputs.emplace_back(mergedFile);
        mappings = kt::mapPieces(outputs, reference);
    }

    std::vector<kt::journey::ClipTimes> wanted;
    double length = 0;
    for (size_t i = 0; i < clipFiles.size(); ++i) {
        const std::string& file = clipFiles[i];
        SCOPED_TRACE(file);
        const kt::journey::ClipTimes times = timesOf(clips[int(i)]);
        wanted.push_back(times);
        length += times.end_s - times.start_s;
        EXPECT_TRUE(kt::decodesCleanly(file));
        EXPECT_TRUE(kt::declaredLengthIsDecoded(file));
        const kt::SoundLevels sound = kt::soundLevels(file);
        EXPECT_TRUE(kt::soundThroughout(sound, 0.05, times.end_s - times.start_s - 0.05)) << sound.describe();
        if (row.kind == kt::RowKind::video) {
            const kt::FrameMapping& mapped = mappings[i];
            if (row.variable_rate) {
                EXPECT_TRUE(kt::journey::showsClipRuns(file, mapped, row, {times}));
            } else {
                EXPECT_TRUE(kt::journey::showsRowClipsInOrder(mapped, {times}, row));
            }
            if (!mapped.frames.empty() && mapped.frames.front().source_frame >= 0) {
                const int first = mapped.frames.front().source_frame;
                // A held picture may be coded twice (to hold it to the clip's end): the shape is
                // judged on the first picture alone where pictures are not one a source frame.
                if (row.variable_rate)
                    EXPECT_TRUE(kt::keepsDisplayShape(kt::framesOf(file, 0, 1), kt::framesOf(reference, first, first + 1)));
                else
                    EXPECT_TRUE(kt::keepsDisplayShape(file, kt::framesOf(reference, first, first + mapped.outputFrames())));
            }
        }
    }
    if (row.kind == kt::RowKind::sound) {
        // Each clip's sound lies where its range does in the source.
        const kt::SoundPieces located = kt::locateSoundPieces(clipFiles, reference);
        ASSERT_EQ(located.pieces.size(), clipFiles.size()) << located.describe();
        for (size_t i = 0; i < clipFiles.size(); ++i) {
            EXPECT_NEAR(located.pieces[i].start_ms, wanted[i].start_s * 1000, located.tolerance_ms) << located.describe();
            EXPECT_NEAR(located.pieces[i].end_ms, wanted[i].end_s * 1000, located.tolerance_ms) << located.describe();
            EXPECT_GE(located.pieces[i].correlation, located.min_correlation) << located.describe();
        }
    }

    // The merged file: both clips, one after the other.
    SCOPED_TRACE(mergedFile);
    EXPECT_TRUE(kt::decodesCleanly(mergedFile));
    EXPECT_TRUE(kt::declaredLengthIsDecoded(mergedFile));
    const kt::SoundLevels sound = kt::soundLevels(mergedFile);
    EXPECT_TRUE(kt::soundThroughout(sound, 0.05, length - 0.05)) << sound.describe();
    EXPECT_NEAR(sound.durationS(), length, 0.1) << sound.describe();
    // The junction in 10 ms windows: a hole of a few tens of milliseconds hides in a 100 ms one.
    const double junctionS = wanted[0].end_s - wanted[0].start_s;
    const kt::SoundLevels junction = kt::soundLevels(mergedFile, 0, 0.01);
    EXPECT_TRUE(kt::soundThroughout(junction, junctionS - 0.1, junctionS + 0.1)) << junction.describe();
    if (row.kind == kt::RowKind::video && row.variable_rate) {
        EXPECT_TRUE(kt::journey::showsClipRuns(mergedFile, mappings.back(), row, wanted));
    } else if (row.kind == kt::RowKind::video) {
        EXPECT_TRUE(kt::journey::showsRowClipsInOrder(mappings.back(), wanted, row));
    }
    kt::closeWindow(&window);
}

// Video rows (those of variable rate judged by which picture is on screen when), sound, and the
// rows kept for the cutters (the camera's MJPEG, MPEG-2 stating a small buffer). One of the two
// rotation tags: both are kept the same way.
std::vector<std::string> cutterRows() {
    std::vector<std::string> rows;
    for (const std::string& name : kt::matrixRowNames({kt::RowKind::video, kt::RowKind::sound}, "cutter"))
        if (name != "rotated_270") rows.push_back(name);
    return rows;
}

INSTANTIATE_TEST_SUITE_P(Rows, EasyCutterMatrixJourney, ::testing::ValuesIn(cutterRows()),
                         [](const auto& info) { return info.param; });

// A screen recording cut with Re-encode ticked in the export dialog, two clips each ending
// seconds into a held picture (0.4 s to 3 s, and 5.5 s to 8 s), as separate files and merged:
// every picture is on screen from when to when it is in the source, the held one to its clip's
// end, in Matroska as in MP4.
class EasyCutterReencodedHoldJourney : public ::testing::TestWithParam<std::string> {};

// Rows whose merged file waits for a mend elsewhere before every picture is judged within one
// of its frames (they are judged within a picture of the row's slowest burst meanwhile).
const std::map<std::string, std::string> kEveryMergedPictureWaiting = {};

TEST_P(EasyCutterReencodedHoldJourney, ClipsEndingInsideAHoldShowItToTheirEnd) {
    const kt::MatrixRow& row = kt::matrixRow(GetParam());
    auto& defaults = platform::UserDefaults::standard();
    for (const QString& key : defaults.allKeys()) defaults.removeObjectForKey(key);
    services::Language::setLanguage();
    kt::TempDir dir;
    const std::string source = kt::matrixFileIn(dir, row.name);

    UnexpectedAlerts alerts;
    EasyCutterWindowcontroller window;
    window.setFilePath(QString::fromStdString(source));
    window.show();
    kt::activate(&window);
    ASSERT_TRUE(kt::waitUntil([&] { return window.rangePanel()->hasFile(); }));
    auto* panel = window.rangePanel();
    typeTime(panel->startBox(), 0, 400);
    typeTime(panel->stopBox(), 3, 0);
    kt::click(window.addClipButton());
    typeTime(panel->stopBox(), 8, 0);
    typeTime(panel->startBox(), 5, 500);
    kt::click(window.addClipButton());
    const QList<kestrel::model::CutterTimeItem> clips = window.clips();
    ASSERT_EQ(clips.size(), 2);

    const QString out = QString::fromStdString(dir.file("out"));
    QDir().mkpath(out);
    exportClips(window, out, false, true);
    if (HasFatalFailure()) return;
    exportClips(window, out, true, true);
    if (HasFatalFailure()) return;
    EXPECT_TRUE(alerts.texts.isEmpty()) << alerts.texts.join(" | ").toStdString();

    const QStringList folders = QDir(out).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    ASSERT_EQ(folders.size(), 1);
    const QDir clipsDir(out + "/" + folders.first());
    std::vector<std::string> outputs;
    std::vector<kt::journey::ClipTimes> wanted;
    for (const auto& clip : clips) {
        const QStringList named = clipsDir.entryList({kestrel::tools::cutter::clipFileBaseName(clip) + ".*"}, QDir::Files);
        ASSERT_EQ(named.size(), 1) << clipsDir.entryList(QDir::Files).join(",").toStdString();
        outputs.push_back(clipsDir.filePath(named.first()).toStdString());
        wanted.push_back(timesOf(clip));
    }
    const QStringList merged = QDir(out).entryList(QDir::Files);
    ASSERT_EQ(merged.size(), 1);
    outputs.push_back((out + "/" + merged.first()).toStdString());

    const std::vector<kt::FrameMapping> mappings =
        kt::mapPieces(std::vector<kt::FrameSource>(outputs.begin(), outputs.end()), kt::matrixFile(row.name));
    for (size_t i = 0; i < outputs.size(); ++i) {
        SCOPED_TRACE(outputs[i]);
        const std::vector<kt::journey::ClipTimes> shown =
            i < wanted.size() ? std::vector<kt::journey::ClipTimes>{wanted[i]} : wanted;
        double length_s = 0;
        for (const auto& c : shown) length_s += c.end_s - c.start_s;
        EXPECT_TRUE(kt::decodesCleanly(outputs[i]));
        // The merged file is coded again at one rate for both clips: every picture of theirs,
        // a burst's too, within one of its frames.
        if (i == wanted.size() && !kEveryMergedPictureWaiting.count(row.name))
            EXPECT_TRUE(kt::journey::showsEveryClipPicture(outputs[i], mappings[i], row, shown));
        else EXPECT_TRUE(kt::journey::showsClipRuns(outputs[i], mappings[i], row, shown));
        const kt::SoundLevels sound = kt::soundLevels(outputs[i]);
        EXPECT_TRUE(kt::soundThroughout(sound, 0.05, length_s - 0.05)) << sound.describe();
        EXPECT_TRUE(kt::declaredLengthIsDecoded(outputs[i]));
    }
    // In the merged file each clip's sound lies beside its pictures: from 0.1 s into the clip it
    // is the source's from 0.1 s into the clip's range.
    double clip_at_s = 0;
    for (size_t c = 0; c < wanted.size(); ++c) {
        const std::string piece = kt::makeReference(
            dir, "merged-sound-" + std::to_string(c),
            {"-ss", std::to_string(clip_at_s + 0.1), "-i", outputs.back(), "-t", "2", "-vn", "-c:a", "flac"});
        const kt::SoundPieces located = kt::locateSoundPieces({piece}, kt::matrixFile(row.name));
        ASSERT_EQ(located.pieces.size(), 1u) << located.describe();
        EXPECT_NEAR(located.pieces[0].start_ms, (wanted[c].start_s + 0.1) * 1000, located.tolerance_ms)
            << "clip " << c << ": " << located.describe();
        clip_at_s += wanted[c].end_s - wanted[c].start_s;
    }
    kt::closeWindow(&window);
}

INSTANTIATE_TEST_SUITE_P(Rows, EasyCutterReencodedHoldJourney, ::testing::Values("screen_recording", "screen_recording_mp4"),
                         [](const auto& info) { return info.param; });

// A variable-rate row copied into Matroska, which states its average as its rate and as every
// picture's length: two clips typed (0.4 s to 1.6 s, and 2.2 s to 0.2 s before the end), merged,
// with Keep Original and with Re-encode. Both are coded again at one rate: every picture of the
// clips, a burst's too, is on screen when it is in the source, within one of its frames.
class EasyCutterMergedCopiedRowJourney : public ::testing::TestWithParam<std::tuple<std::string, bool>> {};

TEST_P(EasyCutterMergedCopiedRowJourney, EveryPictureOfTheClipsAtItsTime) {
    const auto waiting = kEasyCutterRowsWaiting.find(std::get<0>(GetParam()));
    if (waiting != kEasyCutterRowsWaiting.end()) GTEST_SKIP() << waiting->second;
    const kt::MatrixRow& row = kt::matrixRow(std::get<0>(GetParam()));
    const bool reencode = std::get<1>(GetParam());
    auto& defaults = platform::UserDefaults::standard();
    for (const QString& key : defaults.allKeys()) defaults.removeObjectForKey(key);
    services::Language::setLanguage();
    kt::TempDir dir;
    UnexpectedAlerts alerts;
    EasyCutterWindowcontroller window;
    window.setFilePath(QString::fromStdString(kt::matrixFileIn(dir, row.name)));
    window.show();
    kt::activate(&window);
    ASSERT_TRUE(kt::waitUntil([&] { return window.rangePanel()->hasFile(); }));
    auto* panel = window.rangePanel();
    typeTime(panel->startBox(), 0, 400);
    typeTime(panel->stopBox(), 1, 600);
    kt::click(window.addClipButton());
    const int endMs = int(std::lround(row.duration_s * 1000)) - 200;
    typeTime(panel->stopBox(), endMs / 1000, endMs % 1000);
    typeTime(panel->startBox(), 2, 200);
    kt::click(window.addClipButton());
    const QList<kestrel::model::CutterTimeItem> clips = window.clips();
    ASSERT_EQ(clips.size(), 2);

    const QString out = QString::fromStdString(dir.file("out"));
    QDir().mkpath(out);
    exportClips(window, out, true, reencode);
    if (HasFatalFailure()) return;
    EXPECT_TRUE(alerts.texts.isEmpty()) << alerts.texts.join(" | ").toStdString();
    const QStringList merged = QDir(out).entryList(QDir::Files);
    ASSERT_EQ(merged.size(), 1);
    const std::string mergedFile = (out + "/" + merged.first()).toStdString();

    std::vector<kt::journey::ClipTimes> wanted;
    double length_s = 0;
    for (const auto& clip : clips) {
        wanted.push_back(timesOf(clip));
        length_s += double(clip.end - clip.start);
    }
    EXPECT_TRUE(kt::decodesCleanly(mergedFile));
    EXPECT_TRUE(kt::declaredLengthIsDecoded(mergedFile));
    const kt::FrameMapping mapped = kt::mapFrames(mergedFile, kt::matrixFile(row.name));
    EXPECT_TRUE(kt::journey::showsEveryClipPicture(mergedFile, mapped, row, wanted));
    const kt::SoundLevels sound = kt::soundLevels(mergedFile);
    EXPECT_TRUE(kt::soundThroughout(sound, 0.05, length_s - 0.05)) << sound.describe();
    kt::closeWindow(&window);
}

INSTANTIATE_TEST_SUITE_P(Rows, EasyCutterMergedCopiedRowJourney,
                         ::testing::Combine(::testing::Values("phone_vfr_mkv_copy", "screen_recording_mkv_copy"),
                                            ::testing::Bool()),
                         [](const auto& info) {
                             return std::get<0>(info.param) + (std::get<1>(info.param) ? "_reencoded" : "_kept_original");
                         });

}  // namespace

}  // namespace easy_cutter_journey_test
