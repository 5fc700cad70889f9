// Ranges of a sound alone meet at the sample: pieces split at one point follow each other in the
// source with no gap and no overlap, and ranges joined hold their own lengths, whatever the
// codec's blocks of samples (a FLAC frame is 93 ms, an MP3 frame 26 ms).
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "engine/mediacore/media_core.h"
#include "tests/engine/engine_test_helpers.h"
#include "tests/engine/join/join_test_media.h"
#include "tests/support/media_matrix.h"
#include "tests/support/media_oracle.h"
#include "tests/support/temp_dir.h"

namespace kestrel::test {
namespace {

struct SoundRow {
    const char* row;          // a sound row of the media matrix (a 6 s sweep)
    double tolerance_ms;      // how closely pieces meet: lossless to the sample, MP3 within its decoder's edge
    double declared_s;        // declared against decoded: an MP3's length counts its coder's delay frames
};

class SoundRanges : public ::testing::TestWithParam<SoundRow> {
protected:
    std::string cut(const std::string& source, const std::string& name, int64_t start_us, int64_t end_us) {
        const std::string out = dir.file(name + "." + matrixRow(GetParam().row).extension);
        EXPECT_EQ(runConvert(source, out, [&](void* job) { ASSERT_GE(apiMediaConvertSetCutTime(job, start_us, end_us), 1); }), 1);
        return out;
    }

    TempDir dir;
};

// Split at a point inside a codec block: the two pieces meet there, and each says the length it holds.
TEST_P(SoundRanges, SplitPiecesMeetAtTheSample) {
    const SoundRow& p = GetParam();
    const std::string source = matrixFileIn(dir, p.row);
    const std::string reference = matrixReference(p.row);
    const std::vector<std::string> pieces = {cut(source, "first", 0, 2'950'000), cut(source, "second", 2'950'000, 60'000'000)};
    for (const std::string& piece : pieces) {
        EXPECT_TRUE(decodesCleanly(piece)) << piece;
        EXPECT_TRUE(declaredLengthIsDecoded(piece, p.declared_s)) << piece;
    }
    const SoundPieces located = locateSoundPieces(pieces, reference, p.tolerance_ms);
    EXPECT_TRUE(piecesFollowEachOther(located));
    ASSERT_EQ(located.pieces.size(), 2u) << located.describe();
    EXPECT_NEAR(located.pieces[0].start_ms, 0, p.tolerance_ms) << located.describe();
    EXPECT_NEAR(located.pieces[0].end_ms, 2950, p.tolerance_ms) << located.describe();
    EXPECT_NEAR(located.pieces[1].end_ms, located.source_ms, p.tolerance_ms) << located.describe();
}

// Two ranges joined (a merged cut, a removed middle): the output holds both ranges' lengths and
// says so, and each range lies where it was taken from.
TEST_P(SoundRanges, JoinedRangesHoldTheirLengths) {
    const SoundRow& p = GetParam();
    const std::string source = matrixFileIn(dir, p.row);
    const std::string out = dir.file("joined." + matrixRow(p.row).extension);
    ASSERT_EQ(runJoin({{source, 400'000, 1'200'000}, {source, 1'400'000, 5'800'000}}, out), 1);
    EXPECT_TRUE(decodesCleanly(out));
    EXPECT_TRUE(declaredLengthIsDecoded(out, p.declared_s));
    const SoundLevels levels = soundLevels(out);
    EXPECT_NEAR(levels.durationS(), 5.2, p.tolerance_ms / 1000) << levels.describe();
    EXPECT_TRUE(soundThroughout(levels, 0.02, levels.durationS() - 0.02)) << levels.describe();
    // The junction in 10 ms windows: an MP3 decoded from the second range's start on would give
    // silence for its first frames (their bits lie partly in the frames before), a hole that
    // hides inside a 100 ms window.
    const SoundLevels junction = soundLevels(out, 0, 0.01);
    EXPECT_TRUE(soundThroughout(junction, 0.6, 1.0)) << junction.describe();
    // Each range's sound, cut from the joined output where it should lie, is found in the source there.
    const std::string first = cut(out, "joined-first", 0, 800'000), second = cut(out, "joined-second", 800'000, 5'200'000);
    const SoundPieces located = locateSoundPieces({first, second}, matrixReference(p.row), p.tolerance_ms);
    ASSERT_EQ(located.pieces.size(), 2u) << located.describe();
    EXPECT_NEAR(located.pieces[0].start_ms, 400, p.tolerance_ms) << located.describe();
    EXPECT_NEAR(located.pieces[0].end_ms, 1200, p.tolerance_ms) << located.describe();
    EXPECT_NEAR(located.pieces[1].start_ms, 1400, p.tolerance_ms) << located.describe();
    EXPECT_NEAR(located.pieces[1].end_ms, 5800, p.tolerance_ms) << located.describe();
}

INSTANTIATE_TEST_SUITE_P(Rows, SoundRanges,
                         ::testing::Values(SoundRow{"sweep_flac", 1, 0.002}, SoundRow{"sweep_mp3", 5, 0.06},
                                           SoundRow{"sweep_wav", 1, 0.002}),
                         [](const auto& info) { return std::string(info.param.row); });

}  // namespace
}  // namespace kestrel::test
