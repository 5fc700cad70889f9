// Joins of SD and HD clips: an SD clip holds other values for a colour than an HD one (BT.601
// against BT.709, a clip that states none read as players read it by its size), so each part is
// taken into the joined file's matrix, and the file states it. Every part then shows as its
// clip shows, as a player shows both.
#include <gtest/gtest.h>

#include <string>

#include "tests/engine/join/join_test_media.h"
#include "tests/support/ffprobe.h"
#include "tests/support/media_oracle.h"
#include "tests/support/shown_colours.h"
#include "tests/support/temp_dir.h"

namespace join_colour_matrix_test {
namespace {

using namespace kestrel::test;

struct Clip {
    int width, height;
    const char* matrix;  // the matrix its values are coded in
    bool stated;
};

struct MatrixJoinCase {
    const char* name;
    Clip lead, second;
    const char* codec;  // null: Keep Original
    int kbps;           // the rate asked with a codec chosen, as the joiner sends one
};

void PrintTo(const MatrixJoinCase& c, std::ostream* os) { *os << c.name; }

constexpr Clip kUntaggedSd{640, 360, "smpte170m", false};
constexpr Clip kUntaggedHd{1280, 720, "bt709", false};
constexpr Clip kTaggedHd{1280, 720, "bt709", true};

const MatrixJoinCase kCases[] = {
    {"kept_hd_lead_then_untagged_sd", kUntaggedHd, kUntaggedSd, nullptr, 0},
    {"kept_sd_lead_then_untagged_hd", kUntaggedSd, kUntaggedHd, nullptr, 0},
    {"kept_sd_lead_then_tagged_hd", kUntaggedSd, kTaggedHd, nullptr, 0},
    // The columns' clips take a few kbit/s; coded at that rate the first pictures are too coarse
    // to hold their colours, so the rate is asked as the joiner asks one.
    {"h264_sd_lead_then_untagged_hd", kUntaggedSd, kUntaggedHd, "h264", 1000},
    {"h264_hd_lead_then_untagged_sd", kUntaggedHd, kUntaggedSd, "h264", 1000},
};

class JoinColourMatrix : public ::testing::TestWithParam<MatrixJoinCase> {};

TEST_P(JoinColourMatrix, EveryPartShowsAsItsClipShows) {
    const MatrixJoinCase& c = GetParam();
    TempDir dir;
    const std::string lead = columnsClip(c.lead.width, c.lead.height, c.lead.matrix, c.lead.stated);
    const std::string second = columnsClip(c.second.width, c.second.height, c.second.matrix, c.second.stated);
    const std::string output = dir.file("joined.mp4");
    void* job = prepareJoin({{lead, 0, 1'000'000}, {second, 0, 1'000'000}}, output, c.codec);
    if (c.kbps > 0) {
        EXPECT_GE(apiMediaJoinSetVideoBitrate(job, c.kbps), 1);
    }
    const int32_t joined_rc = apiMediaJoinStart(job);
    apiMediaJoinClose(job);
    ASSERT_EQ(joined_rc, 1);
    EXPECT_TRUE(decodesCleanly(output));
    const std::string stated = streamField(output, "v", "color_space");
    EXPECT_TRUE(stated == "bt709" || stated == "smpte170m" || stated == "bt470bg") << "states " << stated;
    const struct {
        const std::string& clip;
        double at_s;
    } parts[] = {{lead, 0.5}, {second, 1.5}};
    for (const auto& part : parts) {
        const ShownColumns source = shownColumns(part.clip, 0.5), joined = shownColumns(output, part.at_s);
        ASSERT_TRUE(source.read && joined.read) << part.clip;
        double shift = 0;
        for (int column = 0; column < 4; ++column)
            for (int i = 0; i < 3; ++i) {
                EXPECT_NEAR(joined.rgb[column][i], source.rgb[column][i], 8.0)
                    << "at " << part.at_s << " s, column " << column << ": " << joined.text() << " against the clip's "
                    << source.text();
                shift += (joined.rgb[column][i] - source.rgb[column][i]) / 12;
            }
        // Nor every colour a little darker or bluer: the conversion's rounding leaves none aside.
        EXPECT_NEAR(shift, 0.0, 1.0) << "at " << part.at_s << " s: " << joined.text() << " against the clip's " << source.text();
    }
}

INSTANTIATE_TEST_SUITE_P(Joins, JoinColourMatrix, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<MatrixJoinCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace join_colour_matrix_test
