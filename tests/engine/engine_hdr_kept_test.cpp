// HDR clips as phones record them (10-bit HEVC, BT.2020, PQ with its HDR10 data, or HLG) coded
// again as the source: Keep Original with a caption, and a kept cut whose pictures are coded
// again. Each keeps 10 bits, its colour description and HDR10 data, 'hvc1' in MP4, and its
// pictures: shown as SDR the way an HDR player maps them, its colour columns are right.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <sstream>
#include <string>

#include "engine/core/input/media_input.h"
#include "engine/core/input/source_coding.h"
#include "engine/core/output/colours_as_source.h"
#include "engine/mediacore/media_core.h"
#include "tests/engine/engine_test_helpers.h"
#include "tests/support/hdr_media.h"
#include "tests/support/media_fixtures.h"
#include "tests/support/media_oracle.h"
#include "tests/support/oracle/command_line.h"
#include "tests/support/packet_hashes.h"
#include "tests/support/temp_dir.h"

extern "C" {
#include <libavutil/pixfmt.h>
}

namespace kestrel::test {
namespace {
namespace hdr_kept {

// Whether the file codes a key picture shown within a picture's time (40 ms) of at_s.
bool keyPictureNear(const std::string& file, double at_s) {
    std::string listing;
    runCommand(commandLine("ffprobe", {"-v", "error", "-select_streams", "v:0", "-show_entries", "packet=pts_time,flags", "-of",
                                       "csv=p=0", file}) + " 2>/dev/null",
               &listing);
    std::istringstream lines(listing);
    for (std::string line; std::getline(lines, line);) {
        const size_t comma = line.find(',');
        if (comma == std::string::npos || line.find('K', comma) == std::string::npos) continue;
        if (std::abs(std::atof(line.substr(0, comma).c_str()) - at_s) < 0.04) return true;
    }
    return false;
}

enum class KeptPath { Caption, CutCodedAgain };

struct HdrKeptCase {
    const char* name;
    KeptPath path;
    const char* clip;
};

void PrintTo(const HdrKeptCase& c, std::ostream* os) { *os << c.name; }

const HdrKeptCase kCases[] = {
    {"caption_pq", KeptPath::Caption, "hdr_pq"},
    {"caption_hlg", KeptPath::Caption, "hdr_hlg"},
    {"cut_pq", KeptPath::CutCodedAgain, "hdr_pq"},
    {"cut_hlg", KeptPath::CutCodedAgain, "hdr_hlg"},
};

class HdrKeptAsSource : public ::testing::TestWithParam<HdrKeptCase> {};

TEST_P(HdrKeptAsSource, KeepsDepthColoursAndHdr10Data) {
    const HdrKeptCase& c = GetParam();
    TempDir dir;
    const std::string source = hdrClipIn(dir, c.clip);
    const std::string output = dir.file("kept.mp4");
    if (c.path == KeptPath::Caption) {
        const std::string caption = dir.file("caption.srt");
        writeBytes(caption, "1\n00:00:00,000 --> 00:00:05,000\nHarbour at dawn\n\n");
        ASSERT_EQ(runConvert(source, output,
                             [&](void* job) {
                                 SubtitleRecord record{};
                                 std::strncpy(record.path, caption.c_str(), sizeof record.path - 1);
                                 record.position = -1;
                                 record.font_size = 20;
                                 record.colour = 0xFFFFFF00u;
                                 record.shadow_colour = record.colour;
                                 ASSERT_GE(apiMediaConvertSetSubtitle(job, record), 1);
                             }),
                  1);
    } else {
        // The clip is one group: a kept cut from inside it codes its pictures again up to the
        // end, as the source (its parameter sets and HDR10 data its own). The copied stream
        // header holds the source's HDR10 messages, which a decoder gives every picture: the
        // pictures coded again are judged by their own packets (hdrKeptFaults).
        ASSERT_FALSE(keyPictureNear(source, 0.52)) << "the cut must start inside a group";
        ASSERT_EQ(runConvert(source, output, [&](void* job) { ASSERT_GE(apiMediaConvertSetCutTime(job, 520'000, 2'000'000), 1); }), 1);
        EXPECT_FALSE(videoPacketHashes(output).intersects(videoPacketHashes(source))) << "a picture copied, not coded again";
    }
    EXPECT_TRUE(decodesCleanly(output));
    EXPECT_EQ(hdrKeptFaults(output, c.clip, hdrClipToSdrFilter(c.clip)), "");
}

// The source's description read once: PQ's HDR10 data from its first picture's SEI messages
// (the MP4 states none of its own), given back to x265 as the clip was made with it.
TEST(HdrSourceColours, Hdr10DataReadFromTheFirstPicture) {
    for (const std::string& name : hdrClipNames()) {
        const std::unique_ptr<engine::MediaInput> input = engine::MediaInput::open(hdrClipFile(name));
        ASSERT_TRUE(input) << name;
        const engine::SourceColours colours = engine::describeCoding(*input, input->bestVideoStream()).colours;
        EXPECT_EQ(colours.pixel_format, AV_PIX_FMT_YUV420P10LE) << name;
        EXPECT_EQ(colours.primaries, AVCOL_PRI_BT2020) << name;
        EXPECT_EQ(colours.matrix, AVCOL_SPC_BT2020_NCL) << name;
        EXPECT_EQ(colours.range, AVCOL_RANGE_MPEG) << name;
        EXPECT_TRUE(colours.hdr()) << name;
        const bool pq = hdrClipTransfer(name) == "smpte2084";
        EXPECT_EQ(engine::x265Hdr10Options(colours),
                  pq ? "master-display=G(13250,34500)B(7500,3000)R(34000,16000)WP(15635,16450)L(10000000,1):max-cll=1000,400:hdr10=1"
                     : "")
            << name;
    }
}

// Every path that codes the pictures asks for the description: the first picture is decoded for
// it once per opened file. Asked again after the file has moved away (no reader of its own can
// open it then), the HDR10 data is the same.
TEST(HdrSourceColours, FirstPictureDecodedOncePerOpenedFile) {
    TempDir dir;
    for (const std::string& name : hdrClipNames()) {
        const std::string path = hdrClipIn(dir, name);
        const std::unique_ptr<engine::MediaInput> input = engine::MediaInput::open(path);
        ASSERT_TRUE(input) << name;
        const int video = input->bestVideoStream();
        EXPECT_EQ(input->rememberedFirstPictureHdr10(video), nullptr) << name;
        const engine::SourceColours first = engine::describeCoding(*input, video).colours;
        EXPECT_NE(input->rememberedFirstPictureHdr10(video), nullptr) << name;
        std::filesystem::rename(path, dir.file(name + "_moved.mp4"));
        const engine::SourceColours again = engine::describeCoding(*input, video).colours;
        EXPECT_EQ(engine::x265Hdr10Options(again), engine::x265Hdr10Options(first)) << name;
        EXPECT_EQ(first.mastering_display.has_value(), hdrClipTransfer(name) == "smpte2084") << name;
    }
}

INSTANTIATE_TEST_SUITE_P(Paths, HdrKeptAsSource, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<HdrKeptCase>& info) { return std::string(info.param.name); });

}  // namespace hdr_kept
}  // namespace
}  // namespace kestrel::test
