// Keep-original ranges of a camcorder's MPEG-2 program stream merged into one file (the easy
// cutter's "merge all into one", the batch cutter's remove mode), one of them lying inside a
// single group of pictures: the merged file keeps what the source is, as a single cut of such a
// range does: MPEG-2 at the source's quality, its interlacing and field order, its pixel shape
// and its sound codec, and every picture is the source's own, none lost or doubled.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "session/export/cut/cut_jobs.h"
#include "tests/support/ffprobe.h"
#include "tests/support/media_fixtures.h"
#include "tests/support/media_matrix.h"
#include "tests/support/media_oracle.h"
#include "tests/support/temp_dir.h"
#include "tests/tools_cutter/cut_test_helpers.h"

namespace cut_mpeg2_merge_test {

using namespace kestrel::session;
using namespace kestrel::test;

namespace {

struct Source {
    const char* name;
    // Makes the source in dir; returns its path.
    std::function<std::string(const TempDir&)> make;
};

// 6 s of 720x576 MPEG-2 at 25 a second, groups of 12 with B-frames, interlaced top field first,
// pixels of 16:15, MP2 sound sweeping up (so a piece of it is found in the source).
std::string mp2ProgramStream(const TempDir& dir) {
    const std::string path = dir.file("camcorder.mpg");
    std::string printed;
    const int rc = runCommand(
        "ffmpeg -hide_banner -v error -nostdin -y -f lavfi -i testsrc2=size=720x576:rate=25:duration=6 -f lavfi -i "
        "\"aevalsrc='0.5*sin(2*PI*(100*t+(3900/12)*t*t))':s=48000:d=6\" -c:v mpeg2video -b:v 5M -bf 2 -g 12 "
        "-flags +ildct+ilme -top 1 -vf setsar=16/15 -c:a mp2 -b:a 192k -ac 2 -f vob '" + path + "'",
        &printed);
    if (rc != 0) throw std::runtime_error("ffmpeg could not make " + path + ": " + printed);
    return path;
}

class MergedMpeg2 : public ::testing::TestWithParam<Source> {};

TEST_P(MergedMpeg2, KeepsTheSourcesCodingAndPictures) {
    TempDir dir;
    const std::string source = GetParam().make(dir);
    // 0.30-0.38 s holds frames 8 and 9 of the first group (frames 0-11); 1.00-1.80 s frames
    // 25-44, across the groups that start at frames 36.
    const std::string out = cutter::cutToOneFile(source, {{300'000, 380'000}, {1'000'000, 1'800'000}},
                                                 {QString::fromStdString(dir.file("out")), "merged", "mpg"});
    ASSERT_FALSE(out.empty());

    EXPECT_TRUE(decodesCleanly(out));
    EXPECT_TRUE(declaredLengthIsDecoded(out));
    for (const char* field : {"codec_name", "width", "height", "sample_aspect_ratio", "field_order"})
        EXPECT_EQ(cutter::streamField(out, "v", field), cutter::streamField(source, "v", field)) << field;
    EXPECT_EQ(cutter::streamField(out, "a", "codec_name"), cutter::streamField(source, "a", "codec_name"));
    EXPECT_EQ(cutter::streamField(out, "a", "sample_rate"), cutter::streamField(source, "a", "sample_rate"));
    std::vector<int> wanted{8, 9};
    for (int f = 25; f < 45; ++f) wanted.push_back(f);
    EXPECT_TRUE(showsSourceSequence(mapFrames(out, source), wanted));
    // At the source's rate, coded again or copied, the pictures are the source's own.
    CompareOptions quality;
    quality.min_psnr_db = 40;
    EXPECT_TRUE(framesMatch(framesOf(out, 0, 2), framesOf(source, 8, 10), quality));
    EXPECT_TRUE(framesMatch(framesOf(out, 2, 22), framesOf(source, 25, 45), quality));
    // The sound goes with the pictures: 0.2 s after the longer range's first picture (source
    // frame 25, at 1 s) the sound is the source's from 1.2 s on (times as a player reads them,
    // from the file's start).
    std::string printed;
    runCommand("ffprobe -v error -select_streams v:0 -show_entries frame=best_effort_timestamp_time -of csv=p=0 '" + out +
                   "' | grep -v '^$' | sed -n 3p | tr -d ,",
               &printed);
    const double second_s = std::stod(printed.empty() ? std::string("-1") : printed);
    runCommand("ffprobe -v error -show_entries format=start_time -of csv=p=0 '" + out + "'", &printed);
    const double first_s = std::stod(printed.empty() ? std::string("0") : printed);
    ASSERT_GE(second_s, 0.0) << printed;
    const std::string part = dir.file("part.wav");
    ASSERT_EQ(runCommand("ffmpeg -v error -nostdin -y -ss " + std::to_string(second_s - first_s + 0.2) + " -t 0.5 -i '" + out +
                         "' -vn '" + part + "'"),
              0);
    const SoundPieces located = locateSoundPieces({part}, source, 30);
    ASSERT_EQ(located.pieces.size(), 1u) << located.describe();
    EXPECT_GT(located.pieces[0].correlation, 0.8) << located.describe();
    // Within a sound frame (AC-3: 32 ms) of where the picture is.
    EXPECT_NEAR(located.pieces[0].start_ms, 1200, 32) << located.describe();
}

INSTANTIATE_TEST_SUITE_P(
    Sources, MergedMpeg2,
    ::testing::Values(Source{"MatrixProgramStream", [](const TempDir& dir) { return matrixFileIn(dir, "mpeg2_program_stream"); }},
                      Source{"Mp2ProgramStream", mp2ProgramStream}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace

}  // namespace cut_mpeg2_merge_test
