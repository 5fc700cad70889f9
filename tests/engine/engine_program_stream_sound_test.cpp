// Sound copied into an MPEG program stream keeps its times as FFmpeg reads them back: a frame
// whose first bytes end one of the muxer's packets would otherwise take the next packet's time,
// and the frame after it would repeat it. A size-capped cut of a DVD-style source (its picture
// coded again, its AC-3 copied) is the case a user meets first.
#include <gtest/gtest.h>

#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "engine/mediacore/media_core.h"
#include "tests/engine/engine_test_helpers.h"
#include "tests/support/media_fixtures.h"
#include "tests/support/media_oracle.h"
#include "tests/support/temp_dir.h"

namespace kestrel::test {
namespace engine_program_stream_sound_test {

// A DVD-style program stream: MPEG-2 720x576 in groups of 12 with B-frames, and a 6 s sweep
// (found in its source by correlation) as AC-3 at 48 kHz.
void makeDvdSource(const std::string& path, const std::string& audio_kbps) {
    const std::string chirp = "aevalsrc=exprs='0.4*sin(2*PI*(100*t+3900*t*t/12))':s=48000:d=6";
    const std::string command = "ffmpeg -v error -y -f lavfi -i testsrc2=size=720x576:rate=25 -f lavfi -i \"" + chirp +
                                "\" -t 6 -c:v mpeg2video -g 12 -bf 2 -b:v 4M -c:a ac3 -b:a " + audio_kbps +
                                " -ar 48000 -f dvd '" + path + "'";
    std::string printed;
    ASSERT_EQ(runCommand(command, &printed), 0) << printed;
}

// The sound's decoding times as ffprobe reads the file back, in its time base.
std::vector<long long> soundDts(const std::string& path) {
    std::string printed;
    EXPECT_EQ(runCommand("ffprobe -v error -select_streams a:0 -show_entries packet=dts -of csv=p=0 '" + path + "'", &printed), 0);
    std::vector<long long> dts;
    std::istringstream lines(printed);
    for (std::string line; std::getline(lines, line);)
        if (!line.empty() && line != "N/A") dts.push_back(std::atoll(line.c_str()));
    return dts;
}

::testing::AssertionResult strictlyRising(const std::vector<long long>& dts) {
    if (dts.size() < 2) return ::testing::AssertionFailure() << "only " << dts.size() << " sound packets";
    for (size_t i = 1; i < dts.size(); ++i)
        if (dts[i] <= dts[i - 1])
            return ::testing::AssertionFailure() << "sound packet " << i << " at " << dts[i] << " after " << dts[i - 1];
    return ::testing::AssertionSuccess();
}

struct Case {
    const char* audio_kbps;  // AC-3 frames of 768 and 1536 bytes, both of which ended a packet early
    int64_t limit_bytes;     // 0: no cap (the picture copied, spliced at the cut)
};

class ProgramStreamSound : public ::testing::TestWithParam<Case> {};

TEST_P(ProgramStreamSound, CopiedSoundKeepsRisingTimes) {
    const Case& c = GetParam();
    TempDir dir;
    const std::string source = dir.file("dvd.vob");
    makeDvdSource(source, c.audio_kbps);
    const std::string out = dir.file("cut.mpg");
    ASSERT_EQ(runConvert(source, out, [&](void* job) {
                  ASSERT_GE(apiMediaConvertSetCutTime(job, 1230000, 4000000), 1);
                  if (c.limit_bytes > 0) ASSERT_GE(apiMediaConvertSetLimitFileSize(job, c.limit_bytes), 1);
              }),
              1);
    EXPECT_TRUE(decodesCleanly(out));
    EXPECT_TRUE(strictlyRising(soundDts(out)));
    EXPECT_TRUE(declaredLengthIsDecoded(out));
    // The sound is the source's from the cut: an AC-3 frame is 32 ms, and the one holding the
    // cut is kept whole.
    const SoundPieces located = locateSoundPieces({out}, source, 40);
    EXPECT_TRUE(piecesFollowEachOther(located));
    ASSERT_EQ(located.pieces.size(), 1u);
    EXPECT_NEAR(located.pieces[0].start_ms, 1230, 40) << located.describe();
    EXPECT_NEAR(located.pieces[0].end_ms, 4000, 80) << located.describe();
}

INSTANTIATE_TEST_SUITE_P(Cuts, ProgramStreamSound,
                         ::testing::Values(Case{"192k", 500000}, Case{"384k", 500000}, Case{"96k", 0}));

// The same fault in a source: FFmpeg's own muxer ends a packet with the first bytes of an AC-3
// frame (of 834 or 836 bytes at 44.1 kHz, so no packet size avoids it), and the file reads back
// with that frame at the next one's time. The picture is coded on one thread, so that the
// packing, and with it the frame at the packet's end, is the same on every machine.
TEST(ProgramStreamSoundSource, RepeatedTimeOfTheSourceIsNotCopied) {
    TempDir dir;
    const std::string source = dir.file("source.mpg");
    const std::string sweep = "aevalsrc=exprs='0.4*sin(2*PI*(100*t+3900*t*t/8))':s=44100:d=4";
    std::string printed;
    ASSERT_EQ(runCommand("ffmpeg -v error -nostdin -y -f lavfi -i testsrc2=size=320x240:rate=25:duration=4 -f lavfi -i \"" +
                             sweep + "\" -ac 2 -g 25 -threads 1 -c:v mpeg2video -b:v 1M -c:a ac3 -b:a 192k -f vob '" + source + "'",
                         &printed),
              0)
        << printed;
    ASSERT_FALSE(strictlyRising(soundDts(source))) << "the source no longer reads back with a repeated sound time";
    const std::string first = dir.file("first.mpg");
    const std::string second = dir.file("second.mpg");
    ASSERT_EQ(runConvert(source, first, [&](void* job) { ASSERT_GE(apiMediaConvertSetCutTime(job, 0, 2000000), 1); }), 1);
    ASSERT_EQ(runConvert(source, second, [&](void* job) { ASSERT_GE(apiMediaConvertSetCutTime(job, 2000000, 60000000), 1); }), 1);
    for (const std::string& piece : {first, second}) {
        SCOPED_TRACE(piece);
        EXPECT_TRUE(decodesCleanly(piece));
        EXPECT_TRUE(strictlyRising(soundDts(piece)));
    }
    EXPECT_TRUE(piecesFollowEachOther(locateSoundPieces({first, second}, source, 5)));
}

}  // namespace engine_program_stream_sound_test
}  // namespace kestrel::test
