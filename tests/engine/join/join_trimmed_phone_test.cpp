// Joins of a phone clip trimmed by copying between key frames: its first packets need a key
// frame the trim left out, so a player shows it from its first key frame, at 0.70 s. A range
// from its start holds what a player shows of it from there, kept or coded again, and a run
// holds no more than its pictures in flight.
#include <gtest/gtest.h>

#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#include "tests/engine/join/join_test_media.h"
#include "tests/support/media_matrix.h"
#include "tests/support/media_oracle.h"
#include "tests/support/memory_bound.h"

namespace kestrel::test {
namespace {

constexpr const char* kRow = "phone_trimmed_mid_group";
// A run of 320x240 pictures that holds more than its pictures in flight outgrows this within
// a second; a bounded one stays far under it, sanitizers and encoder included.
constexpr long kMemoryBudgetMb = 512;

struct TrimmedJoin {
    const char* name;
    const char* video_codec;  // null: the clips' own codecs, kept where they can be
    // Ranges of the row's file, in µs.
    std::vector<std::pair<int64_t, int64_t>> ranges;
    // The row's shown pictures (as its reference numbers them) the output must show, in order.
    std::vector<int> pictures;
};

std::vector<int> picturesFrom(std::vector<std::pair<int, int>> runs) {
    std::vector<int> all;
    for (const auto& [first, end] : runs)
        for (int k = first; k < end; ++k) all.push_back(k);
    return all;
}

// Shown pictures start at 0.700 s, 1001/30000 s apart: 0-1 s holds the first 9 of them, 0-2 s
// the first 39, 3-4 s pictures 69 to 98, and 2 s to the end the last 141.
const TrimmedJoin kJoins[] = {
    {"MergedCodedAgain", "libx264", {{0, 2'000'000}, {3'000'000, 4'000'000}}, picturesFrom({{0, 39}, {69, 99}})},
    {"MergedKeptOriginal", nullptr, {{0, 2'000'000}, {3'000'000, 4'000'000}}, picturesFrom({{0, 39}, {69, 99}})},
    // What a removed part between 1 s and 2 s leaves.
    {"PartRemovedKeptOriginal", nullptr, {{0, 1'000'000}, {2'000'000, 0}}, picturesFrom({{0, 9}, {39, 180}})},
};

void PrintTo(const TrimmedJoin& j, std::ostream* os) { *os << j.name; }

class JoinTrimmedPhoneClip : public ::testing::TestWithParam<TrimmedJoin> {};

TEST_P(JoinTrimmedPhoneClip, RangeFromTheStartHoldsWhatAPlayerShowsWithinBoundedMemory) {
    const TrimmedJoin& j = GetParam();
    TempDir dir;
    const std::string clip = matrixFileIn(dir, kRow);
    const std::string out = dir.file("joined.mp4");
    std::vector<ClipRequest> clips;
    for (const auto& [start_us, end_us] : j.ranges) clips.push_back({clip, start_us, end_us});
    const BoundedRun run = runWithMemoryBound(kMemoryBudgetMb, [&] { return runJoin(clips, out, j.video_codec); });
    ASSERT_TRUE(run.finished) << run.failure << " (" << run.peak_growth_mb << " MB over its start)";
    ASSERT_GE(run.result, 1);

    EXPECT_TRUE(decodesCleanly(out));
    EXPECT_TRUE(declaredLengthIsDecoded(out));
    const FrameMapping mapped = mapFrames(out, matrixReference(kRow));
    EXPECT_TRUE(showsSourceSequence(mapped, j.pictures)) << mapped.describe();
    const double length_s = double(j.pictures.size()) * 1001 / 30000;
    const SoundLevels sound = soundLevels(out);
    EXPECT_NEAR(sound.durationS(), length_s, 0.05) << sound.describe();
    EXPECT_TRUE(soundThroughout(sound, 0.1, length_s - 0.1)) << sound.describe();
}

// The same trim cut short before the key frame: not one of its pictures can be decoded. The join
// says so, within bounded memory, and leaves no file.
TEST(JoinUndecodableClip, FailsAsDamagedWithinBoundedMemoryAndLeavesNoFile) {
    TempDir dir;
    const std::string clip = dir.file("no_key_frame.mp4");
    ASSERT_EQ(runCommand("ffmpeg -hide_banner -v error -nostdin -y -i '" + matrixFile(kRow) +
                         "' -t 0.6 -map 0 -c copy -copyinkf '" + clip + "'"),
              0);
    const std::string other = matrixFileIn(dir, kRow);
    for (const char* codec : {"libx264", static_cast<const char*>(nullptr)}) {
        SCOPED_TRACE(codec ? codec : "the clips' own codecs");
        const std::string out = dir.file(codec ? "coded_again.mp4" : "kept.mp4");
        const BoundedRun run = runWithMemoryBound(kMemoryBudgetMb, [&] {
            return runJoin({{clip, 0, 0}, {other, 3'000'000, 4'000'000}}, out, codec);
        });
        ASSERT_TRUE(run.finished) << run.failure << " (" << run.peak_growth_mb << " MB over its start)";
        EXPECT_EQ(run.result, -9);  // DecodeFailed: the source is damaged
        EXPECT_FALSE(std::filesystem::exists(out));
    }
}

// The trimmed clip's range from its start (39 pictures at 29.97 a second, 1.301 s), then another
// clip, coded again at 25 pictures a second, where the range is no whole number of pictures: the
// sound runs on across the seam as it does when kept, with no silent 10 ms window inside the
// continuous tone of either side, and the pictures follow within half a picture of it.
TEST(JoinTrimmedPhoneClipSeam, SoundRunsOnAcrossTheSeamWhenCodedAgainAtAnotherRate) {
    TempDir dir;
    const std::string clip = matrixFileIn(dir, kRow);
    const std::string other = matrixFileIn(dir, "phone_trimmed");
    const std::string out = dir.file("joined.mp4");
    void* job = prepareJoin({{clip, 0, 2'000'000}, {other, 0, 1'000'000}}, out, "libx264", "aac");
    EXPECT_GE(apiMediaJoinSetVideoFps(job, 25), 1);
    ASSERT_EQ(apiMediaJoinStart(job), 1);
    apiMediaJoinClose(job);
    EXPECT_TRUE(decodesCleanly(out));
    EXPECT_TRUE(declaredLengthIsDecoded(out));
    const double seam_s = 39 * 1001 / 30000.0, length_s = seam_s + 1.0;
    const SoundLevels fine = soundLevels(out, 0, 0.01);
    EXPECT_NEAR(fine.durationS(), length_s, 0.05) << fine.describe();
    EXPECT_TRUE(soundThroughout(fine, seam_s - 0.3, seam_s + 0.3)) << fine.describe();
    // 33 pictures of the first clip (1.32 s, the picture nearest to the seam) and 25 of the other.
    const ProbedMedia probed = ffprobe(out, true);
    ASSERT_NE(probed.firstOf("video"), nullptr);
    EXPECT_EQ(probed.firstOf("video")->frames, 58);
}

INSTANTIATE_TEST_SUITE_P(Joins, JoinTrimmedPhoneClip, ::testing::ValuesIn(kJoins),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace kestrel::test
