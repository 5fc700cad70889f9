// The decode check's run also writes the frame mapping's thumbnails, and mapping an output runs that
// run first, so an output checked and mapped in either order is decoded once: the mapping is the one
// its own decode gives, it still names a lost or doubled frame, a damaged output still fails the
// check with what its decode alone says, and a file rewritten in place is decoded afresh.
#include "tests/oracle/oracle_media.h"
#include "tests/support/media_fixtures.h"
#include "tests/support/media_oracle.h"
#include "tests/support/oracle/command_line.h"
#include "tests/support/temp_dir.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cstdlib>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <regex>

namespace kestrel::test {
namespace carried_thumbnails_test {

// A copy of a file with bytes no other test's file has (the copy's folder in its metadata), so
// nothing cached by content answers for it.
std::string ownCopy(const TempDir& dir, const std::string& from, const std::string& name) {
    const std::string path = dir.file(name);
    runFfmpeg({"-i", from, "-map", "0", "-c", "copy", "-metadata", "comment=" + dir.path(), path});
    return path;
}

std::string bytesOf(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// While it lives, no program can be started by name: a check that still answers ran none.
class NoProgramsOnPath {
public:
    explicit NoProgramsOnPath(const std::string& empty_folder) : saved_(std::getenv("PATH") ? std::getenv("PATH") : "") {
        ::setenv("PATH", empty_folder.c_str(), 1);
    }
    ~NoProgramsOnPath() { ::setenv("PATH", saved_.c_str(), 1); }
    NoProgramsOnPath(const NoProgramsOnPath&) = delete;
    NoProgramsOnPath& operator=(const NoProgramsOnPath&) = delete;

private:
    std::string saved_;
};

TEST(CarriedThumbnails, CheckedFilesAreMappedWithoutADecodeOfTheirOwnAndChangedOnesAfresh) {
    const TempDir dir;
    const std::string source = ownCopy(dir, sourceOf(Pattern::testsrc2), "source.mp4");
    const std::string lost = ownCopy(dir, outputOf(Pattern::testsrc2, "lost-41"), "lost.mp4");
    const std::string doubled = ownCopy(dir, outputOf(Pattern::testsrc2, "doubled-12"), "doubled.mp4");
    ASSERT_TRUE(decodesCleanly(source));
    ASSERT_TRUE(decodesCleanly(lost));

    const std::string empty = dir.file("no-programs");
    ASSERT_TRUE(QDir().mkpath(QString::fromStdString(empty)));
    FrameMapping carried;
    {
        const NoProgramsOnPath no_programs(empty);
        carried = mapFrames(lost, source);
    }
    ASSERT_TRUE(carried.error.empty()) << carried.error;
    ASSERT_EQ(carried.outputFrames(), 74) << carried.describe();
    const auto result = showsSourceFrames(carried, 0, 75);
    EXPECT_FALSE(result);
    EXPECT_TRUE(contains(result.message(), "source frame 41 missing")) << result.message();

    // The same bytes under other names, decoded by their own runs, give the same thumbnails.
    const MappingOptions options;
    const std::vector<std::pair<std::string, const std::vector<std::vector<uint8_t>>*>> decoded{
        {source, &carried.source_thumbnails}, {lost, &carried.output_thumbnails}};
    for (const auto& [file, thumbnails] : decoded) {
        const std::string again = dir.file("again-" + QFileInfo(QString::fromStdString(file)).fileName().toStdString());
        ASSERT_TRUE(QFile::copy(QString::fromStdString(file), QString::fromStdString(again)));
        DecodedFrames own(again, "gray", options.thumbnail_width, options.thumbnail_height, "area");
        std::vector<std::vector<uint8_t>> pictures;
        Picture picture;
        while (own.next(picture)) pictures.push_back(picture.bytes);
        ASSERT_TRUE(own.problem().empty()) << own.problem();
        EXPECT_TRUE(pictures == *thumbnails) << again;
    }

    // The checked file rewritten in place (same name and inode) with the doubled frame's bytes.
    {
        const std::string bytes = bytesOf(doubled);
        std::ofstream out(lost, std::ios::binary | std::ios::trunc);
        out.write(bytes.data(), std::streamsize(bytes.size()));
        ASSERT_TRUE(out.flush());
    }
    const FrameMapping changed = mapFrames(lost, source);
    ASSERT_TRUE(changed.error.empty()) << changed.error;
    EXPECT_EQ(changed.outputFrames(), 76) << changed.describe();
    const auto doubled_result = showsSourceFrames(changed, 0, 75);
    EXPECT_FALSE(doubled_result);
    EXPECT_TRUE(contains(doubled_result.message(), "source frame 12 appears twice")) << doubled_result.message();
}

TEST(CarriedThumbnails, MappedOutputsAreCheckedWithoutARunOfTheirOwnAndADamagedOneStillFails) {
    const TempDir dir;
    const std::string source = ownCopy(dir, sourceOf(Pattern::testsrc2), "source.mp4");
    const std::string output = ownCopy(dir, outputOf(Pattern::testsrc2, "faststart"), "output.mp4");
    const FrameMapping mapped = mapFrames(output, source);
    ASSERT_TRUE(mapped.error.empty()) << mapped.error;
    EXPECT_TRUE(showsSourceFrames(mapped, 0, 75));
    const std::string empty = dir.file("no-programs");
    ASSERT_TRUE(QDir().mkpath(QString::fromStdString(empty)));
    {
        const NoProgramsOnPath no_programs(empty);
        EXPECT_TRUE(decodesCleanly(output));
        EXPECT_TRUE(soundThroughout(soundLevels(output), 0.0, 2.9));
    }

    // The same output with its last bytes damaged, mapped first: the check still fails, with what
    // the decode of its streams to nothing alone says.
    const std::string damaged = dir.file("damaged.mp4");
    {
        std::string bytes = bytesOf(output);
        ASSERT_GT(bytes.size(), 3000u);
        uint32_t state = 12345;
        for (size_t i = bytes.size() - 3000; i < bytes.size(); ++i) {
            state = state * 1103515245u + 12345u;
            bytes[i] = char(state >> 16);
        }
        std::ofstream out(damaged, std::ios::binary);
        out.write(bytes.data(), std::streamsize(bytes.size()));
        ASSERT_TRUE(out.flush());
    }
    mapFrames(damaged, source);
    std::string alone;
    const int exit_code = runCommand(commandLine("ffmpeg", {"-hide_banner", "-nostdin", "-v", "error", "-threads", "1",
                                                            "-i", damaged, "-map", "0:v?", "-map", "0:a?",
                                                            "-enc_time_base", "-1", "-f", "null", "-"}),
                                     &alone);
    const DecodeCheck check = checkDecode(damaged);
    EXPECT_FALSE(check.clean());
    EXPECT_EQ(check.exit_code, exit_code);
    const auto withoutAddresses = [](const std::string& text) {
        const std::string lines = std::regex_replace(text, std::regex(" @ 0x[0-9a-f]+\\]"), "]");
        return lines.substr(0, lines.find_last_not_of(" \t\r\n") + 1);
    };
    EXPECT_NE(check.printed, "");
    EXPECT_EQ(withoutAddresses(check.printed), withoutAddresses(alone));
}

}  // namespace carried_thumbnails_test
}  // namespace kestrel::test
