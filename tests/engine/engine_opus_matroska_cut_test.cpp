// Keep-original cuts of HEVC with Opus sound in Matroska, as screen recorders and downloads
// write it. Opus states an encoder delay (6.5 ms) that Matroska readers take off the sound's
// times, so the source's sound starts at -7 ms. The cut keeps the picture where it is against
// the sound (a 24 fps picture pushed 7 ms later lies half a frame from its tick, and ffmpeg's
// decode of it complains of non-monotonic time stamps), holds the range's frames, and decodes
// and remuxes without a word from ffmpeg.
#include <gtest/gtest.h>

#include <string>

#include "engine/mediacore/media_core.h"
#include "tests/engine/engine_test_helpers.h"
#include "tests/support/ffprobe.h"
#include "tests/support/media_fixtures.h"
#include "tests/support/media_oracle.h"
#include "tests/support/temp_dir.h"

namespace engine_opus_matroska_cut_test {
namespace {

namespace kt = kestrel::test;

// 3 s at 24 fps, a key frame a second, open groups with four B-frames; Opus sound.
const std::string& hevcOpusSource() {
    static kt::TempDir* folder = new kt::TempDir();  // lives for the whole program
    static const std::string path = [] {
        kt::FixtureSpec spec;
        spec.duration_s = 3.0;
        spec.width = 320;
        spec.height = 180;
        spec.frame_rate = "24";
        spec.video_codec = "libx265";
        spec.audio_codec = "libopus";
        spec.sample_rate = 48000;
        spec.extra_args = {"-preset", "ultrafast", "-x265-params",
                           "log-level=none:keyint=24:min-keyint=24:open-gop=1:bframes=4:b-pyramid=1:scenecut=0"};
        const std::string p = folder->file("hevc_opus.mkv");
        kt::makeMedia(p, spec);
        return p;
    }();
    return path;
}

double startS(const kt::ProbedMedia& probed, const char* type) {
    const kt::ProbedStream* stream = probed.firstOf(type);
    return stream ? stream->start_s : 0;
}

struct CutCase {
    const char* name;
    double start_s, end_s;
};

void PrintTo(const CutCase& c, std::ostream* os) { *os << c.name; }

class OpusMatroskaCut : public ::testing::TestWithParam<CutCase> {};

TEST_P(OpusMatroskaCut, KeepsThePictureAgainstTheSoundAndDecodesSilently) {
    const CutCase& c = GetParam();
    const std::string& source = hevcOpusSource();
    kt::TempDir dir;
    const std::string out = dir.file("cut.mkv");
    ASSERT_EQ(kt::runConvert(source, out,
                             [&](void* job) {
                                 ASSERT_GE(apiMediaConvertSetCutTime(job, int64_t(c.start_s * 1e6), int64_t(c.end_s * 1e6)), 1);
                             }),
              1);
    EXPECT_TRUE(kt::decodesCleanly(out));
    const auto [first, end] = kt::framesInRange(kt::videoFrameTimes(source), c.start_s, c.end_s);
    EXPECT_TRUE(kt::showsSourceFrames(kt::mapFrames(out, source), first, end));

    std::string printed;
    EXPECT_EQ(kt::runCommand("ffmpeg -hide_banner -nostdin -v error -i '" + out + "' -map 0 -c copy -f matroska -y '" +
                                 dir.file("remuxed.mkv") + "' 2>&1",
                             &printed),
              0);
    EXPECT_EQ(printed, "") << "ffmpeg remuxing the cut";

    if (c.start_s == 0) {
        // From the start: the picture begins as long after the sound as in the source.
        const kt::ProbedMedia in = kt::ffprobe(source), cut = kt::ffprobe(out);
        EXPECT_NEAR(startS(cut, "video") - startS(cut, "audio"), startS(in, "video") - startS(in, "audio"), 0.0015);
    }
}

INSTANTIATE_TEST_SUITE_P(Ranges, OpusMatroskaCut,
                         ::testing::Values(CutCase{"FromTheStart", 0.0, 1.3}, CutCase{"InsideAGroup", 1.1, 2.3}),
                         [](const ::testing::TestParamInfo<CutCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace engine_opus_matroska_cut_test
