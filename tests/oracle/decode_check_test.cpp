// The oracle's decode check: silent on a sound file, and reporting what ffmpeg printed for a
// file whose last bytes are damaged.
#include "tests/oracle/oracle_media.h"
#include "tests/support/media_fixtures.h"
#include "tests/support/media_oracle.h"
#include "tests/support/oracle/command_line.h"

#include <gtest/gtest.h>

#include <QFile>
#include <regex>

namespace kestrel::test {
namespace {

// A copy of the file with its last `count` bytes overwritten by fixed pseudo-random bytes.
std::string withDamagedTail(const std::string& from, const std::string& name, int count) {
    const std::string to = oracleMediaPath(name);
    QFile::remove(QString::fromStdString(to));
    EXPECT_TRUE(QFile::copy(QString::fromStdString(from), QString::fromStdString(to)));
    QFile file(QString::fromStdString(to));
    EXPECT_TRUE(file.open(QIODevice::ReadWrite));
    uint32_t state = 12345;
    QByteArray garbage;
    for (int i = 0; i < count; ++i) {
        state = state * 1103515245u + 12345u;
        garbage.append(char(state >> 16));
    }
    file.seek(file.size() - count);
    file.write(garbage);
    return to;
}

TEST(DecodeCheck, SoundFileDecodesWithoutAWord) {
    const DecodeCheck check = checkDecode(sourceOf(Pattern::testsrc2));
    EXPECT_TRUE(check.clean()) << check.describe();
    EXPECT_EQ(check.exit_code, 0);
    EXPECT_EQ(check.printed, "");
}

TEST(DecodeCheck, DamagedTailIsReportedWithWhatTheDecoderSaid) {
    const std::string& whole = outputOf(Pattern::testsrc2, "faststart");
    ASSERT_TRUE(decodesCleanly(whole));
    const std::string damaged = withDamagedTail(whole, "damaged-tail.mp4", 3000);

    const DecodeCheck check = checkDecode(damaged);
    EXPECT_FALSE(check.clean());
    EXPECT_NE(check.printed.find("error"), std::string::npos) << check.printed;
    EXPECT_NE(check.describe().find(damaged + " does not decode cleanly"), std::string::npos) << check.describe();
    EXPECT_NE(check.describe().find(check.printed), std::string::npos) << check.describe();
}

// The check decodes a file's sound for the sound checks in the same run; what it reports of a
// damaged file with sound is what the decode of its streams to nothing alone reports.
TEST(DecodeCheck, DamagedFileWithSoundIsReportedAsItsDecodeAloneReportsIt) {
    const std::string damaged = withDamagedTail(outputOf(Pattern::testsrc2, "faststart"), "damaged-sound.mp4", 3000);
    std::string alone;
    const int exit_code = runCommand(commandLine("ffmpeg", {"-hide_banner", "-nostdin", "-v", "error", "-threads", "1",
                                                            "-i", damaged, "-map", "0:v?", "-map", "0:a?",
                                                            "-enc_time_base", "-1", "-f", "null", "-"}),
                                     &alone);
    const DecodeCheck check = checkDecode(damaged);
    EXPECT_FALSE(check.clean());
    EXPECT_EQ(check.exit_code, exit_code);
    // The same lines, but for where each decoder lay in memory ("[h264 @ 0x55d0c4a1e2c0]").
    const auto withoutAddresses = [](const std::string& text) {
        const std::string lines = std::regex_replace(text, std::regex(" @ 0x[0-9a-f]+\\]"), "]");
        return lines.substr(0, lines.find_last_not_of(" \t\r\n") + 1);
    };
    EXPECT_NE(check.printed, "");
    EXPECT_EQ(withoutAddresses(check.printed), withoutAddresses(alone));
}

TEST(DecodeCheck, PicturesWithoutSoundDecodeWithoutAWord) {
    for (const char* name : {"lost-41", "small"}) {
        const DecodeCheck check = checkDecode(outputOf(Pattern::testsrc2, name));
        EXPECT_TRUE(check.clean()) << check.describe();
        EXPECT_EQ(check.printed, "");
    }
}

TEST(DecodeCheck, UnreadableFileIsNotClean) {
    const std::string path = oracleMediaPath("not-media.mp4");
    writeBytes(path, std::string(4096, 'x'));
    const auto result = decodesCleanly(path);
    EXPECT_FALSE(result);
    EXPECT_NE(std::string(result.message()).find("not-media.mp4: Invalid data"), std::string::npos) << result.message();
}

}  // namespace
}  // namespace kestrel::test
