// Keep-original cuts of a phone clip that a copying tool trimmed: its edit list starts showing
// after its first key frame, so the first picture shown is not a key frame and the packets
// before it are there only to decode it. A cut from the start, the whole file, a merge whose
// first range starts there, and a cut of such a cut (the program's own whole-file copies keep
// the same edit) each hold exactly the pictures a player shows of their ranges, decodable
// from the first, with the sound beside them.
#include <gtest/gtest.h>

#include <QList>
#include <ostream>
#include <string>
#include <vector>

#include "session/export/cut/cut_jobs.h"
#include "tests/support/media_matrix.h"
#include "tests/support/media_oracle.h"
#include "tests/support/temp_dir.h"
#include "tests/tools_cutter/cut_test_helpers.h"

namespace kt = kestrel::test;
using kestrel::session::CutOutput;
using kestrel::session::CutRange;

namespace cut_trimmed_phone_clip_test {

constexpr const char* kRow = "phone_trimmed";
// The same phone clip trimmed between key frames: its first 21 pictures cannot be decoded, and a
// player shows it from its first key frame, at 0.70 s.
constexpr const char* kMidGroupRow = "phone_trimmed_mid_group";

// A range of the row's shown pictures, [first, end).
struct Pictures {
    int first = 0, end = 0;
};

struct PhoneCut {
    const char* name;
    // Each generation cuts these ranges of the file the one before wrote (the first: of the clip).
    std::vector<QList<CutRange>> generations;
    // The pictures of the clip, as a player shows it, the last file must show in order.
    std::vector<Pictures> shown;
    const char* row = kRow;
};

constexpr CutRange kWhole{0, 0};

// Pictures start every 1001/30 ms: 2.5 s holds 75 of them, 1.5 s 45, the clip 141.
const PhoneCut kCuts[] = {
    {"FromTheStart", {{{0, 2'500'000}}}, {{0, 75}}},
    {"WholeFile", {{kWhole}}, {{0, 141}}},
    {"ThreeRangesMergedTheFirstFromTheStart",
     {{{0, 1'000'000}, {1'500'000, 2'500'000}, {3'300'000, 4'200'000}}},
     {{0, 30}, {45, 75}, {99, 126}}},
    {"FromTheStartOfTheWholeFileCopied", {{kWhole}, {{0, 2'500'000}}}, {{0, 75}}},
    {"FromTheStartOfACutFromTheStart", {{{0, 2'500'000}}, {{0, 1'500'000}}}, {{0, 45}}},
    // Its shown pictures start at 0.70 s: 0-1 s holds 9 of them, 0-2 s 39, 3-4 s pictures 69 to
    // 98, and from 2 s to its end (6.708 s, as the batch cutter's remove mode asks) the last 141.
    {"MidGroupTrimMergedTheFirstFromTheStart", {{{0, 2'000'000}, {3'000'000, 4'000'000}}}, {{0, 39}, {69, 99}}, kMidGroupRow},
    {"MidGroupTrimWithAPartRemoved", {{{0, 1'000'000}, {2'000'000, 6'708'000}}}, {{0, 9}, {39, 180}}, kMidGroupRow},
};

void PrintTo(const PhoneCut& c, std::ostream* os) { *os << c.name; }

class TrimmedPhoneClipCut : public ::testing::TestWithParam<PhoneCut> {};

TEST_P(TrimmedPhoneClipCut, HoldsThePicturesAPlayerShowsDecodableFromTheFirst) {
    const PhoneCut& c = GetParam();
    kt::TempDir dir;
    std::string file = kt::matrixFileIn(dir, c.row);
    for (size_t g = 0; g < c.generations.size(); ++g) {
        const CutOutput output{QString::fromStdString(dir.file("out" + std::to_string(g))), QStringLiteral("phone"),
                               QStringLiteral("mp4")};
        file = kt::cutter::cutToOneFile(file, c.generations[g], output);
        ASSERT_FALSE(file.empty()) << "generation " << g;
    }

    // The clip's shown pictures the cut must hold, picked from its reference in one decode.
    std::string picked;
    int frames = 0;
    for (const Pictures& p : c.shown) {
        picked += (picked.empty() ? "" : "+") + std::string("between(n\\,") + std::to_string(p.first) + "\\," +
                  std::to_string(p.end - 1) + ")";
        frames += p.end - p.first;
    }
    kt::FrameSource wanted(kt::matrixReference(c.row));
    wanted.filter = "select=" + picked;
    // "mmco: unref short failure" and the like: a first packet that is not a key frame.
    EXPECT_TRUE(kt::decodesCleanly(file));
    const kt::FrameComparison compared = kt::compareFrames(file, wanted);
    EXPECT_TRUE(compared.ok()) << compared.describe();
    EXPECT_EQ(compared.output_frames, frames) << compared.describe();
    EXPECT_TRUE(kt::declaredLengthIsDecoded(file));

    // The sound beside the pictures from the first to the last, in 5 ms windows: a range that
    // lost its first pictures, or a piece laid where another's sound ends, shows as a hole.
    const double length_s = frames * 1001 / 30000.0;
    const kt::SoundLevels sound = kt::soundLevels(file, 0, 0.005);
    EXPECT_NEAR(sound.durationS(), length_s, 0.03) << sound.describe();
    EXPECT_TRUE(kt::soundThroughout(sound, 0.02, length_s - 0.03)) << sound.describe();
}

INSTANTIATE_TEST_SUITE_P(Cuts, TrimmedPhoneClipCut, ::testing::ValuesIn(kCuts),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace cut_trimmed_phone_clip_test
