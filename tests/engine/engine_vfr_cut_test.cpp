// Cuts of a source whose pictures are held for different lengths (variable frame rate): the
// frames of the range are the source's, each once, and the picture lasts as long as the sound,
// also when the cut ends while a picture is held, whether the picture is copied, partly coded
// again or coded again whole (in its own codec or another): a player shows the last picture to
// the range's end.
#include <gtest/gtest.h>

#include <cctype>
#include <cmath>
#include <functional>
#include <iterator>
#include <string>

#include "engine/mediacore/media_core.h"
#include "tests/engine/engine_test_helpers.h"
#include "tests/support/ffprobe.h"
#include "tests/support/media_fixtures.h"
#include "tests/support/media_oracle.h"
#include "tests/support/temp_dir.h"

namespace kt = kestrel::test;

namespace {

// Where a stream of the file ends, by ffprobe: its start plus its duration, in seconds.
double streamEndS(const std::string& path, const char* type) {
    std::string out;
    kt::runCommand(std::string("ffprobe -v error -select_streams ") + type +
                       ":0 -show_entries stream=start_time,duration -of csv=p=0 '" + path + "'",
                   &out);
    double start = 0, duration = 0;
    if (std::sscanf(out.c_str(), "%lf,%lf", &start, &duration) != 2) return -1;
    return start + duration;
}

// How many pictures a player shows at a constant 25 a second: ffmpeg repeats each picture for
// as long as the file says it lasts, the last one included.
int picturesShownAt25(const std::string& path) {
    std::string out;
    kt::runCommand("ffmpeg -v error -i '" + path + "' -map 0:v -fps_mode cfr -r 25 -f framemd5 -", &out);
    int frames = 0;
    size_t at = 0;
    while (at < out.size()) {
        const size_t eol = out.find('\n', at);
        const std::string line = out.substr(at, eol == std::string::npos ? std::string::npos : eol - at);
        if (!line.empty() && line[0] != '#') ++frames;
        if (eol == std::string::npos) break;
        at = eol + 1;
    }
    return frames;
}

struct VfrCut {
    const char* name;
    bool long_hold;  // cut from the source held 2.5 s rather than the one held 320 ms
    double start_s, end_s;
    std::function<void(void*)> configure;  // beyond the cut time
};

// 25 pictures a second of which the first 18 are kept: the 18th is held 320 ms. Key frames
// every 50 pictures (about 2.8 s).
std::string vfrHeldSource(const kt::TempDir& dir) {
    kt::FixtureSpec spec;
    spec.duration_s = 6;
    spec.gop = 50;
    spec.extra_args = {"-vf", "select='lt(mod(n\\,25)\\,18)'", "-fps_mode", "vfr"};
    const std::string source = dir.file("vfr.mp4");
    kt::makeMedia(source, spec);
    return source;
}

// 25 pictures a second with one held from 1.48 s to 4 s, as a recorder writes a still scene.
std::string vfrLongHoldSource(const kt::TempDir& dir) {
    kt::FixtureSpec spec;
    spec.duration_s = 5;
    spec.extra_args = {"-vf", "select='lt(n\\,38)+gte(n\\,100)'", "-fps_mode", "vfr"};
    const std::string source = dir.file("long_hold.mp4");
    kt::makeMedia(source, spec);
    return source;
}

void codedAgainWhole(void* job) { apiMediaConvertSetForceEncode(job, 1); }

const VfrCut kVfrCuts[] = {
    // Ends while the picture shown from 2.68 s is held (until 3.0 s).
    {"copied", false, 0.0, 2.9, nullptr},
    {"partly coded again", false, 0.5, 2.9, nullptr},
    {"coded again whole", false, 0.5, 2.9, codedAgainWhole},
    {"coded again, ending right after a held picture starts", false, 0.3, 4.75, codedAgainWhole},
    // Ends 2 s into a hold of 2.5 s.
    {"long hold copied", true, 0.0, 3.5, nullptr},
    {"long hold partly coded again", true, 1.0, 3.5, nullptr},
    {"long hold coded again whole", true, 1.0, 3.5, codedAgainWhole},
    {"long hold coded again as HEVC", true, 1.0, 3.5, [](void* job) { apiMediaConvertSetVcodec(job, "libx265"); }},
};

// One case a cut, each short: the two sources are made once a run (the fixture cache).
class EngineVfrCut : public ::testing::TestWithParam<int> {};

}  // namespace

TEST_P(EngineVfrCut, PictureAndSoundEndTogetherAndEveryFrameIsTheSources) {
    const VfrCut& cut = kVfrCuts[GetParam()];
    SCOPED_TRACE(cut.name);
    kt::TempDir dir;
    const std::string from = cut.long_hold ? vfrLongHoldSource(dir) : vfrHeldSource(dir);
    const std::vector<double> source_times = kt::videoFrameTimes(from);
    ASSERT_EQ(source_times.size(), cut.long_hold ? 38u + 25u : 6u * 18u);
    const std::string out = dir.file("cut.mp4");
    ASSERT_GE(kt::runConvert(from, out,
                             [&](void* job) {
                                 apiMediaConvertSetCutTime(job, std::llround(cut.start_s * 1e6), std::llround(cut.end_s * 1e6));
                                 if (cut.configure) cut.configure(job);
                             }),
              1);
    EXPECT_TRUE(kt::decodesCleanly(out));
    const auto [first, end] = kt::framesInRange(source_times, cut.start_s, cut.end_s);
    EXPECT_TRUE(kt::showsSourceFrames(kt::mapFrames(out, from), first, end));
    // The picture lasts to the end of the range, as the sound does (within a frame): the
    // range as it lies on the pictures (halfway between two, on the later one).
    const double length_s = kt::placedEdgeS(source_times, cut.end_s, 0.04) - kt::placedEdgeS(source_times, cut.start_s, 0.04);
    const double picture_end_s = streamEndS(out, "v"), sound_end_s = streamEndS(out, "a");
    EXPECT_NEAR(picture_end_s, length_s, 0.04);
    EXPECT_NEAR(sound_end_s, picture_end_s, 0.04);
    EXPECT_TRUE(kt::soundThroughout(kt::soundLevels(out), 0.0, length_s - 0.05));
    // A player shows the last picture until the end too, and the file declares what it holds.
    EXPECT_NEAR(picturesShownAt25(out), length_s * 25, 1.0);
    EXPECT_TRUE(kt::declaredLengthIsDecoded(out, 0.05));
}

INSTANTIATE_TEST_SUITE_P(Cuts, EngineVfrCut, ::testing::Range(0, int(std::size(kVfrCuts))),
                         [](const ::testing::TestParamInfo<int>& info) {
                             std::string name = kVfrCuts[info.param].name;
                             for (char& c : name)
                                 if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
                             return name;
                         });
