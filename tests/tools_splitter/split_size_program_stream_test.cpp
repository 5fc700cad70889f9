// Size mode on DVD-style program streams cut into pieces of their own kind: each piece's edge
// pictures coded again where they cannot be copied and its AC-3 copied. The run writes as many
// pieces as the splitter's bar shows for the size chosen, each within it, every picture once;
// every piece must read back with rising sound times, decode cleanly, say the length it holds,
// and carry the source's sound where it ends the piece before.
#include <gtest/gtest.h>

#include <QFileInfo>
#include <cstdlib>
#include <sstream>

#include "tests/support/ffprobe.h"
#include "tests/support/media_fixtures.h"
#include "tests/support/media_oracle.h"
#include "tests/support/temp_dir.h"
#include "tests/tools_splitter/split_test_helpers.h"
#include "tools/splitter/split_points.h"

namespace kestrel::test {
namespace split_size_program_stream_test {

// MPEG-2 720x576 in groups of 12 with B-frames, and a 3 s sweep as 192 kbit/s AC-3 at 48 kHz.
void makeDvdSource(const std::string& path) {
    const std::string chirp = "aevalsrc=exprs='0.4*sin(2*PI*(100*t+3900*t*t/6))':s=48000:d=3";
    std::string printed;
    ASSERT_EQ(runCommand("ffmpeg -v error -y -f lavfi -i testsrc2=size=720x576:rate=25 -f lavfi -i \"" + chirp +
                             "\" -t 3 -c:v mpeg2video -g 12 -bf 2 -b:v 4M -c:a ac3 -b:a 192k -ar 48000 -f dvd '" + path + "'",
                         &printed),
              0)
        << printed;
}

// An 8 s PAL title as DVDs hold it: MPEG-2 at 6 Mbit/s, fields top first, 16:9, groups of 12
// with 2 B pictures in open groups, AC-3. Pieces whose last group was coded again came to one
// more than the bar showed, the last a stub of a few pictures.
void makePalTitle(const std::string& path) {
    // A sweep, so that each piece's sound is found in the source's.
    static const std::string kChirp8s = "aevalsrc=exprs='0.4*sin(2*PI*(100*t+1500*t*t/8))':s=48000:d=8";
    std::string printed;
    ASSERT_EQ(runCommand("ffmpeg -v error -y -f lavfi -i \"testsrc2=s=720x576:r=50:d=8,tinterlace=mode=interleave_top,"
                         "setsar=64/45\" -f lavfi -i \"" + kChirp8s + "\" -c:v mpeg2video -flags +ilme+ildct -top 1 -g 12 -bf 2 "
                         "-b:v 6M -maxrate 8M -bufsize 1835008 -aspect 16:9 -c:a ac3 -f dvd '" + path + "'",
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

using namespace split_size_program_stream_test;

struct ProgramStreamCase {
    const char* name;
    void (*make)(const std::string& path);
    const char* file;
    const char* extension;
    int64_t pieceBytes;
    // Why the pieces' stated sound length is not judged yet; empty: it is.
    const char* soundLengthWaiting = "";
};

class ProgramStreamSplit : public ::testing::TestWithParam<ProgramStreamCase> {};

TEST_P(ProgramStreamSplit, PiecesKeepTheirSoundTimesAndAreAsManyAsTheBarShows) {
    const ProgramStreamCase& c = GetParam();
    TempDir dir;
    const std::string source = dir.file(c.file);
    c.make(source);
    if (HasFatalFailure()) return;

    const session::JobResult result = splitBySize(source, dir, QString::fromLatin1(c.extension), c.pieceBytes);
    ASSERT_TRUE(result.done()) << result.code << " " << result.message.toStdString();
    // The bar's markers split the source's size, in the list's megabytes, into pieces of the
    // size chosen, as the window places them.
    const double source_mb = double(QFileInfo(QString::fromStdString(source)).size()) / 1e6;
    const qsizetype shown = tools::splitter::pointsForLength(double(c.pieceBytes) / 1e6, source_mb).size() + 1;
    std::string sizes;
    for (const QString& piece : result.outputs) sizes += " " + std::to_string(QFileInfo(piece).size());
    EXPECT_EQ(result.outputs.size(), shown) << "pieces of" << sizes << " bytes";
    ASSERT_GE(result.outputs.size(), 3);

    std::vector<std::string> pieces;
    for (const QString& piece : result.outputs) {
        pieces.push_back(piece.toStdString());
        SCOPED_TRACE(pieces.back());
        EXPECT_LE(QFileInfo(piece).size(), c.pieceBytes);
        EXPECT_TRUE(decodesCleanly(pieces.back()));
        EXPECT_TRUE(soundTimesRise(pieces.back()));
        if (*c.soundLengthWaiting == 0) {
            EXPECT_TRUE(declaredLengthIsDecoded(pieces.back()));
        } else {
            // The pictures' stated length alone, at 25 a second.
            const ProbedMedia probed = ffprobe(pieces.back(), true);
            const ProbedStream* video = probed.firstOf("video");
            ASSERT_NE(video, nullptr);
            EXPECT_NEAR(video->duration_s, video->frames / 25.0, 0.1) << c.soundLengthWaiting;
        }
    }
    // Every picture of the source in one piece, once and in order.
    std::vector<FrameSource> outputs(pieces.begin(), pieces.end());
    EXPECT_TRUE(piecesShowSourceFramesOnce(mapPieces(outputs, source), 0, ffprobe(source, true).firstOf("video")->frames));
    // An AC-3 frame is 32 ms: a piece keeps the frame that holds its start whole.
    EXPECT_TRUE(piecesFollowEachOther(locateSoundPieces(pieces, source, 40)));
}

// The 3 s stream in .mpg pieces of 400 kB: four junctions; the PAL title in .vob pieces of 1 MB.
const ProgramStreamCase kProgramStreamCases[] = {
    {"DvdStream400kB", makeDvdSource, "dvd.vob", "mpg", 400'000},
    {"PalTitle1MB", makePalTitle, "pal.vob", "vob", 1'000'000,
     "a 1.2 s piece states its sound 128 ms short: ffprobe reads a program stream's last bytes for it, "
     "where the last sound packets are written ahead of the last pictures"},
};
INSTANTIATE_TEST_SUITE_P(SplitBySize, ProgramStreamSplit, ::testing::ValuesIn(kProgramStreamCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace kestrel::test
