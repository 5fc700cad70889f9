// A caption burnt in with a font chosen from a folder of several is drawn in that font: judged
// against ffmpeg's own `subtitles` filter given a folder of that font alone. The font's family is
// one the system does not know, so only the file the export was given can draw it.
#include "engine/core/subtitle/font_family.h"
#include "engine/mediacore/media_core.h"
#include "tests/engine/engine_test_helpers.h"
#include "tests/support/media_fixtures.h"
#include "tests/support/media_oracle.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>

namespace engine_subtitle_font_test {

namespace kt = kestrel::test;
namespace fs = std::filesystem;

// Installed with the program's dependencies (fonts-dejavu-core).
const std::string kSystemFonts = "/usr/share/fonts/truetype/dejavu/";

// Every occurrence of `from` in text, as ASCII and as UTF-16BE, replaced by `to` of its length.
void renameInFont(std::string& text, const std::string& from, const std::string& to) {
    for (bool wide : {false, true}) {
        std::string a, b;
        for (size_t i = 0; i < from.size(); ++i) {
            if (wide) a += '\0', b += '\0';
            a += from[i];
            b += to[i];
        }
        for (size_t at = text.find(a); at != std::string::npos; at = text.find(a, at + b.size())) text.replace(at, a.size(), b);
    }
}

// DejaVu Serif under a family name of its own, which no system font folder holds.
void writeRenamedSerif(const std::string& path) {
    std::string font = kt::readBytes(kSystemFonts + "DejaVuSerif.ttf");
    renameInFont(font, "DejaVu Serif", "Kestrel Test");
    renameInFont(font, "DejaVuSerif", "KestrelTest");
    kt::writeBytes(path, font);
}

TEST(SubtitleFont, TheChosenFontOfAFolderOfSeveralIsTheOneBurntIn) {
    kt::TempDir dir;
    const std::string fonts = dir.file("fonts");
    fs::create_directory(fonts);
    for (const char* name : {"DejaVuSans.ttf", "DejaVuSansMono.ttf"})
        fs::create_symlink(kSystemFonts + name, fonts + "/" + name);
    const std::string chosen = fonts + "/KestrelTest.ttf";
    writeRenamedSerif(chosen);
    ASSERT_EQ(kestrel::engine::fontFamilyName(chosen), "Kestrel Test");
    const std::string alone = dir.file("alone");
    fs::create_directory(alone);
    fs::create_symlink(chosen, alone + "/KestrelTest.ttf");

    const std::string video = dir.file("black.mp4");
    kt::makeColourVideo(video, "black", 1.0, false);
    const std::string subtitle = dir.file("caption.srt");
    kt::writeBytes(subtitle, "1\n00:00:00,000 --> 00:00:05,000\nRag Waxy Bog\n\n");
    const std::string out = dir.file("out.mp4");
    ASSERT_GE(kt::runConvert(video, out, [&](void* job) {
        EXPECT_GE(apiMediaConvertSetVcodec(job, "h264"), 1);
        EXPECT_GE(apiMediaConvertSetVideoBitrate(job, 4000), 1);
        SubtitleRecord record{};
        std::strncpy(record.path, subtitle.c_str(), sizeof record.path - 1);
        std::strncpy(record.font_path, chosen.c_str(), sizeof record.font_path - 1);
        record.position = -1;
        record.font_size = 40;
        record.shadow = 0;
        record.colour = 0xFFFFFF00u;
        record.shadow_colour = record.colour;
        EXPECT_GE(apiMediaConvertSetSubtitle(job, record), 1);
    }), 1);
    EXPECT_TRUE(kt::decodesCleanly(out));

    // 40 video pixels on a 240-row picture are 48 rows of the 288-row script canvas.
    const std::string style = "Fontsize=48,Shadow=0,PrimaryColour=&H00FFFFFF,BackColour=&H00FFFFFF";
    // The video through ffmpeg's own subtitles filter as the oracle decodes it.
    auto reference = [&](const std::string& folder, const std::string& family) {
        kt::FrameSource captioned(video);
        captioned.filter = "subtitles=filename='" + subtitle + "':fontsdir='" + folder + "':force_style='FontName=" +
                           family + "," + style + "'";
        return captioned;
    };
    const kt::CompareOptions options{30, 0.95, false};
    EXPECT_TRUE(kt::framesMatch(out, reference(alone, "Kestrel Test"), options));
    // The comparison tells the fonts apart: the same caption in a sibling of the folder is no match.
    EXPECT_FALSE(kt::framesMatch(out, reference(fonts, "DejaVu Sans"), options));
}

}  // namespace engine_subtitle_font_test
