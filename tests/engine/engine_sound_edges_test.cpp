// Cuts and joins of sound: a file says as much sound as it holds (a FLAC header copied from the
// source would claim the source's length and checksum), a cut is as long as asked, and a file
// with two sound tracks keeps both.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "engine/mediacore/media_core.h"
#include "tests/engine/engine_test_helpers.h"
#include "tests/engine/join/join_test_media.h"
#include "tests/support/ffprobe.h"
#include "tests/support/media_fixtures.h"
#include "tests/support/media_oracle.h"
#include "tests/support/temp_dir.h"

namespace kestrel::test {
namespace {

constexpr int kRate = 44100;

struct SoundSources {
    std::string flac, wav;  // 8 s of a 440 Hz tone, stereo
    std::string two_tracks; // 2 s of pictures with a 440 Hz and a 660 Hz track
};

const SoundSources& soundSources() {
    static TempDir* folder = new TempDir();  // lives for the whole program
    static const SoundSources sources = [] {
        SoundSources s;
        FixtureSpec sound;
        sound.width = 0;
        sound.duration_s = 8.0;
        sound.sample_rate = kRate;
        s.flac = folder->file("tone.flac");
        sound.audio_codec = "flac";
        makeMedia(s.flac, sound);
        s.wav = folder->file("tone.wav");
        sound.audio_codec = "pcm_s16le";
        makeMedia(s.wav, sound);
        FixtureSpec two;
        two.audio_streams = 2;
        s.two_tracks = folder->file("two.mkv");
        makeMedia(s.two_tracks, two);
        return s;
    }();
    return sources;
}

// The seconds of sound the first audio stream decodes to, counted sample by sample.
double decodedSoundS(const std::string& path) {
    std::string out;
    runCommand("ffmpeg -v error -nostdin -i '" + path + "' -map 0:a:0 -c:a pcm_s16le -ac 1 -ar " +
                   std::to_string(kRate) + " -f s16le - | wc -c",
               &out);
    return std::atof(out.c_str()) / 2.0 / kRate;
}

// What a FLAC file's header says: its length and its checksum ("0" when unknown).

int32_t cutRange(const std::string& source, const std::string& out, int64_t start_us, int64_t end_us) {
    return runConvert(source, out, [&](void* job) { ASSERT_GE(apiMediaConvertSetCutTime(job, start_us, end_us), 1); });
}

// A sound-only cut declares the length it decodes to, close to the range asked.
struct SoundCut {
    const char* name;
    std::string SoundSources::*source;
    const char* extension;
};

class SoundCutLength : public ::testing::TestWithParam<SoundCut> {};

TEST_P(SoundCutLength, DeclaresWhatItHoldsAndHoldsTheRange) {
    const SoundCut& c = GetParam();
    TempDir dir;
    const std::string out = dir.file(std::string("cut.") + c.extension);
    ASSERT_EQ(cutRange(soundSources().*c.source, out, 2'000'000, 4'000'000), 1);
    EXPECT_TRUE(decodesCleanly(out));
    const double decoded_s = decodedSoundS(out);
    // FLAC blocks hold 4096 samples (93 ms): a copied range may end on the block around each edge.
    const double edge_s = std::string(c.extension) == "flac" ? 0.1 : 0.002;
    EXPECT_NEAR(decoded_s, 2.0, 2 * edge_s);
    EXPECT_NEAR(ffprobe(out).duration_s, decoded_s, 0.002) << "declared against decoded";
    EXPECT_TRUE(toneThroughout(soundLevels(out), 0.0, decoded_s - 0.1, 440));
}

INSTANTIATE_TEST_SUITE_P(Sources, SoundCutLength,
                         ::testing::Values(SoundCut{"Flac", &SoundSources::flac, "flac"},
                                           SoundCut{"Wav", &SoundSources::wav, "wav"}),
                         [](const auto& info) { return std::string(info.param.name); });

// Two ranges of a FLAC joined by copying: the header gives the joined length, not the source's.
TEST(SoundJoinLength, FlacRangesJoinedDeclareTheirOwnLength) {
    TempDir dir;
    const std::string out = dir.file("joined.flac");
    const std::string& source = soundSources().flac;
    ASSERT_EQ(runJoin({{source, 2'000'000, 5'000'000}, {source, 6'000'000, 7'000'000}}, out), 1);
    EXPECT_TRUE(decodesCleanly(out));
    const double decoded_s = decodedSoundS(out);
    EXPECT_NEAR(decoded_s, 4.0, 0.3);
    EXPECT_NEAR(ffprobe(out).duration_s, decoded_s, 0.002) << "declared against decoded";
    // The source's checksum would make checking players call the file damaged: none is given,
    // or the one of the samples the file holds (a range coded again to start at the sample).
    std::string md5, held_md5;
    runCommand("ffprobe -v error -show_entries stream_tags -of csv=p=0 '" + out + "' >/dev/null; "
               "dd if='" + out + "' bs=1 skip=26 count=16 2>/dev/null | od -An -tx1 | tr -d ' \\n'",
               &md5);
    runCommand("ffmpeg -v error -nostdin -i '" + out + "' -map 0:a:0 -f s16le - | md5sum | cut -c1-32 | tr -d '\\n'", &held_md5);
    ASSERT_EQ(held_md5.size(), 32u);
    EXPECT_TRUE(md5 == std::string(32, '0') || md5 == held_md5) << md5 << " for samples of " << held_md5;
}

// Two ranges of a WAV joined: the sound of both ranges to the sample, nothing between them.
TEST(SoundJoinLength, WavRangesJoinedHoldTheRangesToTheSample) {
    TempDir dir;
    const std::string out = dir.file("joined.wav");
    const std::string& source = soundSources().wav;
    ASSERT_EQ(runJoin({{source, 2'000'000, 5'000'000}, {source, 6'000'000, 7'000'000}}, out), 1);
    EXPECT_TRUE(decodesCleanly(out));
    const double decoded_s = decodedSoundS(out);
    EXPECT_NEAR(decoded_s, 4.0, 0.002);
    EXPECT_NEAR(ffprobe(out).duration_s, decoded_s, 0.002) << "declared against decoded";
}

// A whole-file cut of a file with two sound tracks keeps both, each with its own sound.
TEST(SoundTracks, WholeFileCutKeepsEveryTrack) {
    TempDir dir;
    const std::string out = dir.file("whole.mkv");
    ASSERT_EQ(runConvert(soundSources().two_tracks, out), 1);
    EXPECT_TRUE(decodesCleanly(out));
    ASSERT_EQ(ffprobe(out).countOf("audio"), 2);
    EXPECT_TRUE(toneThroughout(soundLevels(out, 0), 0.0, 1.9, 440));
    EXPECT_TRUE(toneThroughout(soundLevels(out, 1), 0.0, 1.9, 660));
}

}  // namespace
}  // namespace kestrel::test
