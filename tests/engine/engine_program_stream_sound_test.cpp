// Sound copied into an MPEG program stream keeps its times as FFmpeg reads them back: a frame
// whose first bytes end one of the muxer's packets would otherwise take the next packet's time,
// and the frame after it would repeat it. A size-capped cut of a DVD-style source (its picture
// coded again, its AC-3 copied) is the case a user meets first.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <ostream>
#include <stdexcept>
#include <sstream>
#include <string>
#include <vector>

#include "engine/mediacore/media_core.h"
#include "engine/mediacore/media_join.h"
#include "tests/engine/engine_test_helpers.h"
#include "tests/support/ffprobe.h"
#include "tests/support/media_fixtures.h"
#include "tests/support/media_oracle.h"
#include "tests/support/recipe_cache.h"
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
    // A cap codes every picture again; 0: no cap (the picture copied, spliced at the cut). The
    // range fits under the cap at a quantiser close to the source's, so the cut ends where asked.
    int64_t limit_bytes;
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
                  if (c.limit_bytes > 0) { ASSERT_GE(apiMediaConvertSetLimitFileSize(job, c.limit_bytes), 1); }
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
                         ::testing::Values(Case{"192k", 4000000}, Case{"384k", 4000000}, Case{"96k", 0}));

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

// AC-3 copied into a program stream by the jobs that write one (a cut, ranges merged, a Keep
// Original join of whole files), from camcorder sound at 44.1 and 48 kHz: FFmpeg reads every
// sound frame back at its own time, one frame after the one before. (A frame whose first bytes
// end one of the muxer's packets was timed by the packet after it: it repeated a time, or put a
// run of frames a frame early.) Each source is the shortest whose output showed it.
struct Ac3Case {
    const char* name;
    int sample_rate;
    const char* kbps;
    int duration_s;
    const char* extension;  // of the output
    enum Job { Cut, Merged, JoinedWhole } job;
};

void PrintTo(const Ac3Case& c, std::ostream* out) { *out << c.name; }

// A camcorder's program stream: MPEG-2 720x480 at 29.97 fps in groups of 15, coded on one thread
// (so its packets, and with them the output's packing, are the same on every machine), and a
// click a second as AC-3; as a camcorder's .MOD.
std::string camcorderMod(const Ac3Case& c) {
    const std::string seconds = std::to_string(c.duration_s);
    const std::string clicks = "aevalsrc=exprs='if(lt(mod(t\\,1)\\,0.05)\\,0.8*sin(2*PI*1000*t)\\,0)':s=" +
                               std::to_string(c.sample_rate) + ":d=" + seconds;
    const std::string recipe =
        "ffmpeg -hide_banner -v error -nostdin -y -f lavfi -i testsrc2=size=720x480:rate=30000/1001:duration=" + seconds +
        " -f lavfi -i \"" + clicks +
        "\" -c:v mpeg2video -threads 1 -b:v 8M -maxrate 9M -bufsize 1835k -g 15 -bf 2 -flags +ilme+ildct -top 1 "
        "-aspect 16:9 -c:a ac3 -b:a " + c.kbps + " -ar " + std::to_string(c.sample_rate) + " -f vob";
    return cachedFixture(recipe, "MOD", [&](const std::string& path) {
        std::string printed;
        if (runCommand(recipe + " '" + path + "'", &printed) != 0) throw std::runtime_error(printed);
    });
}

// The sound packets' presentation times as ffprobe reads them back, in 1/90000 s.
std::vector<long long> soundPts(const std::string& path) {
    std::string printed;
    runCommand("ffprobe -v error -select_streams a:0 -show_entries packet=pts -of csv=p=0 '" + path + "'", &printed);
    std::vector<long long> pts;
    std::istringstream lines(printed);
    for (std::string line; std::getline(lines, line);)
        if (!line.empty() && line != "N/A") pts.push_back(std::atoll(line.c_str()));
    return pts;
}

// Each sound frame one frame (1536 samples) after the one before, to three ticks of 1/90000 s
// (a 44.1 kHz frame lasts 3134.69 ticks, and readers round its times),
// but where two clips meet (at most `junctions` times): there a frame may follow the last one
// of the clip before by half a frame to nearly two (the clips' sound ends a little before or
// after their pictures). A time repeated, or a run of frames a frame early, fails.
::testing::AssertionResult oneTimePerFrame(const std::vector<long long>& pts, int sample_rate, int junctions) {
    if (pts.size() < 10) return ::testing::AssertionFailure() << "only " << pts.size() << " sound packets";
    const double frame_ticks = 1536.0 * 90000 / sample_rate;
    int met = 0;
    for (size_t i = 1; i < pts.size(); ++i) {
        const double step = double(pts[i] - pts[i - 1]);
        if (std::abs(step - frame_ticks) <= 3) continue;
        if (step > frame_ticks / 2 && step < 1.9 * frame_ticks && met++ < junctions) continue;
        return ::testing::AssertionFailure() << "sound frame " << i << " of " << pts.size() << " at " << pts[i] << ", "
                                             << step << " ticks after the one before (want " << frame_ticks << ")";
    }
    return ::testing::AssertionSuccess();
}

class ProgramStreamAc3 : public ::testing::TestWithParam<Ac3Case> {};

TEST_P(ProgramStreamAc3, EverySoundFrameKeepsItsOwnTime) {
    const Ac3Case& c = GetParam();
    TempDir dir;
    const std::string source = dir.file("camcorder.MOD");
    copyCachedFixture(camcorderMod(c), source);
    const std::string out = dir.file(std::string("out.") + c.extension);
    if (c.job == Ac3Case::Cut) {
        ASSERT_EQ(runConvert(source, out, [&](void* job) { ASSERT_GE(apiMediaConvertSetCutTime(job, 1000000, 3000000), 1); }), 1);
    } else {
        void* job = apiMediaJoinCreate();
        const bool whole = c.job == Ac3Case::JoinedWhole;
        ASSERT_GE(apiMediaJoinAddMediaClip(job, source.c_str(), whole ? 0 : 500000, whole ? 0 : 2700000), 1);
        ASSERT_GE(apiMediaJoinAddMediaClip(job, source.c_str(), whole ? 0 : 3400000, whole ? 0 : 5900000), 1);
        if (whole) {
            ASSERT_GE(apiMediaJoinSetVideoCodec(job, "copy"), 1);
            ASSERT_GE(apiMediaJoinSetAudioCodec(job, "copy"), 1);
        }
        ASSERT_GE(apiMediaJoinSetOutputPath(job, out.c_str()), 1);
        EXPECT_GE(apiMediaJoinStart(job), 0);
        apiMediaJoinClose(job);
    }
    EXPECT_TRUE(decodesCleanly(out));
    const ProbedMedia probed = ffprobe(out);
    ASSERT_NE(probed.firstOf("audio"), nullptr);
    EXPECT_EQ(probed.firstOf("audio")->codec, "ac3");
    EXPECT_TRUE(oneTimePerFrame(soundPts(out), c.sample_rate, c.job == Ac3Case::Cut ? 0 : 1));
}

INSTANTIATE_TEST_SUITE_P(Jobs, ProgramStreamAc3,
                         ::testing::Values(Ac3Case{"CutAt44kHz", 44100, "192k", 4, "mpg", Ac3Case::Cut},
                                           Ac3Case{"JoinedWholeAt48kHz", 48000, "256k", 6, "mpg", Ac3Case::JoinedWhole},
                                           Ac3Case{"MergedIntoVob", 48000, "256k", 6, "vob", Ac3Case::Merged}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace engine_program_stream_sound_test
}  // namespace kestrel::test
