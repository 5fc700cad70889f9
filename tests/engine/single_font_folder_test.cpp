// The fonts folder a subtitle is burnt in with: a private folder holding the chosen font alone
// (libass loads every file of it), made once and reused, and the font's own folder whenever such
// a folder cannot be had.
#include "engine/core/subtitle/single_font_folder.h"
#include "engine/core/subtitle/font_family.h"

#include "tests/engine/engine_test_helpers.h"
#include "tests/support/media_fixtures.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <vector>

namespace single_font_folder_test {

using kestrel::engine::singleFontFolder;
using kestrel::engine::singleFontFolderIn;
namespace kt = kestrel::test;
namespace fs = std::filesystem;

// Installed with the program's dependencies (fonts-dejavu-core).
const std::string kSystemFonts = "/usr/share/fonts/truetype/dejavu/";

// dir/fonts holding links to three DejaVu faces.
std::string folderOfSeveralFonts(const kt::TempDir& dir) {
    const std::string fonts = dir.file("fonts");
    fs::create_directory(fonts);
    for (const char* name : {"DejaVuSans.ttf", "DejaVuSerif.ttf", "DejaVuSansMono.ttf"})
        fs::create_symlink(kSystemFonts + name, fonts + "/" + name);
    return fonts;
}

int permissions(const std::string& path) {
    struct stat st {};
    return ::lstat(path.c_str(), &st) == 0 ? int(st.st_mode & 07777) : -1;
}

TEST(SingleFontFolder, HoldsTheChosenFontAloneAndIsMadeOnce) {
    kt::TempDir dir;
    const std::string fonts = folderOfSeveralFonts(dir);
    const std::string base = dir.file("base");
    const std::string serif = fonts + "/DejaVuSerif.ttf";

    const std::string folder = singleFontFolderIn(base, serif);
    ASSERT_NE(folder, fonts);
    EXPECT_EQ(permissions(base), 0700);
    EXPECT_EQ(kt::folderEntries(folder), std::vector<std::string>{"DejaVuSerif.ttf"});
    EXPECT_EQ(kt::readBytes(folder + "/DejaVuSerif.ttf"), kt::readBytes(kSystemFonts + "DejaVuSerif.ttf"));
    EXPECT_EQ(kestrel::engine::fontFamilyName(folder + "/DejaVuSerif.ttf"), "DejaVu Serif");
    EXPECT_EQ(singleFontFolderIn(base, serif), folder);

    // A link turned to another file is put back.
    fs::remove(folder + "/DejaVuSerif.ttf");
    fs::create_symlink(kSystemFonts + "DejaVuSans.ttf", folder + "/DejaVuSerif.ttf");
    EXPECT_EQ(singleFontFolderIn(base, serif), folder);
    EXPECT_EQ(fs::read_symlink(folder + "/DejaVuSerif.ttf"), fs::path(serif));

    // Another font has a folder of its own; several asking at once all get it whole.
    const std::string mono = fonts + "/DejaVuSansMono.ttf";
    std::vector<std::string> answers(6);
    std::vector<std::thread> askers;
    for (std::string& answer : answers) askers.emplace_back([&] { answer = singleFontFolderIn(base, mono); });
    for (std::thread& asker : askers) asker.join();
    for (const std::string& answer : answers) EXPECT_EQ(answer, answers[0]);
    EXPECT_NE(answers[0], folder);
    EXPECT_NE(answers[0], fonts);
    EXPECT_EQ(kt::folderEntries(answers[0]), std::vector<std::string>{"DejaVuSansMono.ttf"});
    // No temporary link is left behind.
    EXPECT_EQ(kt::folderEntries(base).size(), 2u);

    // The user's own folder under the temporary folder.
    const std::string own = singleFontFolder(serif);
    EXPECT_NE(own, fonts);
    EXPECT_EQ(fs::path(own).parent_path().parent_path(), fs::temp_directory_path());
    EXPECT_EQ(kt::folderEntries(own), std::vector<std::string>{"DejaVuSerif.ttf"});
}

TEST(SingleFontFolder, TheFontsOwnFolderWhenNoPrivateFolderCanBeHad) {
    kt::TempDir dir;
    const std::string fonts = folderOfSeveralFonts(dir);
    const std::string font = fonts + "/DejaVuSans.ttf";
    kt::writeBytes(dir.file("plain-file"), "x");
    const std::string real = dir.file("real");
    fs::create_directory(real);
    fs::permissions(real, fs::perms::owner_all, fs::perm_options::replace);
    fs::create_symlink(real, dir.file("link-to-real"));
    const std::string open = dir.file("open");
    fs::create_directory(open);
    fs::permissions(open, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                              fs::perms::others_read | fs::perms::others_exec,
                    fs::perm_options::replace);

    const struct {
        const char* name;
        std::string base, font;
    } cases[] = {
        {"a base that cannot be made", dir.file("plain-file/base"), font},
        {"a base that is a link", dir.file("link-to-real"), font},
        {"a base others may read", open, font},
        {"a font that is not there", dir.file("base"), fonts + "/Missing.ttf"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(singleFontFolderIn(c.base, c.font), fonts);
    }
    EXPECT_TRUE(kt::folderEntries(real).empty());
    EXPECT_TRUE(kt::folderEntries(open).empty());
}

}  // namespace single_font_folder_test
