// Joins of clips of every size and shape users have: odd sizes (a camera's 720x405 after a crop
// or a resize, a screen recorder's 333x201), anamorphic DVD titles (720x480 at 32:27 and 8:9),
// HDV's 1440x1080 at 4:3, each beside an HD clip in either order, with a codec chosen (the MP4
// and MKV tiles) or none (Keep Original). Every join is written, holds every picture, and each
// part shows its clip's colours as a player shows both, fitted into the output's frame.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <ostream>
#include <string>

#include "tests/engine/join/join_test_media.h"
#include "tests/support/ffprobe.h"
#include "tests/support/media_oracle.h"
#include "tests/support/oracle/command_line.h"
#include "tests/support/recipe_cache.h"
#include "tests/support/shown_colours.h"
#include "tests/support/temp_dir.h"

namespace join_picture_sizes_test {
namespace {

using namespace kestrel::test;

// How each kind of clip comes: a DVD title's MPEG-2 in a VOB with AC-3 sound, a camera's MPEG-2
// at an odd size in a program stream, a browser's screen recording in VP9 (H.264 takes no odd
// size), a phone's H.264 with AAC in MP4.
enum class Coding { DvdTitle, CameraMpeg2, ScreenVp9, PhoneH264 };

struct Shape {
    const char* name;
    int width, height;
    int sar_num, sar_den;  // the pixels' shape
    const char* rate;
    Coding coding;
};

constexpr Shape kCamera405{"camera_720x405", 720, 405, 1, 1, "25", Coding::CameraMpeg2};
constexpr Shape kScreen333{"screen_333x201", 333, 201, 1, 1, "25", Coding::ScreenVp9};
constexpr Shape kNtscWide{"ntsc_16_9", 720, 480, 32, 27, "30000/1001", Coding::DvdTitle};
constexpr Shape kNtscNarrow{"ntsc_4_3", 720, 480, 8, 9, "30000/1001", Coding::DvdTitle};
constexpr Shape kHdv{"hdv_1440x1080", 1440, 1080, 4, 3, "25", Coding::PhoneH264};
constexpr Shape kHd{"hd_1280x720", 1280, 720, 1, 1, "25", Coding::PhoneH264};

enum class Tile { Mp4, Mkv, KeepOriginal };

struct SizeCase {
    const char* name;
    Shape lead, second;
    Tile tile;
    int width = 0, height = 0;  // the size the tile asks; 0: none
};

void PrintTo(const SizeCase& c, std::ostream* os) { *os << c.name; }

const SizeCase kCases[] = {
    // The MP4 tile, the joiner's default: at the lead's size (no size in the profile) and at 720p.
    {"mp4_camera_alone_at_its_size", kCamera405, kCamera405, Tile::Mp4, 720, 405},
    {"mp4_camera_then_hd", kCamera405, kHd, Tile::Mp4, 1280, 720},
    {"mp4_hd_then_camera", kHd, kCamera405, Tile::Mp4, 1280, 720},
    {"mp4_screen_then_hd", kScreen333, kHd, Tile::Mp4, 0, 0},
    {"mkv_hd_then_screen", kHd, kScreen333, Tile::Mkv, 1280, 720},
    {"mp4_ntsc_wide_then_hdv", kNtscWide, kHdv, Tile::Mp4, 1280, 720},
    // Keep Original: the lead's format, the other clip fitted into its frame.
    {"keep_hd_then_camera", kHd, kCamera405, Tile::KeepOriginal},
    {"keep_camera_then_hd", kCamera405, kHd, Tile::KeepOriginal},
    {"keep_screen_then_screen", kScreen333, kScreen333, Tile::KeepOriginal},
    {"keep_screen_then_hd", kScreen333, kHd, Tile::KeepOriginal},
    {"keep_ntsc_wide_then_hd", kNtscWide, kHd, Tile::KeepOriginal},
    {"keep_ntsc_narrow_then_hd", kNtscNarrow, kHd, Tile::KeepOriginal},
    {"keep_hd_then_ntsc_wide", kHd, kNtscWide, Tile::KeepOriginal},
    {"keep_hdv_then_screen", kHdv, kScreen333, Tile::KeepOriginal},
};

// 1 s of the four columns (shown_colours.h) at the shape's stored size, coded in BT.601 below HD
// and BT.709 from it and stating neither, as cameras and DVD titles code them, with a tone.
std::string clipOf(const Shape& s) {
    const int column = (s.width + 3) / 4;
    std::string columns;
    for (const char* colour : {"0xBF0000", "0x00BF00", "0x0000BF", "white"})
        columns += std::string("color=c=") + colour + ":s=" + std::to_string(column) + "x" + std::to_string(s.height) +
                   ":r=" + s.rate + ":d=1,format=rgb24[" + colour + "];";
    const bool hd = s.height > 576;
    const std::string sar = std::to_string(s.sar_num) + "/" + std::to_string(s.sar_den);
    std::string recipe = "ffmpeg -hide_banner -v error -nostdin -y -f lavfi -i \"" + columns +
                         "[0xBF0000][0x00BF00][0x0000BF][white]hstack=4,crop=" + std::to_string(s.width) + ":" +
                         std::to_string(s.height) + ":0:0,setsar=" + sar + ",scale=out_color_matrix=" +
                         (hd ? "bt709" : "bt601") +
                         ":out_range=tv:flags=accurate_rnd,format=yuv420p\" -f lavfi -i sine=frequency=440:sample_rate=48000:duration=1 ";
    char aspect[32];
    std::snprintf(aspect, sizeof aspect, "%d:%d", s.width * s.sar_num, s.height * s.sar_den);
    const char* extension = "mp4";
    switch (s.coding) {
    case Coding::DvdTitle:
        recipe += std::string("-c:v mpeg2video -q:v 2 -aspect ") + aspect + " -c:a ac3 -b:a 192k -f vob";
        extension = "vob";
        break;
    case Coding::CameraMpeg2:
        recipe += "-c:v mpeg2video -q:v 2 -c:a mp2 -b:a 192k -f vob";
        extension = "mpg";
        break;
    case Coding::ScreenVp9:
        recipe += "-c:v libvpx-vp9 -deadline realtime -cpu-used 8 -crf 4 -b:v 0 -c:a libopus -f webm";
        extension = "webm";
        break;
    case Coding::PhoneH264: recipe += "-c:v libx264 -preset ultrafast -qp 10 -c:a aac -b:a 128k -f mp4"; break;
    }
    return cachedFixture(recipe, extension, [&](const std::string& into) {
        std::string printed;
        if (runCommand(recipe + " " + shellQuoted(into), &printed) != 0) throw std::runtime_error("cannot make " + std::string(s.name) + ": " + printed);
    });
}

double shownAspect(const Shape& s) { return double(s.width) * s.sar_num / s.sar_den / s.height; }

struct Fitted {
    double width, height;
};

// The size of a clip of this shape in the output's stored picture: fitted into the frame as
// shown, centred.
Fitted fittedPart(const ProbedStream& out, const Shape& s) {
    double sar = 1.0;
    int num = 0, den = 0;
    if (std::sscanf(out.sar.c_str(), "%d:%d", &num, &den) == 2 && num > 0 && den > 0) sar = double(num) / den;
    const double frame_aspect = out.width * sar / out.height;
    double w = out.width, h = out.height;
    if (shownAspect(s) > frame_aspect) h = out.width * sar / shownAspect(s);
    else w = out.height * shownAspect(s) / sar;
    return {w, h};
}

// A crop a few pixels inside the part, for the columns' reading.
std::string partCrop(const ProbedStream& out, const Shape& s) {
    const auto [w, h] = fittedPart(out, s);
    const int cw = std::max(8, int(w) - 8), ch = std::max(8, int(h) - 8);
    return "crop=" + std::to_string(cw) + ":" + std::to_string(ch) + ":(iw-" + std::to_string(cw) + ")/2:(ih-" +
           std::to_string(ch) + ")/2";
}

class JoinPictureSizes : public ::testing::TestWithParam<SizeCase> {};

TEST_P(JoinPictureSizes, EveryPartWrittenWholeInItsColours) {
    const SizeCase& c = GetParam();
    TempDir dir;
    const std::string lead = clipOf(c.lead), second = clipOf(c.second);
    const std::string output = dir.file(c.tile == Tile::Mkv ? "joined.mkv" : c.lead.coding == Coding::DvdTitle && c.tile == Tile::KeepOriginal ? "joined.vob" : "joined.mp4");
    void* job = prepareJoin({{lead}, {second}}, output, c.tile == Tile::KeepOriginal ? nullptr : "h264");
    if (c.tile != Tile::KeepOriginal) {
        // As the tiles ask: a rate, a bit rate, the size where the profile has one.
        EXPECT_GE(apiMediaJoinSetVideoFps(job, 25), 1);
        EXPECT_GE(apiMediaJoinSetVideoBitrate(job, 4000), 1);
        if (c.width > 0) {
            EXPECT_GE(apiMediaJoinSetVideoFrameSize(job, c.width, c.height), 1);
        }
    }
    const int32_t joined = apiMediaJoinStart(job);
    apiMediaJoinClose(job);
    ASSERT_EQ(joined, 1) << "nothing written";
    EXPECT_TRUE(decodesCleanly(output));
    // A program stream states no length: ffprobe's is read from its last stamped picture, and the
    // DVD muxer stamps only the first of the small pictures that share a pack (the title itself
    // "declares" 0.87 s of its 1 s). Its pictures are counted below.
    if (output.substr(output.size() - 4) != ".vob") {
        EXPECT_TRUE(declaredLengthIsDecoded(output));
    }

    const ProbedMedia probed = ffprobe(output, true);
    const ProbedStream* video = probed.firstOf("video");
    ASSERT_NE(video, nullptr);
    // Every picture: the two seconds at the output's rate.
    int num = 0, den = 1;
    ASSERT_EQ(std::sscanf(video->r_frame_rate.c_str(), "%d/%d", &num, &den), 2) << video->r_frame_rate;
    const double pictures = double(video->frames);
    EXPECT_NEAR(pictures, 2.0 * num / den, 1.0) << "pictures at " << video->r_frame_rate;
    // Keep Original: the lead's stored size where its codec stores it (VP9 and MPEG-2 any, H.264
    // the nearest even one), and its pixel shape.
    if (c.tile == Tile::KeepOriginal) {
        const bool even_only = c.lead.coding == Coding::PhoneH264;
        const int width = even_only ? c.lead.width / 2 * 2 : c.lead.width, height = even_only ? c.lead.height / 2 * 2 : c.lead.height;
        EXPECT_EQ(std::to_string(video->width) + "x" + std::to_string(video->height),
                  std::to_string(width) + "x" + std::to_string(height));
        int sar_num = 0, sar_den = 0;
        if (std::sscanf(video->sar.c_str(), "%d:%d", &sar_num, &sar_den) != 2 || sar_num <= 0 || sar_den <= 0) sar_num = sar_den = 1;
        EXPECT_EQ(int64_t(sar_num) * c.lead.sar_den, int64_t(sar_den) * c.lead.sar_num) << "pixel shape " << video->sar;
    }

    const struct {
        const std::string& clip;
        const Shape& shape;
        double at_s;
    } parts[] = {{lead, c.lead, 0.5}, {second, c.second, 1.5}};
    for (const auto& part : parts) {
        const ShownColumns source = shownColumns(part.clip, 0.5), joined_part = shownColumns(output, part.at_s, partCrop(*video, part.shape));
        ASSERT_TRUE(source.read && joined_part.read) << part.shape.name;
        double shift = 0;
        for (int column = 0; column < 4; ++column)
            for (int i = 0; i < 3; ++i) {
                EXPECT_NEAR(joined_part.rgb[column][i], source.rgb[column][i], 8.0)
                    << part.shape.name << " at " << part.at_s << " s, column " << column << ": " << joined_part.text()
                    << " against the clip's " << source.text();
                shift += (joined_part.rgb[column][i] - source.rgb[column][i]) / 12;
            }
        EXPECT_NEAR(shift, 0.0, 1.5) << part.shape.name << " at " << part.at_s << " s: " << joined_part.text()
                                      << " against the clip's " << source.text();
        // The part fills the box it is fitted to, with bars only around it: a part drawn in the
        // wrong shape keeps its colours, so only its edges show it. Within 3 pixels: a 4:2:0 pad
        // places the part by whole chroma samples, and its last column may blend with the bar.
        const Fitted fitted = fittedPart(*video, part.shape);
        EXPECT_EQ(boxApart(pictureBox(output, part.at_s), video->width, video->height, fitted.width, fitted.height, 3), "")
            << part.shape.name << " at " << part.at_s << " s";
    }
}

INSTANTIATE_TEST_SUITE_P(Joins, JoinPictureSizes, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<SizeCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace join_picture_sizes_test
