// A DVD title's program stream, whose AC-3 sound starts a few milliseconds before its first
// picture (the coder's priming), rendered as face beauty and the 3D converter render their one
// clip: its cut range the whole file, one scene as long. Each source picture once from the
// output's start, and the sound in step with the pictures.
#include "engine/editing/rdve.h"
#include "tests/support/ffprobe.h"
#include "tests/support/media_matrix.h"
#include "tests/support/media_oracle.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <ostream>

namespace dvd_title_timing_test {
namespace {

namespace kt = kestrel::test;

struct TimingCase {
    const char* name;
    const char* packing;  // a 3D packing; empty: face beauty's smoothing
    const char* view;     // the part of the output showing the source (ffmpeg filter); empty: all of it
};

void PrintTo(const TimingCase& c, std::ostream* os) { *os << c.name; }

// Where a file's sound starts, from the start of its time line.
double soundStartOf(const std::string& path) {
    const kt::ProbedMedia probed = kt::ffprobe(path);
    const kt::ProbedStream* sound = probed.firstOf("audio");
    const kt::ProbedStream* picture = probed.firstOf("video");
    if (!sound || !picture) return 0;
    return sound->start_s - std::min(sound->start_s, picture->start_s);
}

// The one clip's render, set up as the single-clip tools set it up.
int32_t renderWhole(const std::string& input, const std::string& output, const kt::MatrixRow& row, double length_s,
                    const std::string& config) {
    const int64_t length_us = int64_t(length_s * 1e6);
    void* video = rdVEVirtualVideoCreate();
    EXPECT_EQ(rdVESetFrameSize(video, row.display_width, row.display_height), 1);
    void* scene = rdVECreateScene(0, length_us);
    void* media = rdVESceneAddMedia(scene, input.c_str());
    EXPECT_NE(media, nullptr);
    EXPECT_EQ(rdVESetMediaTimeLine(media, 0, length_us), 1);
    EXPECT_EQ(rdVESetMediaCutTime(media, 0, length_us), 1);
    EXPECT_EQ(rdVESetMediaDisplayMode(media, config.empty() ? 0 : 3), 1);
    if (config.empty()) { EXPECT_EQ(rdVESetMediaBeautyBlurIntensity(media, 60), 1); }
    EXPECT_EQ(rdVEAddScene(video, scene), 1);
    EXPECT_EQ(rdVESetOutPath(video, output.c_str()), 1);
    EXPECT_EQ(rdVESetVideoCodec(video, "mp4"), 1);
    EXPECT_EQ(rdVESetFPS(video, float(row.fps)), 1);
    EXPECT_EQ(rdVESetAudioChannels(video, 2), 1);
    EXPECT_EQ(rdVESetAudioSamples(video, 44100), 1);
    if (!config.empty()) { EXPECT_NE(rdVEAddFilter(video, config.c_str(), 0, length_us), nullptr); }
    EXPECT_EQ(rdVEEditMediaInit(video), 1);
    const int32_t rc = rdVEEditMedia(video);
    rdVEVirtualVideoDestory(video);
    return rc;
}

class DvdTitleTiming : public ::testing::TestWithParam<TimingCase> {};

TEST_P(DvdTitleTiming, EveryPictureOnceInStepWithItsSound) {
    const TimingCase& c = GetParam();
    kt::TempDir dir;
    const std::string source = kt::matrixFileIn(dir, "dvd_vob");
    const kt::MatrixRow& row = kt::matrixRow("dvd_vob");
    std::string config;
    if (*c.packing) {
        config = dir.file("stereo.json");
        std::ofstream(config) << "{\"kind\": \"stereo3d\", \"second_view\": \"shift\", \"shift\": 0.03, \"packing\": \""
                              << c.packing << "\"}";
    }
    const std::string out = dir.file("out.mp4");
    ASSERT_EQ(renderWhole(source, out, row, kt::ffprobe(source).duration_s, config), 1);
    EXPECT_TRUE(kt::decodesCleanly(out));

    // Each source picture once, in order, the first at the output's start.
    kt::FrameSource shown(out);
    shown.filter = c.view;
    const kt::FrameMapping mapped = kt::mapFrames(shown, source);
    EXPECT_TRUE(kt::showsSourceFrames(mapped, 0, row.frames)) << mapped.describe();

    // The output's sound found in the source's: the source time of the sound against that of
    // every picture, within half a picture.
    const kt::SoundPieces located = kt::locateSoundPieces({out}, source);
    ASSERT_TRUE(located.ok()) << located.describe();
    const std::vector<double> source_times = kt::frameTimesOf(source);
    const std::vector<double> out_times = kt::frameTimesOf(out);
    ASSERT_EQ(out_times.size(), mapped.frames.size());
    // Source time less output time, of the sound and of each picture.
    const double sound_ahead_s = soundStartOf(source) + located.pieces[0].start_ms / 1000 - soundStartOf(out);
    int off = 0;
    for (size_t k = 0; k < out_times.size(); ++k) {
        const int shows = mapped.frames[k].source_frame;
        if (shows < 0) continue;  // named by the mapping above
        const double picture_ahead_s = source_times[size_t(shows)] - out_times[k];
        if (std::abs(picture_ahead_s - sound_ahead_s) > 0.5 / row.fps && off++ < 3)
            ADD_FAILURE() << "output picture " << k << " at " << out_times[k] << " s is the source's at "
                          << source_times[size_t(shows)] << " s; the sound then is the source's at "
                          << out_times[k] + sound_ahead_s << " s";
    }
    EXPECT_EQ(off, 0);
}

INSTANTIATE_TEST_SUITE_P(Tools, DvdTitleTiming,
                         ::testing::Values(TimingCase{"FaceBeauty", "", ""},
                                           TimingCase{"SideBySide3D", "LeftRight", "crop=iw/2:ih:0:0"}),
                         [](const ::testing::TestParamInfo<TimingCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace dvd_title_timing_test
