// A video split at one point with its sound copied: each block of sound (at 44.1 kHz an MP2 or
// MP3 frame is 26 ms, an AC-3 frame 35 ms, an AAC frame 23 ms) lies in one piece only. Where the
// container cannot say which samples to play (program streams, Matroska), the block that holds
// the cut goes to the piece holding its middle, so the pieces' sound follows each other in the
// source; where it can (MP4), the first piece declares sound up to the cut and no further.
#include <gtest/gtest.h>

#include <string>

#include "engine/mediacore/media_core.h"
#include "tests/engine/engine_test_helpers.h"
#include "tests/support/ffprobe.h"
#include "tests/support/media_fixtures.h"
#include "tests/support/media_oracle.h"
#include "tests/support/temp_dir.h"

namespace kestrel::test {
namespace engine_copied_sound_pieces_test {

constexpr int64_t kCutUs = 2'000'000;
constexpr int64_t kPastTheEndUs = 60'000'000;  // the second piece runs to the end of the file

struct Case {
    const char* name;
    const char* extension;   // of the source and of its pieces
    const char* codecs;      // the source's codecs as ffmpeg arguments
    bool container_trims;    // MP4: the first piece's sound is declared up to the cut
};

// 4 s of pictures and a sweep (found in the source by correlation) at 44.1 kHz, where no block
// of sound ends at the cut. Coded on one thread: an encoder's slices follow its thread count,
// and with them the packing of the sound among the pictures, so the source is the same on a
// machine of any size.
void makeSource(const Case& c, const std::string& path) {
    const std::string sweep = "aevalsrc=exprs='0.4*sin(2*PI*(100*t+3900*t*t/8))':s=44100:d=4";
    const std::string command = "ffmpeg -v error -nostdin -y -f lavfi -i testsrc2=size=320x240:rate=25:duration=4 -f lavfi -i \"" +
                                sweep + "\" -ac 2 -g 25 -threads 1 " + c.codecs + " '" + path + "'";
    std::string printed;
    ASSERT_EQ(runCommand(command, &printed), 0) << printed;
}

class CopiedSoundPieces : public ::testing::TestWithParam<Case> {};

TEST_P(CopiedSoundPieces, SplitAtOnePointHoldEachBlockOnce) {
    const Case& c = GetParam();
    TempDir dir;
    const std::string source = dir.file(std::string("source.") + c.extension);
    makeSource(c, source);
    if (HasFatalFailure()) return;
    const std::string first = dir.file(std::string("first.") + c.extension);
    const std::string second = dir.file(std::string("second.") + c.extension);
    ASSERT_EQ(runConvert(source, first, [&](void* job) { ASSERT_GE(apiMediaConvertSetCutTime(job, 0, kCutUs), 1); }), 1);
    ASSERT_EQ(runConvert(source, second, [&](void* job) { ASSERT_GE(apiMediaConvertSetCutTime(job, kCutUs, kPastTheEndUs), 1); }), 1);
    for (const std::string& piece : {first, second}) EXPECT_TRUE(decodesCleanly(piece)) << piece;
    if (c.container_trims) {
        // FFmpeg's decoder plays the last block whole whatever the edit list says; the length
        // the file declares for its sound is what a player that follows the edit list plays.
        const ProbedMedia probed = ffprobe(first);
        const ProbedStream* sound = probed.firstOf("audio");
        ASSERT_NE(sound, nullptr) << probed.error;
        EXPECT_NEAR(sound->duration_s, kCutUs / 1e6, 0.002);
        return;
    }
    // Copied whole, the block that holds the cut was in both pieces: an overlap of a block.
    EXPECT_TRUE(piecesFollowEachOther(locateSoundPieces({first, second}, source, 5)));
}

INSTANTIATE_TEST_SUITE_P(
    Codecs, CopiedSoundPieces,
    ::testing::Values(Case{"mpeg2_mp2_program_stream", "mpg", "-c:v mpeg2video -b:v 1M -c:a mp2 -b:a 192k -f vob", false},
                      Case{"mpeg2_ac3_program_stream", "mpg", "-c:v mpeg2video -b:v 1M -c:a ac3 -b:a 192k -f vob", false},
                      Case{"h264_mp3_matroska", "mkv", "-c:v libx264 -preset ultrafast -threads 1 -c:a libmp3lame -b:a 128k", false},
                      Case{"h264_aac_mp4", "mp4", "-c:v libx264 -preset ultrafast -threads 1 -c:a aac -b:a 128k", true}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace engine_copied_sound_pieces_test
}  // namespace kestrel::test
