// Where a transition puts the incoming clip: from the end of the transition on, every output
// picture is the incoming clip's own picture for its time, none lost or late, and its sound is
// in step with it. The outgoing clip's range ends between two output pictures (a phone's
// 29.97 fps clip cut at 1-4 s lasts 3.003 s), so the transition does not start on a picture of
// the output's time line; the incoming clip is a program stream with AC-3, whose pictures start
// half a second into the file.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <ostream>
#include <string>
#include <vector>

#include "tests/engine/join/join_test_media.h"
#include "tests/support/media_oracle.h"

namespace kestrel::test {
namespace {

constexpr double kPhoneFps = 30000.0 / 1001;

struct TransitionTimingClips {
    std::string outgoing;  // 5 s, 29.97 fps H.264 with B-frames, AAC
    std::string incoming;  // 3 s, 29.97 fps MPEG-2 with AC-3 sweeping in pitch, in a program stream
};

const TransitionTimingClips& transitionTimingClips() {
    static TempDir* folder = new TempDir();  // lives for the whole program
    static const TransitionTimingClips clips = [] {
        TransitionTimingClips c;
        c.outgoing = folder->file("outgoing.mp4");
        makeByCommand("ffmpeg -hide_banner -v error -nostdin -y -f lavfi -i testsrc2=s=320x240:r=30000/1001:d=5 -f lavfi "
                      "-i sine=f=440:r=48000:d=5 -c:v libx264 -g 30 -bf 2 -pix_fmt yuv420p -c:a aac",
                      c.outgoing);
        c.incoming = folder->file("incoming.mpg");
        makeByCommand("ffmpeg -hide_banner -v error -nostdin -y -f lavfi -i testsrc=s=320x240:r=30000/1001:d=3 -f lavfi "
                      "-i \"aevalsrc=exprs='0.4*sin(2*PI*(100*t+3900*t*t/6))':s=48000:d=3\" -c:v mpeg2video -b:v 3M "
                      "-g 12 -bf 2 -c:a ac3 -b:a 192k -f vob",
                      c.incoming);
        return c;
    }();
    return clips;
}

struct TimingCase {
    const char* name;
    int transition;
};

void PrintTo(const TimingCase& c, std::ostream* os) { *os << c.name; }

class JoinTransitionTiming : public ::testing::TestWithParam<TimingCase> {};

TEST_P(JoinTransitionTiming, TheIncomingClipShowsEveryPictureAtItsTimeInStepWithItsSound) {
    const TransitionTimingClips& c = transitionTimingClips();
    TempDir dir;
    const std::string out = dir.file("joined.mp4");
    ASSERT_GE(runJoin({{c.outgoing, 1'000'000, 4'000'000, 1.0, GetParam().transition, 1'000'000}, {c.incoming}}, out,
                      "libx264", "aac"),
              0);
    EXPECT_TRUE(decodesCleanly(out));

    const std::vector<double> outgoing_times = frameTimesOf(c.outgoing);
    const std::vector<double> incoming_times = frameTimesOf(c.incoming);
    const std::vector<double> out_times = frameTimesOf(out);
    const auto [first, end] = picturesInRange(outgoing_times, 1 / kPhoneFps, 1.0, 4.0);
    const int overlap = int(std::lround(kPhoneFps));  // the transition's pictures
    const int before = end - first - overlap;    // output pictures before the transition
    const int after = end - first;               // the first output picture after it
    const int incoming_count = int(incoming_times.size());
    ASSERT_EQ(int(out_times.size()), after + incoming_count - overlap);

    // The outgoing range up to the transition, then the incoming clip from the picture on screen
    // when the transition ends to its last.
    EXPECT_TRUE(showsSourceFrames(mapFrames(framesOf(out, 0, before), c.outgoing), first, first + before));
    const FrameMapping incoming = mapFrames(framesOf(out, after, int(out_times.size())), c.incoming);
    EXPECT_TRUE(showsSourceFrames(incoming, overlap, incoming_count)) << incoming.describe();

    // The sound from the first picture after the transition, found in the incoming clip's sound,
    // against the time that picture has there: within half a picture.
    const std::string piece = dir.file("after.flac");
    char from[32];
    std::snprintf(from, sizeof from, "%.6f", out_times[size_t(after)]);
    ASSERT_EQ(runCommand("ffmpeg -hide_banner -v error -nostdin -ss " + std::string(from) + " -t 1.5 -i '" + out +
                         "' -vn -c:a flac '" + piece + "'"),
              0);
    const SoundPieces located = locateSoundPieces({piece}, c.incoming);
    ASSERT_TRUE(located.ok()) << located.describe();
    const ProbedMedia probed = ffprobe(c.incoming);
    ASSERT_TRUE(probed.ok && probed.firstOf("audio") && probed.firstOf("video")) << probed.error;
    const double sound_start_s = probed.firstOf("audio")->start_s - std::min(probed.firstOf("audio")->start_s,
                                                                             probed.firstOf("video")->start_s);
    ASSERT_FALSE(incoming.frames.empty());
    const int shown = std::max(incoming.frames[0].nearest, 0);
    const double sound_s = sound_start_s + located.pieces[0].start_ms / 1000;
    EXPECT_NEAR(sound_s, incoming_times[size_t(shown)], 0.5 / kPhoneFps)
        << "the picture after the transition is the incoming clip's " << shown << " at " << incoming_times[size_t(shown)]
        << " s; the sound then is its " << sound_s << " s";
}

INSTANTIATE_TEST_SUITE_P(Transitions, JoinTransitionTiming,
                         ::testing::Values(TimingCase{"SlideLeft", 1}, TimingCase{"SlideUp", 2}, TimingCase{"FadeOut", 3}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace kestrel::test
