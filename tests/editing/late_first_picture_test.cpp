// Sources whose first picture is not at the start of the file's time line (an FLV's sound
// starts before its picture, a program stream's picture after its sound): a range from 1 s
// holds the pictures a player shows over it, in the reverse encoder and the editing engine
// (GIFs, the editor) as in cuts, its edges placed on the file's own picture times (the FLV's
// pictures start 25 ms after its sound: the one on screen from 0.985 s to 1.025 s starts the
// range, the one from 2.985 s leaves a range that ends at 3 s).
#include "engine/editing/rdve.h"
#include "tests/support/media_fixtures.h"
#include "tests/support/media_matrix.h"
#include "tests/support/media_oracle.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

using namespace kestrel::test;

namespace {

constexpr int64_t kFromUs = 1'000'000;

class LateFirstPicture : public ::testing::TestWithParam<std::string> {
protected:
    // The source frames a range of the row holds, its edges placed on the row's picture times.
    static std::vector<int> framesBetween(const MatrixRow& row, double start_s, double end_s) {
        const std::string file = matrixFile(row.name);
        const auto [first, end] = picturesInRange(frameTimesOf(file), nominalIntervalOf(file), start_s, end_s);
        std::vector<int> all;
        for (int f = first; f < end; ++f) all.push_back(f);
        return all;
    }
    TempDir dir;
};

TEST_P(LateFirstPicture, ReverseFromOneSecondHoldsThePicturesFromIt) {
    const MatrixRow& row = matrixRow(GetParam());
    const std::string source = matrixFileIn(dir, row.name);
    // Written in the source's kind of container, as the reverse window does.
    const std::string out = dir.file(row.extension == "flv" ? "reversed.flv" : "reversed.mpg");
    void* reverse = rdVEMediaReverseCreate();
    rdVEMediaReverseSetInputFile(reverse, source.c_str());
    rdVEMediaReverseSetOutputPath(reverse, out.c_str());
    rdVEMediaReverseSetAudioMode(reverse, 1);  // the sound kept, as it plays
    // As the reverse window asks: a small picture store, two coding threads, the source's rate.
    rdVEMediaReverseSetMaxCacheSize(reverse, 10);
    rdVEMediaReverseSetEnocdeThreads(reverse, 2);
    rdVEMediaReverseSetVideoBitrate(reverse, 5000);
    rdVEMediaReverseSetCutTime(reverse, kFromUs, int64_t(row.duration_s * 1e6));
    ASSERT_EQ(rdVEMediaReverseEncode(reverse), 1);
    rdVEMediaReverseClose(reverse);
    EXPECT_TRUE(decodesCleanly(out));
    std::vector<int> wanted = framesBetween(row, kFromUs / 1e6, row.duration_s);
    std::reverse(wanted.begin(), wanted.end());
    EXPECT_TRUE(showsSourceSequence(mapFrames(out, matrixReference(row.name)), wanted));
}

TEST_P(LateFirstPicture, EditingCutFromOneSecondShowsThePicturesFromIt) {
    const MatrixRow& row = matrixRow(GetParam());
    const std::string source = matrixFileIn(dir, row.name);
    const std::string out = dir.file("cut.mp4");
    const int64_t length_us = int64_t((row.duration_s - 1) * 1e6);
    void* video = rdVEVirtualVideoCreate();
    rdVESetFrameSize(video, row.display_width, row.display_height);
    rdVESetFPS(video, float(row.fps));
    void* scene = rdVECreateScene(0, length_us);
    void* media = rdVESceneAddMedia(scene, source.c_str());
    rdVESetMediaCutTime(media, kFromUs, kFromUs + length_us);
    rdVEAddScene(video, scene);
    rdVESetOutPath(video, out.c_str());
    rdVEEditMediaInit(video);
    const int rc = rdVEEditMedia(video);
    rdVEVirtualVideoDestory(video);
    ASSERT_EQ(rc, 1);
    EXPECT_TRUE(showsSourceSequence(mapFrames(out, matrixReference(row.name)), framesBetween(row, kFromUs / 1e6, row.duration_s)));
}

INSTANTIATE_TEST_SUITE_P(Rows, LateFirstPicture, ::testing::Values("flv_h264_mp3", "mpeg2_program_stream"),
                         [](const auto& info) { return info.param; });

}  // namespace
