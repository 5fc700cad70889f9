// A decoded picture is answered from the fixture cache by the file's content: the same bytes give
// the same picture under any name, and a file whose bytes changed is decoded afresh even when its
// name, size, inode and modification time stay as they were.
#include "tests/oracle/oracle_media.h"
#include "tests/support/ffprobe.h"
#include "tests/support/temp_dir.h"

#include <QFile>
#include <fcntl.h>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <sys/stat.h>

namespace kestrel::test {
namespace {

// One frame of a plain colour as raw YUV 4:2:0 in Y4M: every colour gives a file of the same size.
std::string colourFrame(const TempDir& dir, const std::string& colour) {
    const std::string path = dir.file(colour + ".y4m");
    runFfmpeg({"-f", "lavfi", "-i", "color=c=" + colour + ":size=32x16:rate=25:duration=0.04", "-frames:v", "1",
               "-pix_fmt", "yuv420p", path});
    return path;
}

std::string bytesOf(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The mean of one channel (0 red, 1 green, 2 blue) over an RGB24 picture.
double channelMean(const std::vector<unsigned char>& rgb, int channel) {
    double sum = 0;
    for (size_t i = size_t(channel); i < rgb.size(); i += 3) sum += rgb[i];
    return rgb.empty() ? -1 : sum / double(rgb.size() / 3);
}

TEST(DecodedPictureAnswer, ChangedBytesAreDecodedAfreshAndEqualBytesAnsweredAlike) {
    const TempDir dir;
    const std::string red = colourFrame(dir, "red");
    const std::string blue_bytes = bytesOf(colourFrame(dir, "blue"));
    const std::string red_bytes = bytesOf(red);
    ASSERT_EQ(red_bytes.size(), blue_bytes.size());
    ASSERT_NE(red_bytes, blue_bytes);

    const std::vector<unsigned char> first = decodeFrameRGB(red, 0.0, 16, 8);
    ASSERT_EQ(first.size(), 16u * 8u * 3u);
    EXPECT_GT(channelMean(first, 0), 200);
    EXPECT_LT(channelMean(first, 2), 60);
    // Asked again, and under another name, the answer is the same picture.
    EXPECT_EQ(decodeFrameRGB(red, 0.0, 16, 8), first);
    const std::string copy = dir.file("copy.y4m");
    ASSERT_TRUE(QFile::copy(QString::fromStdString(red), QString::fromStdString(copy)));
    EXPECT_EQ(decodeFrameRGB(copy, 0.0, 16, 8), first);

    // The same file rewritten in place with the blue frame's bytes, its time set back: only its
    // content tells it changed.
    struct stat before {};
    ASSERT_EQ(::stat(red.c_str(), &before), 0);
    {
        std::fstream out(red, std::ios::binary | std::ios::in | std::ios::out);
        out.write(blue_bytes.data(), std::streamsize(blue_bytes.size()));
        ASSERT_TRUE(out.flush());
    }
    const struct timespec times[2] = {before.st_atim, before.st_mtim};
    ASSERT_EQ(::utimensat(AT_FDCWD, red.c_str(), times, 0), 0);
    struct stat after {};
    ASSERT_EQ(::stat(red.c_str(), &after), 0);
    ASSERT_EQ(after.st_ino, before.st_ino);
    ASSERT_EQ(after.st_size, before.st_size);

    const std::vector<unsigned char> changed = decodeFrameRGB(red, 0.0, 16, 8);
    ASSERT_EQ(changed.size(), first.size());
    EXPECT_LT(channelMean(changed, 0), 60);
    EXPECT_GT(channelMean(changed, 2), 200);
    // The copy kept the red bytes, and its answer.
    EXPECT_EQ(decodeFrameRGB(copy, 0.0, 16, 8), first);
}

}  // namespace
}  // namespace kestrel::test
