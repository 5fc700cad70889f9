// Joins of HDR clips as phones record them (10-bit HEVC, BT.2020, PQ with its HDR10 data, or
// HLG) coded again. Keep Original codes them as the leading clip: its 10 bits, colour
// description, HDR10 data and 'hvc1' kept, and a clip of other colours (HLG beside PQ, an SDR
// clip) mapped into the lead's, SDR white at the HDR reference white, so every part shows right
// once an HDR player maps the whole to SDR. Written as H.264 (an SDR profile), every HDR part is
// made BT.709 SDR and the file says so, so a player that shows SDR shows its colours right; so is
// an HDR clip coded as an SDR lead.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "tests/engine/join/join_test_media.h"
#include "tests/support/hdr_media.h"
#include "tests/support/media_oracle.h"
#include "tests/support/oracle/command_line.h"

namespace join_hdr_test {
namespace {

using namespace kestrel::test;

// The HDR clips' columns in SDR: 8-bit HEVC, BT.709, 640x360 at 25/s, 2 s with a tone.
std::string sdrColumnsIn(const TempDir& dir) {
    const std::string path = dir.file("sdr.mp4");
    makeByCommand(commandLine("ffmpeg", {"-hide_banner", "-v", "error", "-nostdin", "-y", "-f", "lavfi", "-i",
                                         "color=c=0xBF0000:s=160x360:r=25:d=2[r];color=c=0x00BF00:s=160x360:r=25:d=2[g];"
                                         "color=c=0x0000BF:s=160x360:r=25:d=2[b];color=c=white:s=160x360:r=25:d=2[w];"
                                         "[r][g][b][w]hstack=4,format=yuv420p",
                                         "-f", "lavfi", "-i", "sine=d=2", "-c:v", "libx265", "-preset", "ultrafast", "-x265-params",
                                         "log-level=error", "-colorspace", "bt709", "-color_primaries", "bt709", "-color_trc",
                                         "bt709", "-tag:v", "hvc1", "-c:a", "aac", "-shortest"}),
                  path);
    return path;
}

// A screen recording's odd size in PQ, as a browser writes it (VP9 takes any size; HEVC's 4:2:0
// does not): the four columns in 333x201, 2 s at 25/s with a tone.
std::string oddSizedPqIn(const TempDir& dir) {
    const std::string path = dir.file("pq_333x201.webm");
    std::string columns;
    for (const char* colour : {"0xBF0000", "0x00BF00", "0x0000BF", "white"})
        columns += std::string("color=c=") + colour + ":s=84x201:r=25:d=2,format=rgb24[" + colour + "];";
    makeByCommand(commandLine("ffmpeg", {"-hide_banner", "-v", "error", "-nostdin", "-y", "-f", "lavfi", "-i",
                                         columns + "[0xBF0000][0x00BF00][0x0000BF][white]hstack=4,crop=333:201:0:0,"
                                                   "format=gbrpf32le,zscale=tin=bt709:pin=bt709:t=smpte2084:p=bt2020:"
                                                   "m=bt2020nc:r=tv:npl=203,format=yuv444p10le,format=yuv420p10le",
                                         "-f", "lavfi", "-i", "sine=d=2", "-c:v", "libvpx-vp9", "-deadline", "realtime",
                                         "-cpu-used", "8", "-crf", "4", "-b:v", "0", "-color_primaries", "bt2020",
                                         "-color_trc", "smpte2084", "-colorspace", "bt2020nc", "-c:a", "libopus", "-shortest"}),
                  path);
    return path;
}

// A clip of the table by name: an HDR clip's, "sdr" or "pq_333x201".
std::string clipIn(const TempDir& dir, const std::string& name) {
    if (name == "sdr") return sdrColumnsIn(dir);
    if (name == "pq_333x201") return oddSizedPqIn(dir);
    return hdrClipIn(dir, name);
}

struct HdrJoinCase {
    const char* name;
    const char* lead;     // an HDR clip's name, or "sdr"
    const char* second;   // an HDR clip's name, or "sdr"
    const char* codec;    // null: Keep Original
    // Ranges of the clips (0, 0: whole), and where the second one shows in the joined file.
    int64_t lead_start_us = 0, lead_end_us = 0, second_start_us = 0, second_end_us = 0;
    double second_at_s = 2.5;
};

void PrintTo(const HdrJoinCase& c, std::ostream* os) { *os << c.name; }

const HdrJoinCase kCases[] = {
    {"kept_pq_then_hlg", "hdr_pq", "hdr_hlg", nullptr},
    {"kept_hlg_then_pq", "hdr_hlg", "hdr_pq", nullptr},
    {"kept_pq_then_sdr", "hdr_pq", "sdr", nullptr},
    {"h264_pq_then_hlg", "hdr_pq", "hdr_hlg", "libx264"},
    {"kept_sdr_then_pq", "sdr", "hdr_pq", nullptr},
    // An odd size taken from PQ into the lead's HLG: the change's filter takes no odd 4:2:0
    // picture as it is.
    {"kept_hlg_then_pq_333x201", "hdr_hlg", "pq_333x201", nullptr},
    // Two ranges of one clip merged, each between key pictures: their pictures coded again as
    // the clip's, beside the copied ones.
    {"merged_pq_ranges", "hdr_pq", "hdr_pq", nullptr, 200'000, 900'000, 1'100'000, 1'800'000, 1.0},
};

// How far an HDR part made SDR may read from the clip mapped on the command line, a channel of a
// column: two codings. The other transfer's curve moves the white and the red 35 levels.
constexpr double kMappedLevels = 6;

// How far apart the two parts' whites may read: two codings and conversions of one white.
constexpr double kWhiteLevels = 8;

class JoinHdr : public ::testing::TestWithParam<HdrJoinCase> {};

TEST_P(JoinHdr, EveryPartShowsRightInTheColoursWritten) {
    const HdrJoinCase& c = GetParam();
    TempDir dir;
    const std::string lead = clipIn(dir, c.lead);
    const std::string second = clipIn(dir, c.second);
    const std::string output = dir.file("joined.mp4");
    ASSERT_EQ(runJoin({{lead, c.lead_start_us, c.lead_end_us}, {second, c.second_start_us, c.second_end_us}}, output, c.codec), 1);
    EXPECT_TRUE(decodesCleanly(output));
    if (c.codec || std::string(c.lead) == "sdr") {
        // SDR: shown right as it is, and said to be BT.709.
        for (const char* field : {"color_primaries", "color_transfer", "color_space"})
            EXPECT_EQ(streamField(output, "v", field), "bt709") << field;
        EXPECT_EQ(streamField(output, "v", "pix_fmt"), "yuv420p");
        for (const double at_s : {0.5, c.second_at_s}) {
            const PatchColours shown = patchColours(output, at_s);
            EXPECT_TRUE(shownAsSdrRight(shown)) << "at " << at_s << " s: " << shown.text();
        }
        // An HDR part mapped by its own transfer's curve, as the clip mapped on the command line.
        // The lead is read late in its part: at the flat clips' few kbit/s the coder's first
        // pictures read a column's weak channel up to 14 levels off until its rate settles.
        for (const auto& [clip, at_s] : {std::pair{std::string(c.lead), 1.5}, std::pair{std::string(c.second), c.second_at_s}})
            if (clip != "sdr") {
                EXPECT_EQ(columnsApart(columnLevels(output, at_s), hdrClipShownAsSdr(clip), kMappedLevels), "")
                    << clip << " at " << at_s << " s";
            }
        return;
    }
    EXPECT_EQ(streamField(output, "v", "codec_name"), "hevc");
    const std::string to_sdr = hdrClipToSdrFilter(c.lead);
    EXPECT_EQ(hdrKeptFaults(output, c.lead, to_sdr, 0.5), "");
    // The second clip's white as bright as the lead's (the same SDR white in both): unmapped, an
    // SDR or HLG white read as PQ shows 248-255, a PQ white read as HLG 167, against 211-212.
    // (Their primaries' saturation differs by the tone map's handling of each transfer.)
    const PatchColours lead_part = patchColours(output, 0.5, to_sdr), second_part = patchColours(output, c.second_at_s, to_sdr);
    EXPECT_TRUE(shownAsSdrRight(second_part)) << "the second clip's part: " << second_part.text();
    EXPECT_LE(std::abs(second_part.white - lead_part.white), kWhiteLevels)
        << "the second clip's part " << second_part.text() << ", the lead's " << lead_part.text();
}

INSTANTIATE_TEST_SUITE_P(Joins, JoinHdr, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<HdrJoinCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace join_hdr_test
