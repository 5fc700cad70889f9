// Keep Original of an HDR clip (PQ, HLG) with an edit: the edit is made in the clip's light.
// Captions, text and picture marks are drawn at the HDR reference white (203 cd/m2 for PQ, 75 %
// signal for HLG), an SDR logo's colours kept; colour effects look on an SDR screen as the same
// edit coded as SDR (the MP4 tile, what the preview shows). The light is read from the decoded
// 10-bit values with the transfer's own curve; the SDR screen is FFmpeg's chain on the command line.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <ostream>
#include <string>

#include "engine/core/graph/effect_chains.h"
#include "engine/mediacore/media_core.h"
#include "tests/engine/engine_test_helpers.h"
#include "tests/support/ffprobe.h"
#include "tests/support/hdr_media.h"
#include "tests/support/media_fixtures.h"
#include "tests/support/media_oracle.h"
#include "tests/support/temp_dir.h"

namespace kestrel::test {
namespace {
namespace hdr_edit_light {

enum class Edit { Caption, TextMark, Logo, Sepia, Brightness };

struct EditCase {
    const char* name;
    const char* clip;
    Edit edit;
    int mark_width = 0, mark_height = 0;  // a text block's or logo's size in pixels; 0: 120x60 and 128x64
};

void PrintTo(const EditCase& c, std::ostream* os) { *os << c.name; }

const EditCase kCases[] = {
    {"caption_pq", "hdr_pq", Edit::Caption},       {"caption_hlg", "hdr_hlg", Edit::Caption},
    {"text_pq", "hdr_pq", Edit::TextMark},         {"text_hlg", "hdr_hlg", Edit::TextMark},
    {"logo_pq", "hdr_pq", Edit::Logo},             {"logo_hlg", "hdr_hlg", Edit::Logo},
    {"sepia_pq", "hdr_pq", Edit::Sepia},           {"sepia_hlg", "hdr_hlg", Edit::Sepia},
    {"brightness_pq", "hdr_pq", Edit::Brightness}, {"brightness_hlg", "hdr_hlg", Edit::Brightness},
    // Marks of any size: an odd width or height has no whole chroma sample at its edge.
    {"text_121x61_pq", "hdr_pq", Edit::TextMark, 121, 61},
    {"text_121x61_hlg", "hdr_hlg", Edit::TextMark, 121, 61},
    {"logo_201x101_pq", "hdr_pq", Edit::Logo, 201, 101},
    {"logo_201x101_hlg", "hdr_hlg", Edit::Logo, 201, 101},
    {"logo_200x100_hlg", "hdr_hlg", Edit::Logo, 200, 100},
};

constexpr int32_t kSepiaEffect = 2;
constexpr const char* kSepiaFilter = "colorchannelmixer=.393:.769:.189:0:.349:.686:.168:0:.272:.534:.131";
constexpr int64_t kEnd_us = 1'200'000;
constexpr double kAt = 0.6;

// The text mark: an opaque white block over the green column, from row 260 of the 640x360 clip
// down, as many rows as the case asks.
int block_rows = 60;

void drawWhiteBlock(int32_t width, int32_t height, uint8_t* buffer, TextWatermarkRecord record) {
    for (int y_up = record.y; y_up < record.y + block_rows && y_up < height; ++y_up) {
        const int row = height - 1 - y_up;
        for (int x = record.x; x < record.right && x < width; ++x) std::memset(buffer + (size_t(row) * width + x) * 4, 0xFF, 4);
    }
}

// The logo over the blue column: white on its left half, red (75 %) on its right, from 336 x 40,
// 128x64 unless the case asks another size.
constexpr int kLogoLeft = 336, kLogoTop = 40, kLogoWidth = 128, kLogoHeight = 64;

int logoWidth(const EditCase& c) { return c.mark_width > 0 ? c.mark_width : kLogoWidth; }
int logoHeight(const EditCase& c) { return c.mark_height > 0 ? c.mark_height : kLogoHeight; }

void addEdit(void* job, const EditCase& c, const TempDir& dir) {
    const Edit edit = c.edit;
    switch (edit) {
    case Edit::Caption: {
        const std::string caption = dir.file("caption.srt");
        writeBytes(caption, "1\n00:00:00,000 --> 00:00:05,000\nDawn\n\n");
        SubtitleRecord record{};
        std::strncpy(record.path, caption.c_str(), sizeof record.path - 1);
        record.position = -1;
        record.font_size = 48;
        record.colour = 0xFFFFFF00u;
        record.shadow_colour = record.colour;
        ASSERT_GE(apiMediaConvertSetSubtitle(job, record), 1);
        break;
    }
    case Edit::TextMark: {
        apiMediaConvertSetDrawTextCallback(drawWhiteBlock);
        TextWatermarkRecord text{};
        std::strcpy(text.text, "Kestrel");
        block_rows = c.mark_height > 0 ? c.mark_height : 60;
        text.x = 180;
        text.y = 40;
        text.right = 180 + (c.mark_width > 0 ? c.mark_width : 120);
        text.font_size = 30;
        text.colour = 0xFFFFFF00u;
        text.start_us = 0;
        text.end_us = 2'000'000;
        ASSERT_GE(apiMediaConvertAddTextWatermask(job, text), 1);
        break;
    }
    case Edit::Logo: {
        const std::string logo = dir.file("logo.png");
        ASSERT_EQ(runCommand("ffmpeg -hide_banner -loglevel error -y -f lavfi -i "
                             "\"color=c=white:s=32x32[w];color=c=0xBF0000:s=32x32[r];[w][r]hstack\" -frames:v 1 '" +
                             logo + "'"),
                  0);
        ImageWatermarkRecord picture{};
        std::strcpy(picture.path, logo.c_str());
        picture.left = kLogoLeft;
        picture.top = kLogoTop;
        picture.right = kLogoLeft + logoWidth(c);
        picture.bottom = kLogoTop + logoHeight(c);
        picture.start_us = 0;
        picture.end_us = 2'000'000;
        ASSERT_GE(apiMediaConvertAddImageWatermask(job, picture), 1);
        break;
    }
    case Edit::Sepia:
        engine::registerImageEffect(kSepiaEffect, kSepiaFilter);
        ASSERT_GE(apiMediaConvertAddImageEffect(job, kSepiaEffect), 1);
        break;
    case Edit::Brightness: ASSERT_GE(apiMediaConvertAdjustBCS(job, 40, 0, 0), 1); break;
    }
}

// Where the mark's white lies, on the light's grid (half the picture's size).
struct MarkBox {
    int x, y, w, h;
};

MarkBox markBox(Edit edit) {
    switch (edit) {
    case Edit::Caption: return {0, 125, 235, 55};  // the line, left of the white column
    case Edit::TextMark: return {95, 135, 50, 20};
    default: return {(kLogoLeft + 8) / 2, (kLogoTop + 8) / 2, 24, 24};  // the logo's white half
    }
}

std::string stated(const std::string& file, const char* field) {
    const std::string text = streamField(file, "v", field);
    return text.substr(0, text.find('\n'));
}

// A dark channel beside a bright one (the red of the green column) is where the kept file's
// coding shows: the clip's flat columns hold a few dozen kbit/s, the kept file codes at the
// source's rate, and a step of the chroma there moves that channel by 7 levels with the encoder's
// threads of an eight-core machine and by 15 with those of a two-core one. The light an edit
// puts in the wrong place moved it by 25 or more.
std::string differences(const SdrMean& kept, const SdrMean& tile, int tolerance) {
    for (int c = 0; c < 3; ++c) {
        const bool dark = kept.rgb[c] < 96 && tile.rgb[c] < 96;
        if (std::abs(kept.rgb[c] - tile.rgb[c]) > (dark ? 2 * tolerance : tolerance))
            return kept.text() + " (the SDR tile " + tile.text() + ")";
    }
    return "";
}

class HdrEditInSourceLight : public ::testing::TestWithParam<EditCase> {};

TEST_P(HdrEditInSourceLight, ShowsAsThePreviewWithMarksAtReferenceWhite) {
    const EditCase& c = GetParam();
    TempDir dir;
    const std::string source = hdrClipIn(dir, c.clip), kept = dir.file("kept.mp4");
    // The first 1.2 s: the edit shows from the first picture on.
    ASSERT_EQ(runConvert(source, kept, [&](void* job) {
                  ASSERT_GE(apiMediaConvertSetCutTime(job, 0, kEnd_us), 1);
                  addEdit(job, c, dir);
              }),
              1);
    EXPECT_TRUE(decodesCleanly(kept));
    const std::string transfer = hdrClipTransfer(c.clip);
    const bool pq = transfer == "smpte2084";
    EXPECT_EQ(stated(kept, "pix_fmt"), "yuv420p10le");
    EXPECT_EQ(stated(kept, "color_transfer"), transfer);

    const HdrLight light = hdrLight(kept, kAt, transfer);
    ASSERT_TRUE(light.read());
    // Nothing the edit adds is brighter than 1000 cd/m2 (HLG: its top), give or take the coding's
    // ringing at a sharp edge of that light.
    EXPECT_LE(light.brightest(), pq ? 1150.0 : 1.0) << "the brightest light of the picture";

    if (c.edit == Edit::Caption || c.edit == Edit::TextMark || c.edit == Edit::Logo) {
        const MarkBox box = markBox(c.edit);
        // Above the columns' own light (75 % primaries: under 130 cd/m2, HLG 0.66).
        const double white = light.drawnLight(box.x, box.y, box.w, box.h, pq ? 150.0 : 0.68);
        if (pq) {
            EXPECT_GT(white, 160.0) << "the mark's white, cd/m2";
            EXPECT_LT(white, 250.0) << "the mark's white, cd/m2";
        } else {
            EXPECT_GT(white, 0.70) << "the mark's white, HLG signal";
            EXPECT_LT(white, 0.80) << "the mark's white, HLG signal";
        }
    }
    if (c.edit == Edit::Caption || c.edit == Edit::TextMark) return;

    // The same edit coded as SDR: what the preview and the MP4 tile show.
    const std::string tile = dir.file("tile.mp4");
    ASSERT_EQ(runConvert(source, tile, [&](void* job) {
                  apiMediaConvertSetVcodec(job, "h264");
                  ASSERT_GE(apiMediaConvertSetCutTime(job, 0, kEnd_us), 1);
                  addEdit(job, c, dir);
              }),
              1);
    if (c.edit == Edit::Logo) {
        // The logo's red half as red as SDR shows it: the tone map bends its red by a few levels;
        // its weak channels are left to the coding (a dark channel beside a bright one in PQ).
        const int x = kLogoLeft + logoWidth(c) / 2 + 8, y = kLogoTop + 8;
        const int w = logoWidth(c) / 2 - 16, h = logoHeight(c) - 16;
        const SdrMean red = sdrShownMean(kept, kAt, x, y, w, h), tile_red = sdrShownMean(tile, kAt, x, y, w, h);
        ASSERT_TRUE(red.read && tile_red.read);
        const double saturation = (red.rgb[0] - std::min(red.rgb[1], red.rgb[2])) / std::max(red.rgb[0], 1.0);
        EXPECT_LE(std::abs(red.rgb[0] - tile_red.rgb[0]), 14) << red.text() << " (the SDR tile " << tile_red.text() << ")";
        EXPECT_GE(saturation, 0.85) << red.text();
        return;
    }
    // Within a few levels.
    for (int column = 0; column < 4; ++column) {
        const int x = column * 160 + 30, y = 100;
        EXPECT_EQ(differences(sdrShownMean(kept, kAt, x, y, 100, 160), sdrShownMean(tile, kAt, x, y, 100, 160), 8), "")
            << "column " << column;
    }
}

INSTANTIATE_TEST_SUITE_P(KeepOriginal, HdrEditInSourceLight, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<EditCase>& info) { return std::string(info.param.name); });

}  // namespace hdr_edit_light
}  // namespace
}  // namespace kestrel::test
