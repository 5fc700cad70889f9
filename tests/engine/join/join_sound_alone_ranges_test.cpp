// Ranges of a file of sound alone joined without coding again where the codec allows it: the
// output holds every kept range, to its ends, and nothing of what lies between them, whether the
// ranges start at the file's start or run to its end. Judged in 5 ms windows at the junctions.
#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>
#include <string>
#include <vector>

#include "tests/engine/join/join_test_media.h"
#include "tests/support/media_matrix.h"
#include "tests/support/media_oracle.h"
#include "tests/support/temp_dir.h"

namespace kestrel::test {
namespace {

struct KeptRange {
    double start_s, end_s;  // an end past the file's length runs to its end
};

struct SoundAloneJoin {
    const char* name;
    const char* row;           // a sound row of the media matrix (a 6 s sweep)
    std::vector<KeptRange> kept;
    double length_tolerance_s;  // lossless to the sample; MP3 within its decoder's edge
    double declared_tolerance_s;
};

void PrintTo(const SoundAloneJoin& c, std::ostream* os) { *os << c.name; }

class SoundAloneRanges : public ::testing::TestWithParam<SoundAloneJoin> {};

TEST_P(SoundAloneRanges, HoldEveryKeptRangeAndNoHoleAtAJunction) {
    const SoundAloneJoin& c = GetParam();
    const MatrixRow& row = matrixRow(c.row);
    TempDir dir;
    const std::string source = matrixFileIn(dir, c.row);
    const std::string out = dir.file("joined." + row.extension);
    std::vector<ClipRequest> clips;
    double length_s = 0;
    std::vector<double> junctions_s;
    for (const KeptRange& range : c.kept) {
        const double end_s = std::min(range.end_s, row.duration_s);
        clips.push_back({source, int64_t(range.start_s * 1e6), int64_t(end_s * 1e6)});
        length_s += end_s - range.start_s;
        junctions_s.push_back(length_s);
    }
    junctions_s.pop_back();
    ASSERT_EQ(runJoin(clips, out), 1);
    EXPECT_TRUE(decodesCleanly(out));
    EXPECT_TRUE(declaredLengthIsDecoded(out, c.declared_tolerance_s));
    const SoundLevels levels = soundLevels(out);
    EXPECT_NEAR(levels.durationS(), length_s, c.length_tolerance_s) << levels.describe();
    EXPECT_TRUE(soundThroughout(levels, 0.05, length_s - 0.05)) << levels.describe();
    // A hole of a few milliseconds at a junction hides in a 100 ms window.
    const SoundLevels fine = soundLevels(out, 0, 0.005);
    EXPECT_NEAR(fine.durationS(), length_s, c.length_tolerance_s) << fine.describe();
    for (const double at_s : junctions_s) EXPECT_TRUE(soundThroughout(fine, at_s - 0.1, at_s + 0.1)) << at_s;
}

// From the start to a point, and from a later point to the end: a range removed.
const std::vector<KeptRange> kRemoved = {{0, 0.6}, {1.4, 60}};
// Three ranges inside the file: a merged cut.
const std::vector<KeptRange> kMerged = {{0.3, 1.1}, {2.0, 3.2}, {4.1, 5.5}};

INSTANTIATE_TEST_SUITE_P(Rows, SoundAloneRanges,
                         ::testing::Values(SoundAloneJoin{"flac_removed", "sweep_flac", kRemoved, 0.002, 0.002},
                                           SoundAloneJoin{"flac_merged", "sweep_flac", kMerged, 0.002, 0.002},
                                           SoundAloneJoin{"wav_removed", "sweep_wav", kRemoved, 0.002, 0.002},
                                           SoundAloneJoin{"wav_merged", "sweep_wav", kMerged, 0.002, 0.002},
                                           SoundAloneJoin{"mp3_removed", "sweep_mp3", kRemoved, 0.006, 0.06},
                                           SoundAloneJoin{"mp3_merged", "sweep_mp3", kMerged, 0.006, 0.06}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace kestrel::test
