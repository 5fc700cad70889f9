/*
 * Probes clips made on the spot in a temporary folder and holds the resulting editor record
 * against ffprobe, a counted bit rate or the fixture's own known numbers. The record has a source
 * half, read from the file, and a target half, which starts as a copy of the source's values and
 * is then shaped by saved output choices. One case builds a record by hand and calls fillTarget
 * directly, so it needs no media. Saved choices come from the shared user defaults, so the case
 * that writes a key there removes it again.
 */
#include <gtest/gtest.h>

#include "platform/user_defaults.h"
#include "session/media/media_probe.h"
#include "tests/support/ffprobe.h"
#include "tests/support/media_fixtures.h"
#include "tests/support/oracle/video_bit_rate.h"
#include "tests/support/temp_dir.h"

using namespace kestrel::test;

TEST(EditorProbe, FillsTheJobRecordFromTheFile) {
    TempDir dir;
    const std::string path = dir.file("clip.mov");
    FixtureSpec spec;
    spec.duration_s = 2.0;
    spec.frame_rate = "30000/1001";
    makeMedia(path, spec);
    const ProbedMedia oracle = ffprobe(path);
    ASSERT_TRUE(oracle.ok);

    const auto record = kestrel::session::probeMediaFile(QString::fromStdString(path), {});
    ASSERT_TRUE(record);
    const kestrel::model::SimpleData& r = *record;
    EXPECT_EQ(r.name, QStringLiteral("clip.mov"));
    EXPECT_EQ(r.sourceData.extension, QStringLiteral("mov"));
    // The spec sets no size or sound format, so 320x240 here and the two channels at 44100 Hz
    // below are the fixture's defaults; changing those defaults breaks these checks.
    EXPECT_EQ(r.sourceData.width, 320);
    EXPECT_EQ(r.sourceData.height, 240);
    EXPECT_NEAR(r.sourceData.fps, 30000.0 / 1001.0, 1e-3);  // kept, not truncated to 29
    EXPECT_NEAR(r.sourceData.duration, oracle.duration_s, 0.1);
    EXPECT_FLOAT_EQ(r.targetData.duration, r.sourceData.duration);
    EXPECT_EQ(r.sourceData.a_channel, 2);
    EXPECT_EQ(r.sourceData.a_samplerate, 44100);
    ASSERT_EQ(r.audioStreamInfos.size(), 1);
    // ffprobe numbers streams over the whole file, pictures included, so this is the stream's
    // index in the container and not its place in the list.
    EXPECT_EQ(r.audioStreamInfos[0].index, oracle.firstOf("audio")->index);
    // The record keeps kbit/s; the stream list keeps the engine's bit/s.
    EXPECT_EQ(r.sourceData.a_bitrate, r.audioStreamInfos[0].bitrate / 1000);
    // The thumbnail keeps the source's shape at 180 high: 320 * 180 / 240 = 240 wide.
    EXPECT_EQ(r.thumbImage.size(), QSize(240, 180));
    EXPECT_GT(r.sourceData.fileSize, 0.0f);
    // No saved choices: the target is the source.
    EXPECT_EQ(r.targetData.width, 320);
    EXPECT_EQ(r.targetData.height, 240);
    EXPECT_EQ(r.targetData.extension, QStringLiteral("mov"));
}

TEST(EditorProbe, RotatedSourcesReportTheShownSize) {
    TempDir dir;
    const std::string path = dir.file("portrait.mp4");
    FixtureSpec spec;
    spec.rotation_deg = 90;
    spec.duration_s = 1.0;
    makeMedia(path, spec);
    const auto record = kestrel::session::probeMediaFile(QString::fromStdString(path), {});
    ASSERT_TRUE(record);
    // The pictures are stored 320x240; a quarter turn swaps the sides, and the record must hold
    // the turned size.
    EXPECT_EQ(record->sourceData.width, 240);
    EXPECT_EQ(record->sourceData.height, 320);
    // Scaled from the turned size, 240 * 180 / 320 = 135; the stored size would give 240x180.
    EXPECT_EQ(record->thumbImage.size(), QSize(135, 180));
}

TEST(EditorProbe, ListsEveryAudioStreamAc3Included) {
    TempDir dir;
    const std::string path = dir.file("two.mkv");
    FixtureSpec spec;
    spec.duration_s = 1.0;
    spec.audio_streams = 2;
    spec.audio_codec = "ac3";
    makeMedia(path, spec);
    const ProbedMedia oracle = ffprobe(path);
    const auto streams = kestrel::session::getAudioStreamInfomation(QString::fromStdString(path));
    ASSERT_EQ(streams.size(), oracle.countOf("audio"));
    // Agreeing with ffprobe is not enough: a fixture with one stream would pass the line above.
    // This also guards the indexing of streams[1] below.
    ASSERT_EQ(streams.size(), 2);
    EXPECT_EQ(streams[0].codec.toLower(), QStringLiteral("ac3"));
    EXPECT_NE(streams[0].index, streams[1].index);
    const auto record = kestrel::session::probeMediaFile(QString::fromStdString(path), {});
    ASSERT_TRUE(record);
    EXPECT_EQ(record->sourceData.a_codec.toLower(), QStringLiteral("ac3"));
}

TEST(EditorProbe, SavedChoicesShapeTheTarget) {
    kestrel::model::SimpleData r;
    r.sourceData.exist = 1;
    r.sourceData.width = 640;
    r.sourceData.height = 360;
    r.sourceData.bitrate = 900;
    r.sourceData.a_bitrate = 128;
    r.sourceData.extension = QStringLiteral("mov");
    const struct {
        const char* resolution;
        int w, h;
    } sizes[] = {{"1280x720", 1280, 720}, {"480", 480, 480}, {"axb", 640, 360}, {"", 640, 360}};
    // The same record is filled again for each row, so order matters: "axb" comes after "480" and
    // must bring back the source's 640x360, not keep the 480x480 left by the row before. A single
    // number sets both sides.
    for (const auto& c : sizes) {
        kestrel::session::SavedOutputChoices choices;
        choices.resolution = QString::fromLatin1(c.resolution);
        kestrel::session::fillTarget(r, choices);
        EXPECT_EQ(r.targetData.width, c.w) << c.resolution;
        EXPECT_EQ(r.targetData.height, c.h) << c.resolution;
        EXPECT_EQ(r.targetData.extension, QStringLiteral("mov"));
    }
    kestrel::session::SavedOutputChoices choices;
    choices.extName = QStringLiteral("mp4");
    choices.bitate = QStringLiteral("2000");
    // A fraction is cut off, not rounded: 192.7 must give 192, where rounding would give 193.
    choices.abitate = QStringLiteral("192.7");
    choices.framerate = QStringLiteral("25");
    choices.vcodec = QStringLiteral("h264");
    kestrel::session::fillTarget(r, choices);
    EXPECT_EQ(r.targetData.extension, QStringLiteral("mp4"));
    EXPECT_EQ(r.targetData.bitrate, 2000);
    EXPECT_EQ(r.targetData.a_bitrate, 192);
    EXPECT_EQ(r.targetData.fps, 25.0);
    EXPECT_EQ(r.targetData.metadata_vcodec, QStringLiteral("h264"));

    // The defaults outlive this test, so the key is removed below. The check between is an EXPECT,
    // which lets the removal run even when the value differs.
    platform::UserDefaults::standard().setString(QStringLiteral("resolution_SelectTitle"), QStringLiteral("800x600"));
    EXPECT_EQ(kestrel::session::SavedOutputChoices::read().resolution, QStringLiteral("800x600"));
    platform::UserDefaults::standard().removeObjectForKey(QStringLiteral("resolution_SelectTitle"));
}

// WebM states no stream's rate, and beside sound the file's is not the pictures' alone: the
// pictures' rate is counted, as a reference clip in the joiner gives it (0 wrote the join at the
// coder's own default, the reference ticked or not).
TEST(EditorProbe, AWebmBesideSoundGivesItsPicturesRate) {
    TempDir dir;
    const std::string path = dir.file("phone.webm");
    FixtureSpec spec;
    spec.duration_s = 2.0;
    spec.frame_rate = "25";
    spec.video_codec = "libvpx-vp9";
    spec.audio_codec = "libopus";
    // The fixture's default of 44100 Hz is not a rate libopus takes; 48000 is.
    spec.sample_rate = 48000;
    spec.extra_args = {"-b:v", "1M", "-deadline", "realtime", "-cpu-used", "8"};
    makeMedia(path, spec);
    // The encoder only aims at 1M, so the expected rate is counted from the written file, then
    // brought from bit/s to the record's kbit/s.
    const double counted_kbps = videoBitRate(path, 25) / 1000;
    // The tolerance below is a share of this number, so a count of 0 would let a record of 0 pass.
    // With 1000 counted, 800 to 1200 is accepted.
    ASSERT_GT(counted_kbps, 100);
    const auto record = kestrel::session::probeMediaFile(QString::fromStdString(path), {});
    ASSERT_TRUE(record);
    EXPECT_NEAR(record->sourceData.bitrate, counted_kbps, 0.2 * counted_kbps);
}

TEST(EditorProbe, RefusesWhatIsNotMedia) {
    TempDir dir;
    // The name ends in .mp4 so that the refusal has to come from the content, not from the
    // extension.
    writeBytes(dir.file("junk.mp4"), "not a movie at all");
    EXPECT_FALSE(kestrel::session::probeMediaFile(QString::fromStdString(dir.file("junk.mp4")), {}));
    EXPECT_FALSE(kestrel::session::probeMediaFile(QString::fromStdString(dir.file("missing.mp4")), {}));
    // The stream list has no separate failure value: a file that cannot be opened gives an empty
    // list.
    EXPECT_TRUE(kestrel::session::getAudioStreamInfomation(QString::fromStdString(dir.file("missing.mp4"))).isEmpty());
}
