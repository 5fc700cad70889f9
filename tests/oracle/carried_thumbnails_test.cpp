// The decode check's run also writes the frame mapping's thumbnails, so mapping a checked file
// runs no ffmpeg of its own: the mapping it gives is the one its own decode gives, it still names a
// lost or doubled frame, and a file rewritten in place after the check is decoded afresh.
#include "tests/oracle/oracle_media.h"
#include "tests/support/media_oracle.h"
#include "tests/support/temp_dir.h"

#include <QDir>
#include <QFile>
#include <cstdlib>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>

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
    const std::string source_again = dir.file("source-again.mp4");
    const std::string lost_again = dir.file("lost-again.mp4");
    ASSERT_TRUE(QFile::copy(QString::fromStdString(source), QString::fromStdString(source_again)));
    ASSERT_TRUE(QFile::copy(QString::fromStdString(lost), QString::fromStdString(lost_again)));
    const FrameMapping own = mapFrames(lost_again, source_again);
    ASSERT_TRUE(own.error.empty()) << own.error;
    EXPECT_TRUE(carried.source_thumbnails == own.source_thumbnails);
    EXPECT_TRUE(carried.output_thumbnails == own.output_thumbnails);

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

}  // namespace carried_thumbnails_test
}  // namespace kestrel::test
