// Size mode on a DVD-style program stream cut into .mpg pieces: each piece's picture is coded
// again and its AC-3 copied, and every piece must read back with rising sound times, decode
// cleanly, say the length it holds, and carry the source's sound where it ends the piece before.
#include <gtest/gtest.h>

#include <QFileInfo>
#include <cstdlib>
#include <sstream>

#include "tests/support/media_fixtures.h"
#include "tests/support/media_oracle.h"
#include "tests/support/temp_dir.h"
#include "tests/tools_splitter/split_test_helpers.h"

namespace kestrel::test {
namespace split_size_program_stream_test {

// MPEG-2 720x576 in groups of 12 with B-frames, and a 3 s sweep as 192 kbit/s AC-3 at 48 kHz:
// four pieces of 400 kB, three junctions, each piece coded again.
void makeDvdSource(const std::string& path) {
    const std::string chirp = "aevalsrc=exprs='0.4*sin(2*PI*(100*t+3900*t*t/6))':s=48000:d=3";
    std::string printed;
    ASSERT_EQ(runCommand("ffmpeg -v error -y -f lavfi -i testsrc2=size=720x576:rate=25 -f lavfi -i \"" + chirp +
                             "\" -t 3 -c:v mpeg2video -g 12 -bf 2 -b:v 4M -c:a ac3 -b:a 192k -ar 48000 -f dvd '" + path + "'",
                         &printed),
              0)
        << printed;
}

::testing::AssertionResult soundTimesRise(const std::string& path) {
    std::string printed;
    runCommand("ffprobe -v error -select_streams a:0 -show_entries packet=dts -of csv=p=0 '" + path + "'", &printed);
    std::istringstream lines(printed);
    long long last = 0;
    int count = 0;
    for (std::string line; std::getline(lines, line);) {
        if (line.empty() || line == "N/A") continue;
        const long long dts = std::atoll(line.c_str());
        if (count++ > 0 && dts <= last) return ::testing::AssertionFailure() << path << ": sound packet " << count - 1 << " at " << dts << " after " << last;
        last = dts;
    }
    if (count < 2) return ::testing::AssertionFailure() << path << ": only " << count << " sound packets";
    return ::testing::AssertionSuccess();
}

}  // namespace split_size_program_stream_test

TEST(SplitBySize, ProgramStreamPiecesKeepTheirSoundTimes) {
    using namespace split_size_program_stream_test;
    TempDir dir;
    const std::string source = dir.file("dvd.vob");
    makeDvdSource(source);

    const session::JobResult result = splitBySize(source, dir, QStringLiteral("mpg"), 400000);
    ASSERT_TRUE(result.done()) << result.code << " " << result.message.toStdString();
    ASSERT_GE(result.outputs.size(), 3);

    std::vector<std::string> pieces;
    for (const QString& piece : result.outputs) {
        pieces.push_back(piece.toStdString());
        EXPECT_TRUE(decodesCleanly(pieces.back()));
        EXPECT_TRUE(soundTimesRise(pieces.back()));
        EXPECT_TRUE(declaredLengthIsDecoded(pieces.back()));
    }
    // An AC-3 frame is 32 ms: a piece keeps the frame that holds its start whole.
    EXPECT_TRUE(piecesFollowEachOther(locateSoundPieces(pieces, source, 40)));
}

}  // namespace kestrel::test
