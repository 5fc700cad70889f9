// Keep-original cuts of a source whose every picture is a key frame (MJPEG, as cameras write it
// in AVI): whatever the range, even with ends halfway between two pictures, the cut holds the
// pictures the range rule gives (those starting from its start up to its end), every one copied
// as the source coded it, and none coded again.
#include <gtest/gtest.h>

#include <cmath>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/mediacore/media_core.h"
#include "tests/engine/engine_test_helpers.h"
#include "tests/support/media_fixtures.h"
#include "tests/support/media_matrix.h"
#include "tests/support/media_oracle.h"
#include "tests/support/oracle/command_line.h"
#include "tests/support/packet_hashes.h"
#include "tests/support/temp_dir.h"

namespace kestrel::test {
namespace engine_intra_only_cut_test {
namespace {

// 4 s of MJPEG at 25 frames a second in AVI, no sound.
const std::string& mjpeg25() {
    static TempDir* folder = new TempDir();  // lives for the whole program
    static const std::string path = [] {
        const std::string p = folder->file("mjpeg25.avi");
        std::string printed;
        const int rc = runCommand(commandLine("ffmpeg", {"-hide_banner", "-loglevel", "error", "-nostdin", "-y", "-f", "lavfi",
                                                          "-i", "testsrc2=size=320x240:rate=25:duration=4", "-c:v", "mjpeg",
                                                          "-pix_fmt", "yuvj420p", "-q:v", "3", p}),
                                  &printed);
        if (rc != 0) throw std::runtime_error("ffmpeg could not make the MJPEG source: " + printed);
        return p;
    }();
    return path;
}

struct IntraCut {
    const char* name;
    bool camera;  // the matrix's camera row (15 fps, PCM sound), else the 25 fps file
    double start_s, end_s;
};

const IntraCut kCuts[] = {
    {"BothEndsHalfwayAt25", false, 1.5, 3.5},
    {"EndHalfwayAt25", false, 0.4, 2.5},
    {"StartHalfwayAt25", false, 0.5, 2.4},
    {"BothEndsHalfwayAt15WithSound", true, 0.5, 2.5},
};

class IntraOnlyCut : public ::testing::TestWithParam<IntraCut> {};

TEST_P(IntraOnlyCut, HoldsTheRangesPicturesEachCopied) {
    const IntraCut& cut = GetParam();
    TempDir dir;
    const std::string src = cut.camera ? matrixFileIn(dir, "mjpeg") : mjpeg25();
    const std::string out = dir.file("cut.avi");
    ASSERT_EQ(runConvert(src, out,
                         [&](void* job) {
                             ASSERT_GE(apiMediaConvertSetCutTime(job, std::llround(cut.start_s * 1e6), std::llround(cut.end_s * 1e6)),
                                       1);
                         }),
              1);
    const auto [first, end] = framesInRange(videoFrameTimes(src), cut.start_s, cut.end_s);
    EXPECT_TRUE(decodesCleanly(out));
    EXPECT_TRUE(showsSourceFrames(mapFrames(out, src), first, end));
    // Copied, not coded again: every packet of the cut is one of the source's as it was coded.
    const QSet<QString> packets = videoPacketHashes(out);
    EXPECT_EQ(packets.size(), end - first);
    EXPECT_EQ(QSet<QString>(packets).intersect(videoPacketHashes(src)).size(), packets.size());
    if (cut.camera) {
        EXPECT_TRUE(declaredLengthIsDecoded(out));
        const SoundLevels sound = soundLevels(out);
        EXPECT_TRUE(soundThroughout(sound, 0.05, cut.end_s - cut.start_s - 0.05)) << sound.describe();
    }
}

INSTANTIATE_TEST_SUITE_P(Mjpeg, IntraOnlyCut, ::testing::ValuesIn(kCuts), [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace engine_intra_only_cut_test
}  // namespace kestrel::test
