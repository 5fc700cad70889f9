// The field counter: idet's summary of a real file read whole, and a summary it cannot read said
// as an error (a count it could not read must never pass a check of it).
#include "tests/oracle/oracle_media.h"
#include "tests/support/oracle/field_check.h"

#include <gtest/gtest.h>

namespace kestrel::test {
namespace {

// Runs the real filter over a 75-frame source, while the tests below hand readIdetSummary fixed
// text. ASSERT stops at a read error, since the counts mean nothing after one.
TEST(FieldCount, ReadsEveryFrameOfARealFile) {
    const FieldCounts counts = countFields(FrameSource(sourceOf(Pattern::testsrc2)));
    ASSERT_TRUE(counts.error.empty()) << counts.describe();
    // Pins the sum and not the single figures, so idet may judge a frame either way. A sum other
    // than 75 means a frame was skipped or counted twice.
    EXPECT_EQ(counts.interlaced() + counts.progressive + counts.undetermined, 75) << counts.describe();
}

struct Printed {
    const char* name;
    const char* text;
};

class UnreadableIdetSummary : public ::testing::TestWithParam<Printed> {};

TEST_P(UnreadableIdetSummary, IsAnErrorThatSaysSo) {
    // The file name passed in serves the message: describe() has to name the clip whose summary
    // was unreadable.
    const FieldCounts counts = readIdetSummary(GetParam().text, "clip.mkv");
    EXPECT_FALSE(counts.error.empty()) << counts.describe();
    EXPECT_NE(counts.describe().find("clip.mkv"), std::string::npos) << counts.describe();
    EXPECT_FALSE(counts.mostlyWhole());
}

// Each row still says "Progressive: 50", so a parser that kept the figures it could read and took
// the rest as 0 would report a clean progressive clip.
const Printed kUnreadable[] = {
    {"NoSummary", "[Parsed_idet_0 @ 0x1] Single frame detection: TFF: 0 BFF: 0 Progressive: 50 Undetermined: 0\n"},
    {"RenamedFigure",
     "[Parsed_idet_0 @ 0x1] Multi frame detection: TopFirst: 0 BFF: 0 Progressive: 50 Undetermined: 0\n"},
    {"FigureWithoutNumber",
     "[Parsed_idet_0 @ 0x1] Multi frame detection: TFF: - BFF: 0 Progressive: 50 Undetermined: 0\n"},
    {"CutShort", "[Parsed_idet_0 @ 0x1] Multi frame detection: TFF: 0 BFF: 0 Progressive: 50\n"},
};
INSTANTIATE_TEST_SUITE_P(Lines, UnreadableIdetSummary, ::testing::ValuesIn(kUnreadable),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(FieldCount, ReadsTheMultiFrameFigures) {
    // The single-frame line comes first and holds only 9s, so reading the wrong line shows at
    // once. The wanted figures all differ, which exposes two swapped fields, and they are padded
    // with several spaces.
    const FieldCounts counts = readIdetSummary(
        "[Parsed_idet_0 @ 0x1] Single frame detection: TFF: 9 BFF: 9 Progressive: 9 Undetermined: 9\n"
        "[Parsed_idet_0 @ 0x1] Multi frame detection: TFF:    3 BFF:     4 Progressive:    40 Undetermined:     2\n",
        "clip.mkv");
    ASSERT_TRUE(counts.error.empty()) << counts.describe();
    EXPECT_EQ(counts.top_first, 3);
    EXPECT_EQ(counts.bottom_first, 4);
    EXPECT_EQ(counts.progressive, 40);
    EXPECT_EQ(counts.undetermined, 2);
}

}  // namespace
}  // namespace kestrel::test
