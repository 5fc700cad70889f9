// The joiner as a new user uses it: three clips added through Add File, the third one's start
// typed into its field, a fade to black chosen from the first clip's transition menu, the MP4
// profile clicked in the format bar and 640x360 picked in its settings, Start pressed. The joined file is judged frame by frame
// against the ffmpeg command line doing the same join (scale, xfade, concat), and its sound
// must run from the first frame to the last.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QFile>
#include <QProcess>
#include <QPushButton>
#include <QSet>
#include <QFileInfo>
#include <QStringList>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "services/language.h"
#include "tests/journeys/joiner_journey_helpers.h"
#include "tests/journeys/journey_helpers.h"
#include "tests/support/dvd_title_media.h"
#include "tests/support/interlaced_media.h"
#include "tests/support/oracle/field_check.h"
#include "tests/support/media_matrix.h"
#include "tests/support/ffprobe.h"
#include "tests/support/media_fixtures.h"
#include "tests/support/media_oracle.h"
#include "tests/support/temp_dir.h"
#include "tests/support/user_input.h"
#include "export/settings/setting_menus.h"
#include "export/ui/output_format_bar.h"
#include "export/ui/setting_window_controller.h"
#include "tools/joiner/joinner_window_controller.h"
#include "widgets/zor_button.h"
#include "tools/shared/clip_list_cell.h"
#include "tools/shared/clip_list_view.h"
#include "tools/shared/inset_button.h"
#include "widgets/zor_button.h"

namespace kt = kestrel::test;
using kestrel::test::journey::JoinerInUse;

namespace joiner_journey_test {

constexpr int kFps = 25;

QString text(const char* key) { return services::localized(QString::fromLatin1(key)); }

// What ffprobe prints for these arguments, bare values one a line.
QString probed(const std::string& path, const QStringList& arguments) {
    QProcess p;
    p.start(QStringLiteral("ffprobe"), QStringList{"-v", "error"} + arguments +
                                           QStringList{"-of", "default=nw=1:nk=1", QString::fromStdString(path)});
    if (!p.waitForStarted(10000) || !p.waitForFinished(60000) || p.exitCode() != 0) return QStringLiteral("(ffprobe failed)");
    return QString::fromUtf8(p.readAllStandardOutput()).trimmed();
}

TEST(JoinerJourney, ThreeClipsWithAFadeJoinFrameForFrame) {
    kt::TempDir dir;
    const QStringList clips = kt::journey::makeThreeJoinerClips(dir, "hue=h=120");  // the third shows other colours
    JoinerInUse joiner(dir);
    auto& window = joiner.window();

    // Add File, the open panel answering with the three clips.
    ASSERT_TRUE(joiner.addFiles(clips, 3));

    // The third clip starts 1 s in: its row chosen, the seconds field typed and left by Tab.
    ASSERT_TRUE(joiner.selectRow(2));
    joiner.typeStartSeconds(QStringLiteral("01"));
    ASSERT_EQ(window.fileList()[2]->cutTimeRange_start, 1000000);

    // A fade to black from the first clip into the second, from the clip's transition menu.
    kestrel::tools::shared::ClipListCell* first = window.fileListTableView()->cell(0);
    const auto faded = kt::chooseInNextMenu(text("FADEOUTItemTitle"));
    kt::click(first->transitionButton());
    ASSERT_TRUE(kt::waitUntil([&] { return *faded; }, 10000));
    ASSERT_EQ(window.fileList()[0]->transitionEffect, 3);

    // The MP4 profile, clicked in the format bar, and 640x360 picked in its settings: the clips
    // are scaled up to it as to the profile's own 1280x720 (tools_joiner's window tests export
    // at that), at a quarter of the coding and judging.
    ASSERT_TRUE(joiner.chooseProfile(QStringLiteral("MP4")));
    ASSERT_TRUE(joiner.chooseFrameSize(QStringLiteral("MP4"), QStringLiteral("640x360")));
    std::string out;
    ASSERT_TRUE(joiner.join(&out));

    // The same join by the command line: each clip at 640x360, the fade over the last second
    // of the first clip (a third of the shorter clip), then the rest of the third clip.
    const std::vector<std::string> args = {
        "-i", clips[0].toStdString(), "-i", clips[1].toStdString(), "-i", clips[2].toStdString(), "-filter_complex",
        "[0:v]scale=640:360,setsar=1,format=yuv420p[a];[1:v]scale=640:360,setsar=1,format=yuv420p[b];"
        "[2:v]trim=start=1,setpts=PTS-STARTPTS,scale=640:360,setsar=1,format=yuv420p[c];"
        "[a][b]xfade=transition=fadeblack:duration=1:offset=2[ab];[ab][c]concat=n=2:v=1:a=0[v]",
        "-map", "[v]"};
    const std::string reference = kt::makeReference(dir, "reference", args);

    EXPECT_TRUE(kt::decodesCleanly(out));
    kt::CompareOptions loose;
    loose.min_psnr_db = 0;
    loose.min_ssim = 0.90;
    const kt::FrameComparison joined = kt::compareFrames(out, reference, loose);
    ASSERT_TRUE(joined.error.empty()) << joined.error;
    ASSERT_EQ(joined.output_frames, 7 * kFps) << joined.describe();
    ASSERT_EQ(joined.reference_frames, joined.output_frames) << joined.describe();
    const int fadeFrom = 2 * kFps, fadeTo = 3 * kFps;
    for (const kt::FrameFigures& f : joined.frames) {
        const bool inFade = f.frame >= fadeFrom && f.frame < fadeTo;
        EXPECT_GE(f.ssim, inFade ? 0.90 : 0.95) << "frame " << f.frame << (inFade ? " (in the fade)" : "");
    }
    EXPECT_TRUE(kt::soundThroughout(kt::soundLevels(out), 0.0, 7.0));
}

namespace {

// The source added twice through Add File, the second one's start typed at 1 s, the profile
// clicked (and a frame size picked in its settings, where one is given), Start pressed; out the
// joined file.
::testing::AssertionResult joinTwiceFromOneSecond(const kt::TempDir& dir, const QString& source, const QString& profile,
                                                  std::string* out, const QString& frameSize = {}) {
    JoinerInUse joiner(dir);
    for (int listed : {1, 2})
        if (auto added = joiner.addFiles({source}, listed); !added) return added;
    if (auto chosen = joiner.selectRow(1); !chosen) return chosen;
    joiner.typeStartSeconds(QStringLiteral("01"));
    const int64_t start_us = joiner.window().fileList()[1]->cutTimeRange_start;
    if (start_us != 1000000) return ::testing::AssertionFailure() << "the second clip starts at " << start_us << " us, typed 1 s";
    if (auto clicked = joiner.chooseProfile(profile); !clicked) return clicked;
    if (!frameSize.isEmpty())
        if (auto picked = joiner.chooseFrameSize(profile, frameSize); !picked) return picked;
    return joiner.join(out);
}

// Rows a mend elsewhere is waiting for, each with the reason.
const std::map<std::string, std::string> kJoinerRowsWaiting = {
};

// Every kind of video a user brings, added twice through Add File, the second one's start
// typed at 1 s, the MP4 profile clicked and 640x360 picked in its settings (its own 1280x720
// fits the same way, at four times the coding), Start pressed. The joined file shows both,
// fitted into 640x360 as a player shows the source (upright, square pixels, bars round a
// picture of another shape), and sounds throughout.
class JoinerMatrixJourney : public ::testing::TestWithParam<std::string> {};

TEST_P(JoinerMatrixJourney, TwiceOverIntoTheProfileAsAPlayerShowsIt) {
    const auto waiting = kJoinerRowsWaiting.find(GetParam());
    if (waiting != kJoinerRowsWaiting.end()) GTEST_SKIP() << waiting->second;
    const kt::MatrixRow& row = kt::matrixRow(GetParam());
    kt::TempDir dir;
    const QString source = QString::fromStdString(kt::matrixFileIn(dir, row.name));
    std::string out;
    ASSERT_TRUE(joinTwiceFromOneSecond(dir, source, QStringLiteral("MP4"), &out, QStringLiteral("640x360")));
    if (row.variable_rate) {
        // A screen recording fills the picked frame (both 16:9): the whole clip, then the clip
        // from 1 s, each picture on screen from when to when it is in the source, within one of
        // the profile's 25 frames a second.
        EXPECT_TRUE(kt::decodesCleanly(out));
        EXPECT_TRUE(kt::declaredLengthIsDecoded(out));
        const std::string file = kt::matrixFile(row.name);
        const kt::DisplayRuns wanted = kt::journey::clipRuns(row, {{0, row.duration_s}, {1, row.duration_s}});
        const kt::FrameMapping mapped = kt::mapFrames(out, file);
        EXPECT_TRUE(kt::showsRuns(kt::shownRuns(out, mapped), wanted, mapped, 1.0 / 25));
        const kt::SoundLevels sound = kt::soundLevels(out);
        EXPECT_TRUE(kt::soundThroughout(sound, 0.05, 2 * row.duration_s - 1 - 0.05)) << sound.describe();
        return;
    }

    // The same join by the command line from what a player shows of the row, each part fitted
    // into the picked 640x360 at 25 frames a second, times counted from the first frame. The
    // second part starts with the picture a player's range from 1 s takes, placed on the row's
    // own picture times (an FLV's pictures start 25 ms after its sound: the one on screen from
    // 0.985 s to 1.025 s).
    const std::string reference = kt::matrixReference(row.name);
    const std::string file = kt::matrixFile(row.name);
    const int second_first = kt::picturesInRange(kt::frameTimesOf(file), kt::nominalIntervalOf(file), 1.0, row.duration_s).first;
    const std::string fit = "scale=640:360:force_original_aspect_ratio=decrease,pad=640:360:-1:-1,setsar=1,fps=25,format=yuv420p";
    const std::vector<std::string> args = {
        "-i", reference, "-i", reference, "-filter_complex",
        "[0:v]setpts=PTS-STARTPTS," + fit + "[a];[1:v]setpts=PTS-STARTPTS,trim=start_frame=" + std::to_string(second_first) +
            ",setpts=PTS-STARTPTS," + fit + "[b];[a][b]concat=n=2:v=1:a=0[v]",
        "-map", "[v]"};
    const std::string joinedReference = kt::makeReference(dir, "reference", args);

    EXPECT_TRUE(kt::decodesCleanly(out));
    EXPECT_TRUE(kt::declaredLengthIsDecoded(out));
    EXPECT_TRUE(kt::keepsDisplayShape(out, joinedReference));
    const double length = 2 * row.duration_s - 1;
    const kt::SoundLevels sound = kt::soundLevels(out);
    EXPECT_TRUE(kt::soundThroughout(sound, 0.05, length - 0.05)) << sound.describe();
}

// A variable-rate row added through Add File and ticked as the reference clip (its own values for
// the output), then a clip of the row's stated rate; Start pressed. The output runs at the row's
// stated rate, not its average: every picture of the row and of the clip after it on screen
// from when to when it is in its source, within one of the output's frames, and the sound in
// step with them.
class JoinerVariableRateJourney : public ::testing::TestWithParam<std::string> {};

TEST_P(JoinerVariableRateJourney, AReferenceRowAndAClipAfterItKeepEveryPicture) {
    const kt::MatrixRow& row = kt::matrixRow(GetParam());
    kt::TempDir dir;
    const QString source = QString::fromStdString(kt::matrixFileIn(dir, row.name));
    const std::string clip = dir.file("after.mp4");
    kt::FixtureSpec spec;
    spec.duration_s = 2;
    spec.width = row.display_width;
    spec.height = row.display_height;
    spec.frame_rate = std::to_string(int(row.fps));
    kt::makeMedia(clip, spec);

    JoinerInUse joiner(dir);
    ASSERT_TRUE(joiner.addFiles({source, QString::fromStdString(clip)}, 2));
    kt::click(joiner.window().fileListTableView()->cell(0)->referenceBox());
    ASSERT_TRUE(kt::waitUntil([&] { return joiner.window().fileList()[0]->defaultFormat; }, 10000));
    std::string out;
    ASSERT_TRUE(joiner.join(&out));

    const std::string file = kt::matrixFile(row.name);
    const kt::ProbedMedia probed = kt::ffprobe(out);
    ASSERT_NE(probed.firstOf("video"), nullptr);
    EXPECT_EQ(probed.firstOf("video")->r_frame_rate, std::to_string(int(row.fps)) + "/1");
    EXPECT_TRUE(kt::decodesCleanly(out));
    EXPECT_TRUE(kt::declaredLengthIsDecoded(out));
    const double joined_s = row.duration_s + spec.duration_s, tolerance_s = kt::journey::everyPictureTolerance(row);
    const kt::FrameMapping onRow = kt::mapFrames(out, file), onClip = kt::mapFrames(out, clip);
    EXPECT_TRUE(kt::journey::showsEveryPicture(kt::runsPart(kt::shownRuns(out, onRow), 0, row.duration_s),
                                               kt::journey::clipRuns(row, {{0, row.duration_s}}), onRow, tolerance_s));
    EXPECT_TRUE(kt::journey::showsEveryPicture(kt::runsPart(kt::shownRuns(out, onClip), row.duration_s, joined_s),
                                               kt::sourceRuns(kt::frameTimesOf(clip), kt::videoEndOf(clip), 0, spec.duration_s),
                                               onClip, tolerance_s));
    const kt::SoundLevels sound = kt::soundLevels(out);
    EXPECT_TRUE(kt::soundThroughout(sound, 0.05, joined_s - 0.05)) << sound.describe();
    // The row's sound from where its pictures start, within 40 ms.
    const std::string rowPart = kt::makeReference(dir, "row_part", {"-i", out, "-t", std::to_string(row.duration_s - 0.5), "-vn"});
    const kt::SoundPieces located = kt::locateSoundPieces({rowPart}, file, 40);
    ASSERT_EQ(located.pieces.size(), 1u) << located.describe();
    EXPECT_NEAR(located.pieces[0].start_ms, 0, 40) << located.describe();
}

// A variable-rate row copied into Matroska (the average stated as its rate and as every picture's
// length) added through Add File, then an MP4 of 25 a second; Keep Original clicked (a profile
// that asks no rate), Start pressed. The output runs at the highest rate the clips' pictures come
// at, the row's own, not its stated average: every picture of the row and of the clip after it
// on screen from when to when it is in its source, within one of the output's frames.
class JoinerCopiedRowJourney : public ::testing::TestWithParam<std::string> {};

TEST_P(JoinerCopiedRowJourney, TheRowAndA25ClipAfterItKeepEveryPicture) {
    const kt::MatrixRow& row = kt::matrixRow(GetParam());
    kt::TempDir dir;
    const QString source = QString::fromStdString(kt::matrixFileIn(dir, row.name));
    const std::string clip = dir.file("after.mp4");
    kt::FixtureSpec spec;
    spec.duration_s = 2;
    spec.width = row.display_width;
    spec.height = row.display_height;
    spec.frame_rate = "25";
    kt::makeMedia(clip, spec);

    JoinerInUse joiner(dir);
    ASSERT_TRUE(joiner.addFiles({source, QString::fromStdString(clip)}, 2));
    ASSERT_TRUE(joiner.chooseProfile(QStringLiteral("Keep Original")));
    std::string out;
    ASSERT_TRUE(joiner.join(&out));

    const std::string file = kt::matrixFile(row.name);
    const kt::ProbedMedia probed = kt::ffprobe(out);
    ASSERT_NE(probed.firstOf("video"), nullptr);
    EXPECT_EQ(probed.firstOf("video")->r_frame_rate, std::to_string(int(row.fps)) + "/1");
    EXPECT_TRUE(kt::decodesCleanly(out));
    EXPECT_TRUE(kt::declaredLengthIsDecoded(out));
    const double joined_s = row.duration_s + spec.duration_s, tolerance_s = kt::journey::everyPictureTolerance(row);
    const kt::FrameMapping onRow = kt::mapFrames(out, file), onClip = kt::mapFrames(out, clip);
    // The row's pictures from its first one on (the recording's start 21 ms after its sound).
    const std::vector<double> times = kt::frameTimesOf(file);
    ASSERT_FALSE(times.empty());
    EXPECT_TRUE(kt::journey::showsEveryPicture(kt::runsPart(kt::shownRuns(out, onRow), 0, row.duration_s),
                                               kt::sourceRuns(times, kt::videoEndOf(file), times.front(),
                                                              times.front() + row.duration_s),
                                               onRow, tolerance_s));
    EXPECT_TRUE(kt::journey::showsEveryPicture(kt::runsPart(kt::shownRuns(out, onClip), row.duration_s, joined_s),
                                               kt::sourceRuns(kt::frameTimesOf(clip), kt::videoEndOf(clip), 0, spec.duration_s),
                                               onClip, tolerance_s));
    const kt::SoundLevels sound = kt::soundLevels(out);
    EXPECT_TRUE(kt::soundThroughout(sound, 0.05, joined_s - 0.05)) << sound.describe();
}

INSTANTIATE_TEST_SUITE_P(Rows, JoinerCopiedRowJourney, ::testing::Values("phone_vfr_mkv_copy", "screen_recording_mkv_copy"),
                         [](const auto& info) { return info.param; });

// The MP4 screen recording is joined coded again by the merged easy cut and the engine's own
// tests: as a reference its few kilobits a second (a still screen) are too few for a picture at
// 60 a second to be told from the next.
INSTANTIATE_TEST_SUITE_P(Rows, JoinerVariableRateJourney, ::testing::Values("phone_vfr", "vfr_hold"),
                         [](const auto& info) { return info.param; });

// A song added twice, the second one's start typed at 1 s, Keep Original clicked, Start
// pressed: the joined file is the whole song and then the song from 1 s, with no hole where
// they meet (an MP3 decoded from a point inside it starts without the bits its first frames
// take from the frames before, and sounds only once they have come).
TEST(JoinerSoundJourney, AnMp3KeptOriginalTwiceMeetsWithoutAHole) {
    const kt::MatrixRow& row = kt::matrixRow("sweep_mp3");
    kt::TempDir dir;
    const QString source = QString::fromStdString(kt::matrixFileIn(dir, row.name));
    std::string out;
    ASSERT_TRUE(joinTwiceFromOneSecond(dir, source, QStringLiteral("Keep Original"), &out));

    const double junction = row.duration_s, length = 2 * row.duration_s - 1;
    EXPECT_TRUE(kt::decodesCleanly(out));
    const kt::SoundLevels sound = kt::soundLevels(out);
    EXPECT_TRUE(kt::soundThroughout(sound, 0.05, length - 0.05)) << sound.describe();
    EXPECT_NEAR(sound.durationS(), length, 0.1) << sound.describe();
    const kt::SoundLevels atJunction = kt::soundLevels(out, 0, 0.01);
    EXPECT_TRUE(kt::soundThroughout(atJunction, junction - 0.1, junction + 0.1)) << atJunction.describe();
}

// Two tracks of an album (VBR MP3 with their LAME headers and ID3 covers), each added whole
// through Add File, Keep Original clicked, Start pressed: the joined file is the first track
// from its first sample to its last and then the second, judged in 5 ms windows. Copied as
// they are, the frames after the junction found the other track's bits in their reservoir
// (a hole there) and each track lost its start.
TEST(JoinerSoundJourney, TwoWholeAlbumTracksKeptOriginalFollowEachOtherToTheSample) {
    const kt::MatrixRow& row = kt::matrixRow("album_mp3");
    kt::TempDir dir;
    const QString first = QString::fromStdString(kt::matrixFileIn(dir, row.name));
    const QString second = QString::fromStdString(dir.file("second track.mp3"));
    ASSERT_TRUE(QFile::copy(first, second));
    JoinerInUse joiner(dir);
    ASSERT_TRUE(joiner.addFiles({first, second}, 2));
    ASSERT_TRUE(joiner.chooseProfile(QStringLiteral("Keep Original")));
    std::string out;
    ASSERT_TRUE(joiner.join(&out));

    const double length = 2 * row.duration_s;
    EXPECT_TRUE(kt::decodesCleanly(out));
    EXPECT_TRUE(kt::declaredLengthIsDecoded(out));
    const kt::SoundLevels sound = kt::soundLevels(out, 0, 0.005);
    EXPECT_NEAR(sound.durationS(), length, 0.01) << sound.describe();
    EXPECT_TRUE(kt::soundThroughout(sound, 0, length)) << sound.describe();
    // Each track where it lies in its file, both from their start to their end (located in one
    // decode of the file: the second one's place is not one after the first's).
    const std::string junction = std::to_string(row.duration_s);
    const std::vector<std::string> tracks = {
        kt::makeReference(dir, "first", {"-i", out, "-map", "0:a", "-af", "atrim=end=" + junction}),
        kt::makeReference(dir, "second", {"-i", out, "-map", "0:a", "-af", "atrim=start=" + junction})};
    const kt::SoundPieces located = kt::locateSoundPieces(tracks, kt::matrixReference(row.name), 2);
    ASSERT_EQ(located.pieces.size(), 2u) << located.describe();
    for (const kt::LocatedPiece& track : located.pieces) {
        EXPECT_NEAR(track.start_ms, 0, located.tolerance_ms) << located.describe();
        EXPECT_NEAR(track.end_ms, row.duration_s * 1000, located.tolerance_ms) << located.describe();
        EXPECT_GE(track.correlation, located.min_correlation) << located.describe();
    }
    // Coded as the tracks were: at a variable rate about their average (a constant 128 kbit/s
    // is poorer where they spend more, wasteful where they spend less), with the first one's tags
    // and cover.
    const std::string source = first.toStdString();
    const QStringList sizes = probed(out, {"-select_streams", "a:0", "-show_entries", "packet=size"}).split('\n');
    EXPECT_GT(QSet<QString>(sizes.begin(), sizes.end()).size(), 2) << "coded at a constant rate";
    const std::string sourceRate = kt::streamField(source, "a", "bit_rate"), joinedRate = kt::streamField(out, "a", "bit_rate");
    ASSERT_FALSE(sourceRate.empty());
    ASSERT_FALSE(joinedRate.empty());
    EXPECT_GE(std::stod(joinedRate), 0.9 * std::stod(sourceRate)) << "the source's " << sourceRate;
    EXPECT_LE(std::stod(joinedRate), 1.3 * std::stod(sourceRate)) << "the source's " << sourceRate;
    for (const char* tag : {"title", "artist", "album"})
        EXPECT_EQ(probed(out, {"-show_entries", QStringLiteral("format_tags=%1").arg(tag)}),
                  probed(source, {"-show_entries", QStringLiteral("format_tags=%1").arg(tag)}))
            << tag;
    EXPECT_EQ(kt::streamField(out, "v", "codec_name"), "png");
    EXPECT_EQ(probed(out, {"-select_streams", "v:0", "-show_entries", "stream_disposition=attached_pic"}), "1");
}

// A DVD title's two VOB files added through Add File, Keep Original clicked, Start pressed: the
// joined file is the title as the two files' bytes one after the other hold it, every picture at
// its time (the second file's first two pictures are decoded from the first file's last) and the
// sound unbroken where the files meet, judged in 10 ms windows.
TEST(JoinerJourney, ADvdTitleInTwoFilesKeptOriginalIsTheWholeTitle) {
    kt::TempDir dir;
    const kt::DvdTitle title = kt::dvdTitleInTwoFiles(dir);
    JoinerInUse joiner(dir);
    ASSERT_TRUE(joiner.addFiles({QString::fromStdString(title.first), QString::fromStdString(title.second)}, 2));
    ASSERT_TRUE(joiner.chooseProfile(QStringLiteral("Keep Original")));
    std::string out;
    ASSERT_TRUE(joiner.join(&out));

    EXPECT_TRUE(kt::decodesCleanly(out));
    EXPECT_TRUE(kt::declaredLengthIsDecoded(out));
    const kt::FrameMapping mapped = kt::mapFrames(out, title.whole);
    EXPECT_TRUE(kt::showsSourceFrames(mapped, 0, kt::kDvdTitlePictures)) << mapped.describe();
    const std::vector<double> times = kt::frameTimesOf(out), source = kt::frameTimesOf(title.whole);
    ASSERT_EQ(times.size(), source.size());
    for (size_t i = 0; i < times.size(); ++i)
        ASSERT_NEAR(times[i] - times[0], source[i] - source[0], 0.002) << "picture " << i;
    const kt::SoundLevels sound = kt::soundLevels(out, 0, 0.01);
    const double length = kt::soundLevels(title.whole).durationS();
    EXPECT_NEAR(sound.durationS(), length, 0.04) << sound.describe();
    EXPECT_TRUE(kt::soundThroughout(sound, 0.1, length - 0.1)) << sound.describe();
}

// An interlaced DVD title's VOB (MPEG-2 720x576 of 16:9 pixels, top field first) and a phone's
// small MP4 after it added through Add File, Keep Original clicked, Start pressed: the joined file
// is a VOB a DVD player takes, the DVD's stored size, pixel shape and fields in its order, every
// field's moment of the title once in order, the phone's pictures whole in its frame.
TEST(JoinerJourney, AnInterlacedDvdFirstKeptOriginalKeepsItsFields) {
    kt::TempDir dir;
    const kt::InterlacedClip& dvd = kt::interlacedClip("dvd_pal_top_first");
    const std::string title = kt::interlacedClipIn(dir, dvd.name);
    const std::string phone = dir.file("phone.mp4");
    kt::FixtureSpec spec;
    spec.duration_s = 1;
    kt::makeMedia(phone, spec);
    JoinerInUse joiner(dir);
    ASSERT_TRUE(joiner.addFiles({QString::fromStdString(title), QString::fromStdString(phone)}, 2));
    ASSERT_TRUE(joiner.chooseProfile(QStringLiteral("Keep Original")));
    std::string out;
    ASSERT_TRUE(joiner.join(&out));

    EXPECT_EQ(QFileInfo(QString::fromStdString(out)).suffix(), QStringLiteral("vob"));
    EXPECT_TRUE(kt::decodesCleanly(out));
    const kt::ProbedMedia probed = kt::ffprobe(out);
    const kt::ProbedStream* video = probed.firstOf("video");
    ASSERT_NE(video, nullptr);
    EXPECT_EQ(video->codec, "mpeg2video");
    EXPECT_EQ(video->width, dvd.stored_width);
    EXPECT_EQ(video->height, dvd.stored_height);
    EXPECT_EQ(video->sar, "64:45");
    EXPECT_EQ(video->r_frame_rate, "25/1");
    const std::string order = kt::streamField(out, "v", "field_order");
    EXPECT_EQ(order.substr(0, order.find('\n')), "tt");
    kt::FrameSource fields = kt::fieldsAsShown(out);
    fields.duration_s = dvd.duration_s;
    const kt::FieldMoments moments =
        kt::everyFieldMomentOnce(kt::sceneMomentsOf(fields), 0.5 / dvd.fps, 0, dvd.duration_s, false);
    EXPECT_TRUE(moments.ok()) << moments.describe();
    const kt::FieldCounts whole = kt::countFields(kt::framesOf(out, dvd.frames, dvd.frames + 25));
    EXPECT_TRUE(whole.mostlyWhole()) << whole.describe();
    const kt::SoundLevels sound = kt::soundLevels(out, 0, 0.01);
    EXPECT_TRUE(kt::soundThroughout(sound, 0.05, dvd.duration_s + 0.95)) << sound.describe();
}

// Two video clips with sound, the Audio tab clicked and one of its profiles, Start pressed: the
// file holds the clips' sound one after the other and nothing else (no Theora beside Vorbis, no
// H.264 in the M4A, no cover picture in the MP3), as the editor writes it.
class JoinerAudioProfileJourney : public ::testing::TestWithParam<const char*> {};

TEST_P(JoinerAudioProfileJourney, WritesTheClipsSoundAlone) {
    kt::TempDir dir;
    const QStringList clips = kt::journey::makeThreeJoinerClips(dir, "negate");
    JoinerInUse joiner(dir);
    ASSERT_TRUE(joiner.addFiles({clips[0], clips[1]}, 2));
    ASSERT_TRUE(joiner.chooseCategory(QStringLiteral("Audio")));
    ASSERT_TRUE(joiner.chooseProfile(QString::fromLatin1(GetParam())));
    std::string out;
    ASSERT_TRUE(joiner.join(&out));

    EXPECT_EQ(QFileInfo(QString::fromStdString(out)).suffix(), QString::fromLatin1(GetParam()).toLower());
    const kt::ProbedMedia probed = kt::ffprobe(out);
    ASSERT_TRUE(probed.ok) << probed.error;
    EXPECT_EQ(probed.countOf("video"), 0);
    EXPECT_EQ(probed.countOf("audio"), 1);
    EXPECT_TRUE(kt::decodesCleanly(out));
    EXPECT_TRUE(kt::declaredLengthIsDecoded(out));
    const double length = 6;
    const kt::SoundLevels sound = kt::soundLevels(out);
    EXPECT_NEAR(sound.durationS(), length, 0.1) << sound.describe();
    EXPECT_TRUE(kt::soundThroughout(sound, 0.05, length - 0.05)) << sound.describe();
    const kt::SoundLevels junction = kt::soundLevels(out, 0, 0.005);
    EXPECT_TRUE(kt::soundThroughout(junction, 2.9, 3.1)) << junction.describe();
}

INSTANTIATE_TEST_SUITE_P(Profiles, JoinerAudioProfileJourney, ::testing::Values("OGG", "M4A", "MP3"),
                         [](const auto& info) { return std::string(info.param); });

// Two clips with sound, Audio and OGG clicked, its settings opened from the profile's button and
// mono at 22050 Hz picked in the dialog's pop-ups: the profile's 160 kbps is more than Vorbis
// codes for that, so the dialog shows the nearest rate it takes (64 kbps) and the join writes
// it: one mono 22050 Hz Vorbis stream of 64 kbit/s, sound throughout.
TEST(JoinerSettingsJourney, MonoAt22050InOggIsWrittenAtABitRateVorbisTakes) {
    kt::TempDir dir;
    const QStringList clips = kt::journey::makeThreeJoinerClips(dir, "negate");
    JoinerInUse joiner(dir);
    ASSERT_TRUE(joiner.addFiles({clips[0], clips[1]}, 2));
    ASSERT_TRUE(joiner.chooseCategory(QStringLiteral("Audio")));
    ASSERT_TRUE(joiner.chooseProfile(QStringLiteral("OGG")));
    exportkit::OutputFormatBar* bar = joiner.window().formatBar();
    const int index = bar->functionItemChilds().indexOf(QStringLiteral("OGG"));
    auto* settingsButton = bar->functionItemButtons()[size_t(index)]->findChild<QPushButton*>("settingsButton");
    ASSERT_NE(settingsButton, nullptr);
    QString shownBitrate;
    bar->setSettingsRunner([&](exportkit::SettingWindowController* dialog) {
        dialog->show();
        kt::activate(dialog);
        QComboBox* channels = dialog->popUp(exportkit::settings::Setting::Channels);
        QComboBox* rates = dialog->popUp(exportkit::settings::Setting::SampleRate);
        ASSERT_TRUE(kt::chooseInList(channels, channels->findText(QStringLiteral("1"))));
        ASSERT_TRUE(kt::chooseInList(rates, rates->findText(QStringLiteral("22050 hz"))));
        shownBitrate = dialog->popUp(exportkit::settings::Setting::AudioBitrate)->currentText();
        dialog->hide();
    });
    kt::click(settingsButton);
    ASSERT_EQ(shownBitrate, QStringLiteral("64 kbps"));
    std::string out;
    ASSERT_TRUE(joiner.join(&out));

    const kt::ProbedMedia probed = kt::ffprobe(out);
    ASSERT_TRUE(probed.ok) << probed.error;
    ASSERT_EQ(probed.countOf("audio"), 1);
    const kt::ProbedStream* sound = probed.firstOf("audio");
    ASSERT_NE(sound, nullptr);
    EXPECT_EQ(sound->codec, "vorbis");
    EXPECT_EQ(sound->channels, 1);
    EXPECT_EQ(sound->sample_rate, 22050);
    EXPECT_TRUE(kt::decodesCleanly(out));
    EXPECT_TRUE(kt::declaredLengthIsDecoded(out));
    const double length = 6;
    const kt::SoundLevels levels = kt::soundLevels(out);
    EXPECT_NEAR(levels.durationS(), length, 0.1) << levels.describe();
    EXPECT_TRUE(kt::soundThroughout(levels, 0.05, length - 0.05)) << levels.describe();
    // The rate shown is the one the stream states (Vorbis codes around it, less for a plain tone).
    EXPECT_EQ(kt::streamField(out, "a", "bit_rate"), "64000");
}

// Evenly timed video rows, the screen recordings (judged by which picture is on screen when; of
// the profile's shape, so the output maps onto them unpadded), and the transport stream with MP2
// sound. One of the two rotation tags, and one of the rows that differ only in their sound: the
// joiner turns and fits both the same way.
std::vector<std::string> joinerRows() {
    std::vector<std::string> rows;
    // The rows kept for the joiner hold a transport stream whose MP2 sound is decoded in another
    // sample format than its stream states.
    for (const std::string& name : kt::matrixRowNames({kt::RowKind::video}, "joiner")) {
        const kt::MatrixRow& row = kt::matrixRow(name);
        const bool wide = row.display_width * 9 == row.display_height * 16;
        if ((!row.variable_rate || wide) && name != "rotated_270" && name != "two_audio_tracks") rows.push_back(name);
    }
    return rows;
}

INSTANTIATE_TEST_SUITE_P(Rows, JoinerMatrixJourney, ::testing::ValuesIn(joinerRows()),
                         [](const auto& info) { return info.param; });

}  // namespace

}  // namespace joiner_journey_test
