// A variable-rate source whose picture holds still for seconds inside a cut: the last picture
// before the hold is shown until the cut's end, as long as the sound runs, in a keep-original
// cut and in a join of ranges alike.
#include <gtest/gtest.h>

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

// 30 fps for 2 s (frames 0-59), then frame 60 held back to 4.5 s; sound to 6.5 s.
const std::string& holdSource() {
    static TempDir* folder = new TempDir();  // lives for the whole program
    static const std::string path = [] {
        FixtureSpec spec;
        spec.duration_s = 4.0;
        spec.frame_rate = "30";
        spec.extra_args = {"-vf", "setpts='if(gte(N,60),PTS+2.5/TB,PTS)'", "-fps_mode", "vfr", "-preset", "medium",
                           "-x264-params", "bframes=3:keyint=30", "-t", "6.5"};
        const std::string p = folder->file("hold.mp4");
        makeMedia(p, spec);
        return p;
    }();
    return path;
}

double streamDurationS(const std::string& path, const char* type) {
    const ProbedMedia probed = ffprobe(path);
    const ProbedStream* stream = probed.firstOf(type);
    return stream ? stream->duration_s : -1;
}

// The picture shown at a time of the output, as source frame numbers: the last one before the
// hold must still be there at the end.
void expectHeldToTheEnd(const std::string& out, double length_s, int first, int end) {
    EXPECT_TRUE(decodesCleanly(out));
    EXPECT_TRUE(showsSourceFrames(mapFrames(out, holdSource()), first, end));
    EXPECT_NEAR(streamDurationS(out, "video"), length_s, 0.05) << "the picture ends where the hold begins";
    EXPECT_NEAR(streamDurationS(out, "audio"), length_s, 0.05);
    EXPECT_NEAR(ffprobe(out).duration_s, length_s, 0.05);
}

TEST(VfrHold, KeptCutShowsTheLastPictureUntilTheEnd) {
    TempDir dir;
    const std::string out = dir.file("cut.mp4");
    ASSERT_EQ(runConvert(holdSource(), out,
                         [](void* job) { ASSERT_GE(apiMediaConvertSetCutTime(job, 1'000'000, 4'000'000), 1); }),
              1);
    expectHeldToTheEnd(out, 3.0, 30, 60);
}

TEST(VfrHold, JoinedRangesShowTheLastPictureUntilEachRangesEnd) {
    TempDir dir;
    const std::string out = dir.file("joined.mp4");
    ASSERT_EQ(runJoin({{holdSource(), 1'000'000, 4'000'000}, {holdSource(), 4'500'000, 5'500'000}}, out), 1);
    EXPECT_TRUE(decodesCleanly(out));
    // The first range's last picture lasts to 3.0 s of the output, where the second begins.
    const std::vector<double> times = videoFrameTimes(out);
    ASSERT_GE(times.size(), 31u);
    EXPECT_NEAR(times[30], 3.0, 0.05) << "the second range starts where the first one's hold ends";
    EXPECT_NEAR(ffprobe(out).duration_s, 4.0, 0.05);
}

}  // namespace
}  // namespace kestrel::test
