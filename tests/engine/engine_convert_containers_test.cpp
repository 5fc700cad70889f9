// Convert jobs into particular containers: sound file types from video sources, codecs the
// containers hold, display rotation on copied and re-encoded video, FFmpeg's log level.
#include "engine/core/ff_log.h"
#include "engine/core/output/media_output.h"
#include "engine/mediacore/media_core.h"
#include "tests/engine/engine_test_helpers.h"
#include "tests/support/ffprobe.h"
#include "tests/support/media_fixtures.h"
#include "tests/support/media_oracle.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

extern "C" {
#include <libavutil/log.h>
}

namespace kestrel::test {
namespace {

// One row of the table in the next test. The extension alone picks the container, and
// expected_codec is compared with the name the probe reports, so it has to be spelled that way, as
// in wmav2 or pcm_s16le.
struct SoundTypeCase {
    const char* extension;
    const char* codec_asked;  // "" keeps the source's where the type allows
    const char* expected_codec;
};

TEST(EngineConvertContainers, SoundTypesFromAVideoSourceHoldOnlySound) {
    TempDir dir;
    makeMedia(dir.file("in.mp4"));  // H.264 + AAC, 2 s
    const SoundTypeCase cases[] = {
        {"mp3", "", "mp3"},    {"m4a", "", "aac"},   {"m4r", "", "aac"},   {"aac", "", "aac"},
        {"wav", "", "pcm_s16le"}, {"flac", "", "flac"}, {"ogg", "", "vorbis"}, {"oga", "", "flac"},
        {"opus", "", "opus"},  {"wma", "", "wmav2"}, {"ac3", "", "ac3"},   {"mp2", "", "mp2"},
        {"mp3", "mp3", "mp3"}, {"wav", "pcm_s16le", "pcm_s16le"}, {"m4a", "aac", "aac"}, {"ogg", "vorbis", "vorbis"},
    };
    int n = 0;
    for (const SoundTypeCase& c : cases) {
        SCOPED_TRACE(std::string(c.extension) + " asked '" + c.codec_asked + "'");
        // The counter keeps the names apart: mp3, m4a, wav and ogg appear twice in the table, and
        // a convert onto an existing file is refused with OutputExists. The two mp3 rows write
        // out0.mp3 and out12.mp3.
        const std::string out = dir.file("out" + std::to_string(n++) + "." + c.extension);
        ASSERT_GE(runConvert(dir.file("in.mp4"), out, [&](void* job) {
            // A row that names no codec skips the setter, so the job has to choose one that suits
            // the type by itself.
            if (*c.codec_asked) apiMediaConvertSetAcodec(job, c.codec_asked);
        }), 1);
        ProbedMedia probed = ffprobe(out);
        ASSERT_TRUE(probed.ok) << probed.error;
        // The total is checked besides the counts by kind, so a subtitle or data stream carried
        // over from the source would fail here too.
        EXPECT_EQ(probed.streams.size(), 1u);
        EXPECT_EQ(probed.countOf("video"), 0);
        // This one stops the test on failure, because the next line follows the pointer from
        // firstOf without checking it.
        ASSERT_EQ(probed.countOf("audio"), 1);
        EXPECT_EQ(probed.firstOf("audio")->codec, c.expected_codec);
        // Coded sound is stored in whole frames and may be padded, so the length need not be
        // exactly 2 s; anything from 1.85 to 2.15 s passes.
        EXPECT_NEAR(probed.duration_s, 2.0, 0.15);
    }
}

TEST(EngineConvertContainers, SoundTypeRefusesACodecItsPlayersDoNotExpect) {
    TempDir dir;
    makeMedia(dir.file("in.mp4"));
    // The lambda drops the setter's own return value, so the refusal has to come out of runConvert
    // itself as -5.
    EXPECT_EQ(runConvert(dir.file("in.mp4"), dir.file("out.wav"), [](void* job) { apiMediaConvertSetAcodec(job, "aac"); }),
              -5);
    // Only the source may remain: an out.wav begun before the refusal, or a working file left
    // beside it, would show up in this list.
    EXPECT_EQ(folderEntries(dir.path()), (std::vector<std::string>{"in.mp4"}));
}

// Channels, rates and bit rates a coder refuses together (Vorbis codes mono at 22050 Hz at
// under 96 kbit/s, Opus mono at no more than 256) are written at the nearest bit rate it takes,
// where the settings come from the source and no dialog could offer only what the coder takes.
TEST(EngineConvertContainers, SoundSettingsTheCoderRefusesAreWrittenAtTheNearestRateItTakes) {
    TempDir dir;
    FixtureSpec sound;
    sound.width = 0;
    sound.duration_s = 1.0;
    makeMedia(dir.file("in.mka"), sound);
    struct Case {
        const char* extension;
        const char* codec;
        int sample_rate;
        int kbps;
        // A sample rate in Hz, not a bit rate. The bit rate that was finally chosen is not
        // compared with anything.
        int written_rate;
    };
    // The bit rate has to give way while codec, channel and sample rate stay as asked: the first
    // row asks 160 kbit/s where mono Vorbis at 22050 Hz takes less than 96, and still expects
    // 22050 Hz in the file.
    const Case cases[] = {{"ogg", "vorbis", 22050, 160, 22050}, {"ogg", "vorbis", 44100, 320, 44100}, {"opus", "opus", 48000, 320, 48000}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.codec) + " mono " + std::to_string(c.sample_rate) + " Hz " + std::to_string(c.kbps) + " kbps");
        const std::string out = dir.file(std::string("out_") + c.codec + std::to_string(c.sample_rate) + "." + c.extension);
        ASSERT_GE(runConvert(dir.file("in.mka"), out, [&](void* job) {
            apiMediaConvertSetAcodec(job, c.codec);
            apiMediaConvertSetAudioEncodeContext(job, 1, c.sample_rate);
            apiMediaConvertSetAudioBitrate(job, c.kbps);
        }), 1);
        const ProbedMedia probed = ffprobe(out);
        ASSERT_TRUE(probed.ok) << probed.error;
        const ProbedStream* written = probed.firstOf("audio");
        ASSERT_NE(written, nullptr);
        EXPECT_EQ(written->codec, c.codec);
        EXPECT_EQ(written->channels, 1);
        EXPECT_EQ(written->sample_rate, c.written_rate);
        EXPECT_TRUE(decodesCleanly(out));
        // A silent file also decodes without errors, so the loudness is measured as well.
        const SoundLevels levels = soundLevels(out);
        EXPECT_TRUE(soundThroughout(levels, 0.05, 0.95)) << levels.describe();
    }
}

TEST(EngineConvertContainers, AudioOnlyTypesAreKnownByTheWholeExtension) {
    using engine::MediaOutput;
    TempDir dir;
    for (const char* name : {"a.mp3", "a.M4A", "a.wav", "a.ogg", "a.opus", "a.wma", "a.ac3"}) {
        // No convert runs here. The first path is the same extensionless "w" for every name, so
        // the type can only come from the second argument; a.M4A shows that letter case does not
        // matter.
        auto output = MediaOutput::open(dir.file("w"), name);
        ASSERT_TRUE(output) << name;
        EXPECT_TRUE(output->audioOnly()) << name;
    }
    // Video-capable containers keep the picture.
    for (const char* name : {"a.mka", "a.mp4", "a.mkv", "a.wmv", "a.ogv", "a.mp3.mp4"}) {
        // The name a.mp3.mp4 is the trap: looking for ".mp3" anywhere in it, rather than at its
        // end, would cost an MP4 its picture.
        auto output = MediaOutput::open(dir.file("w"), name);
        ASSERT_TRUE(output) << name;
        EXPECT_FALSE(output->audioOnly()) << name;
    }
}

TEST(EngineConvertContainers, ContainersAcceptTheCodecsProfilesPutInThem) {
    using engine::MediaOutput;
    // The codec strings are looked up as FFmpeg descriptor names, not encoder names, hence flv1
    // and vp9. A new row needs a name FFmpeg knows, because the lookup returns null for others and
    // its result is used directly.
    struct Pair {
        const char* extension;
        const char* video;
        const char* audio;
    };
    const Pair pairs[] = {
        {"mp4", "h264", "aac"},  {"mp4", "hevc", "aac"},  {"mkv", "h264", "aac"},        {"mov", "h264", "aac"},
        {"webm", "vp9", "opus"}, {"avi", "mpeg4", "mp3"}, {"wmv", "wmv2", "wmav2"},      {"flv", "flv1", "mp3"},
        {"flv", "flv1", "aac"},  {"mpg", "mpeg2video", "mp2"}, {"ts", "mpeg2video", "mp2"}, {"ts", "h264", "aac"},
    };
    TempDir dir;
    for (const Pair& p : pairs) {
        SCOPED_TRACE(std::string(p.extension) + " " + p.video + "/" + p.audio);
        auto output = MediaOutput::open(dir.file("w"), std::string("a.") + p.extension);
        ASSERT_TRUE(output);
        EXPECT_TRUE(output->accepts(avcodec_descriptor_get_by_name(p.video)->id));
        EXPECT_TRUE(output->accepts(avcodec_descriptor_get_by_name(p.audio)->id));
    }
    // What a container cannot hold is still refused.
    EXPECT_FALSE(MediaOutput::open(dir.file("w"), "a.webm")->accepts(AV_CODEC_ID_H264));
    EXPECT_FALSE(MediaOutput::open(dir.file("w"), "a.mpg")->accepts(AV_CODEC_ID_VP9));
    EXPECT_FALSE(MediaOutput::open(dir.file("w"), "a.flv")->accepts(AV_CODEC_ID_VORBIS));
}

// A .ts file could hold the source's H.264 and AAC unchanged, as the pairs above show, so finding
// mpeg2video and mp2 there proves that the codecs asked for were used.
TEST(EngineConvertContainers, MpegProgramAndTransportStreamsWriteMpeg2) {
    TempDir dir;
    makeMedia(dir.file("in.mp4"));
    for (const char* name : {"out.mpg", "out.ts"}) {
        SCOPED_TRACE(name);
        ASSERT_GE(runConvert(dir.file("in.mp4"), dir.file(name), [](void* job) {
            apiMediaConvertSetVcodec(job, "mpeg2video");
            apiMediaConvertSetAcodec(job, "mp2");
        }), 1);
        ProbedMedia probed = ffprobe(dir.file(name));
        ASSERT_TRUE(probed.ok) << probed.error;
        EXPECT_EQ(probed.firstOf("video")->codec, "mpeg2video");
        EXPECT_EQ(probed.firstOf("audio")->codec, "mp2");
        EXPECT_NEAR(probed.duration_s, 2.0, 0.15);
    }
}

TEST(EngineConvertContainers, CopiedVideoKeepsTheDisplayRotationAndReencodedVideoTurnsOnlyAsAsked) {
    TempDir dir;
    FixtureSpec spec;
    spec.rotation_deg = 90;
    makeMedia(dir.file("in.mp4"), spec);
    ProbedMedia source = ffprobe(dir.file("in.mp4"));
    ASSERT_TRUE(source.ok);
    // Read back from the file instead of assuming 90, since the sign the probe reports depends on
    // its own convention. Without the check for zero below, a fixture that lost its tag would let
    // the copies pass as 0 equal to 0.
    const int source_rotation = source.firstOf("video")->rotation;
    ASSERT_NE(source_rotation, 0) << "the fixture carries no rotation tag";
    // ffmpeg shows the tagged source turned: 240x320.
    const auto shown = decodeFrameRGB(dir.file("in.mp4"), 0.5, 0, 0);
    // Three bytes a pixel, 230400 in all, at the picture's own size. A failed decode is caught
    // here, before this frame becomes the reference for the copies and the turned file.
    ASSERT_EQ(shown.size(), size_t(240 * 320 * 3));

    // Keep original, nothing changed: copied, and the tag travels with the untouched pictures
    // (into the containers that can store it).
    ASSERT_GE(runConvert(dir.file("in.mp4"), dir.file("copy.mov")), 1);
    ASSERT_GE(runConvert(dir.file("in.mp4"), dir.file("copy.mp4")), 1);
    for (const char* name : {"copy.mov", "copy.mp4"}) {
        SCOPED_TRACE(name);
        ProbedMedia copy = ffprobe(dir.file(name));
        ASSERT_TRUE(copy.ok);
        EXPECT_EQ(copy.firstOf("video")->rotation, source_rotation);
        // Exactly zero is right for a copy: the same packets decode to the same pixels, while
        // coding them again would leave small differences.
        EXPECT_EQ(meanAbsDiff(decodeFrameRGB(dir.file(name), 0.5, 0, 0), shown), 0.0);
    }

    // Re-encoded with the source's own turn given (clockwise): turned pixels, no tag, seen as before.
    const int clockwise = ((-source_rotation) % 360 + 360) % 360;
    // The tag counts the other way round from the job's angle, so the sign is flipped and the
    // result brought into 0 to 359. A tag of -90 gives 90; a tag of 90 gives -90, then 270, and
    // adding 360 is needed because % keeps the minus sign in C++.
    ASSERT_GE(runConvert(dir.file("in.mp4"), dir.file("turned.mp4"), [&](void* job) {
        apiMediaConvertSetRotateAngle(job, clockwise);
    }), 1);
    ProbedMedia turned = ffprobe(dir.file("turned.mp4"));
    ASSERT_TRUE(turned.ok);
    // The pixels are already turned, so a tag left in place would make players turn them a second
    // time.
    EXPECT_EQ(turned.firstOf("video")->rotation, 0);
    EXPECT_EQ(turned.firstOf("video")->width, 240);
    EXPECT_EQ(turned.firstOf("video")->height, 320);
    // Coding again loses a little detail, so a small mean difference is allowed here where the
    // copies had to match exactly.
    EXPECT_LT(meanAbsDiff(decodeFrameRGB(dir.file("turned.mp4"), 0.5, 0, 0), shown), 6.0);

    // Re-encoded with no angle: the stored pixels as they are, and no tag.
    ASSERT_GE(runConvert(dir.file("in.mp4"), dir.file("plain.mp4"), [](void* job) { apiMediaConvertSetVcodec(job, "h264"); }),
              1);
    ProbedMedia plain = ffprobe(dir.file("plain.mp4"));
    ASSERT_TRUE(plain.ok);
    EXPECT_EQ(plain.firstOf("video")->rotation, 0);
    // The stored size, 320x240, shows that the source's tag was not applied to the pixels; had it
    // been, this would read 240x320 as in turned.mp4.
    EXPECT_EQ(plain.firstOf("video")->width, 320);
    EXPECT_EQ(plain.firstOf("video")->height, 240);
}

TEST(EngineConvertContainers, FfmpegLogsErrorsOnlyUnlessAskedForMore) {
    EXPECT_EQ(engine::ffmpegLogLevelFor(nullptr), AV_LOG_ERROR);
    EXPECT_EQ(engine::ffmpegLogLevelFor(""), AV_LOG_ERROR);
    // For "1" the expected answer is whatever level is in force now, so it is read first instead
    // of assuming FFmpeg's default, which earlier tests in the same process may have changed.
    const int before = av_log_get_level();
    EXPECT_EQ(engine::ffmpegLogLevelFor("1"), before);
    // With the variable set in the environment, the level after a real convert depends on its
    // value. The direct checks above have already run by then.
    if (std::getenv("KESTREL_FFMPEG_LOG")) GTEST_SKIP() << "KESTREL_FFMPEG_LOG is set";
    TempDir dir;
    makeMedia(dir.file("in.mp4"), {.duration_s = 0.5});
    // The earlier lines only ask which level would be chosen; a real convert shows that it is also
    // put into force for the process.
    ASSERT_GE(runConvert(dir.file("in.mp4"), dir.file("out.mkv")), 1);
    EXPECT_EQ(av_log_get_level(), AV_LOG_ERROR);
}

}  // namespace
}  // namespace kestrel::test
