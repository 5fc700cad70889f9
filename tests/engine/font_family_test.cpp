// The family name a subtitle style names its font by, read from the font file's name table
// (a collection's first face), and none from a file that is not a whole font.
#include "engine/core/subtitle/font_family.h"

#include "tests/support/media_fixtures.h"
#include "tests/support/temp_dir.h"

#include <fstream>
#include <gtest/gtest.h>
#include <string>

namespace font_family_test {

// Installed with the program's dependencies (fonts-dejavu-core, fonts-noto-cjk).
const std::string kFace = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
const std::string kCollection = "/usr/share/fonts/opentype/noto/NotoSansCJK-Regular.ttc";

std::string firstBytes(const std::string& path, size_t count) {
    std::ifstream in(path, std::ios::binary);
    std::string bytes(count, '\0');
    in.read(bytes.data(), std::streamsize(count));
    bytes.resize(size_t(in.gcount()));
    return bytes;
}

TEST(FontFamily, ReadFromAFaceOrACollectionsFirstFaceAndNoneFromOtherFiles) {
    kestrel::test::TempDir dir;
    // The collection's header and the start of its first face: the tables lie past the end.
    const std::string cut = dir.file("cut.ttc");
    kestrel::test::writeBytes(cut, firstBytes(kCollection, 64));
    const std::string words = dir.file("words.ttf");
    kestrel::test::writeBytes(words, "not a font, only some words that fill more than a header");
    const struct {
        std::string path;
        std::string family;
    } cases[] = {
        {kFace, "DejaVu Sans"},
        {kCollection, "Noto Sans CJK JP"},
        {cut, ""},
        {words, ""},
        {dir.file("missing.ttf"), ""},
    };
    for (const auto& c : cases) EXPECT_EQ(kestrel::engine::fontFamilyName(c.path), c.family) << c.path;
}

}  // namespace font_family_test
