// Splits of MPEG-2 as camcorders write it (a stream whose sequence header states a VBV buffer
// far smaller than its rate needs), in every split mode: each piece is written, stays MPEG-2 at
// the source's size, pixel shape and field order, keeps at least 80 % of the source's bit rate,
// and every source picture is in exactly one piece. A split that cannot be made says which
// file and why, never a bare code.
#include <gtest/gtest.h>

#include <QFileInfo>
#include <random>
#include <sstream>
#include <vector>

#include "session/export/split/split_job.h"
#include "session/jobs/failure_reasons.h"
#include "tests/support/media_fixtures.h"
#include "tests/support/media_matrix.h"
#include "tests/support/media_oracle.h"
#include "tests/support/real_camera_clip.h"
#include "tests/support/temp_dir.h"
#include "tests/tools_splitter/split_test_helpers.h"
#include "tools/splitter/split_points.h"

namespace kestrel::test {
namespace split_camcorder_mpeg2_test {

using session::JobResult;
using session::SplitJob;
using session::SplitPlan;

JobResult runSplit(SplitPlan plan) {
    SplitJob job(std::move(plan));
    job.start();
    EXPECT_TRUE(waitUntil([&] { return job.isFinished(); }, 240000));
    return job.result();
}

SplitPlan planFor(const std::string& source, const TempDir& dir) {
    SplitPlan plan;
    plan.sourcePath = QString::fromStdString(source);
    plan.folder = QString::fromStdString(dir.file("run"));
    plan.baseName = QStringLiteral("cam-split");
    plan.extension = QFileInfo(plan.sourcePath).suffix();
    return plan;
}

std::string probed(const std::string& path, const std::string& entries) {
    std::string printed;
    runCommand("ffprobe -v error -select_streams v:0 -show_entries " + entries + " -of csv=p=0 '" + path + "'", &printed);
    return printed;
}

// Video bytes and pictures of a file, as ffprobe reads its packets.
struct VideoBytes {
    double bytes = 0;
    int pictures = 0;
};

VideoBytes videoBytes(const std::string& path) {
    std::istringstream lines(probed(path, "packet=size"));
    VideoBytes v;
    for (std::string line; std::getline(lines, line);)
        if (!line.empty()) {
            v.bytes += std::stod(line);
            ++v.pictures;
        }
    return v;
}

struct Mode {
    const char* name;
    QList<double> endFractions;  // empty: size mode
    int64_t pieceLimitBytes = 0;
};

class Mpeg2CamcorderSplit : public ::testing::TestWithParam<Mode> {};

TEST_P(Mpeg2CamcorderSplit, EveryPieceKeepsTheSourcesCodingAndEveryPictureIsInOne) {
    TempDir dir;
    const MatrixRow& row = matrixRow("mpeg2_small_vbv");
    const std::string source = matrixFileIn(dir, row.name);
    SplitPlan plan = planFor(source, dir);
    plan.endFractions = GetParam().endFractions;
    plan.pieceLimitBytes = GetParam().pieceLimitBytes;
    const JobResult result = runSplit(plan);
    ASSERT_TRUE(result.done()) << result.code << " " << result.message.toStdString();
    ASSERT_GE(result.outputs.size(), 2);

    const std::vector<std::string> pieces = toStd(result.outputs);
    std::vector<FrameSource> outputs(pieces.begin(), pieces.end());
    const std::vector<FrameMapping> mapped = mapPieces(outputs, matrixReference(row.name));
    EXPECT_TRUE(piecesShowSourceFramesOnce(mapped, 0, row.frames));
    const std::string wanted_shape = probed(source, "stream=codec_name,width,height,sample_aspect_ratio,field_order");
    const VideoBytes whole = videoBytes(source);
    VideoBytes all;
    for (const std::string& piece : pieces) {
        SCOPED_TRACE(piece);
        EXPECT_TRUE(decodesCleanly(piece));
        EXPECT_TRUE(declaredLengthIsDecoded(piece));
        EXPECT_EQ(probed(piece, "stream=codec_name,width,height,sample_aspect_ratio,field_order"), wanted_shape);
        const VideoBytes v = videoBytes(piece);
        all.bytes += v.bytes;
        all.pictures += v.pictures;
    }
    ASSERT_GT(all.pictures, 0);
    EXPECT_GE(all.bytes / all.pictures, 0.8 * whole.bytes / whole.pictures);
}

INSTANTIATE_TEST_SUITE_P(Modes, Mpeg2CamcorderSplit,
                         ::testing::Values(Mode{"EqualParts", {1.0 / 3, 2.0 / 3, 1.0}, 0},
                                           Mode{"AtPoints", {0.29, 0.71, 1.0}, 0},
                                           Mode{"BySize", {}, 700'000}),
                         [](const auto& info) { return std::string(info.param.name); });

// The video packets of a file, in order: their sizes and which hold key pictures.
struct Packet {
    int64_t size = 0;
    bool key = false;
};

std::vector<Packet> videoPackets(const std::string& path) {
    std::istringstream lines(probed(path, "packet=size,flags"));
    std::vector<Packet> packets;
    for (std::string line; std::getline(lines, line);)
        if (!line.empty()) packets.push_back({std::stoll(line), line.find(",K") != std::string::npos});
    return packets;
}

// Real camcorder footage split by size: as many pieces as the bar showed (the pieces' last
// groups coded again instead of copied made one more), each within the size; every picture in
// one of them, once and in order; and the pictures coded again at the pieces' edges cost about
// what the source's did (a fresh rate control left to itself spent two to four times as much).
// A piece that starts between key pictures starts with one coded again: its cost is weighed
// against the source's key pictures, not the picture it stands for.
TEST(Mpeg2CamcorderSplitBySize, RealFootageCodesThePiecesEdgesNearTheSourcesRate) {
    TempDir dir;
    const std::string source = dir.file("city.mpg");
    std::string why;
    if (!realCameraClip(source, &why)) GTEST_SKIP() << "the real camera clip cannot be had: " << why;
    constexpr int64_t kPieceBytes = 1'000'000;  // "1 MB"
    SplitPlan plan = planFor(source, dir);
    plan.pieceLimitBytes = kPieceBytes;
    const JobResult result = runSplit(plan);
    ASSERT_TRUE(result.done()) << result.code << " " << result.message.toStdString();
    const std::vector<std::string> pieces = toStd(result.outputs);
    // The bar's markers split the source's size, in the list's megabytes, into pieces of the
    // size chosen, as the window places them.
    const double source_mb = double(QFileInfo(QString::fromStdString(source)).size()) / 1e6;
    const qsizetype shown = tools::splitter::pointsForLength(double(kPieceBytes) / 1e6, source_mb).size() + 1;
    std::string sizes;
    for (const std::string& piece : pieces) sizes += " " + std::to_string(QFileInfo(QString::fromStdString(piece)).size());
    EXPECT_EQ(qsizetype(pieces.size()), shown) << "pieces of" << sizes << " bytes";
    std::vector<Packet> written;
    for (const std::string& piece : pieces) {
        SCOPED_TRACE(piece);
        EXPECT_LE(QFileInfo(QString::fromStdString(piece)).size(), kPieceBytes);
        EXPECT_TRUE(decodesCleanly(piece));
        EXPECT_TRUE(declaredLengthIsDecoded(piece));
        const std::vector<Packet> packets = videoPackets(piece);
        written.insert(written.end(), packets.begin(), packets.end());
    }
    const std::vector<Packet> original = videoPackets(source);
    std::vector<FrameSource> outputs(pieces.begin(), pieces.end());
    ASSERT_TRUE(piecesShowSourceFramesOnce(mapPieces(outputs, source), 0, int(original.size())));
    ASSERT_EQ(written.size(), original.size());
    double key_bytes = 0;
    int keys = 0;
    for (const Packet& packet : original)
        if (packet.key) key_bytes += double(packet.size), ++keys;
    ASSERT_GT(keys, 0);
    // Pictures whose packets differ from the source's were coded again.
    double coded = 0, theirs = 0;
    int pictures = 0;
    for (size_t i = 0; i < written.size(); ++i) {
        if (written[i].size == original[i].size) continue;
        coded += double(written[i].size);
        theirs += written[i].key && !original[i].key ? key_bytes / keys : double(original[i].size);
        ++pictures;
    }
    ASSERT_GT(pictures, 0);
    EXPECT_LE(coded, 1.5 * theirs) << pictures << " pictures coded again in " << coded << " bytes, the source's " << theirs;
}

// The media data of an MP4 replaced by noise: the container opens and says where each picture
// is, but no picture decodes.
std::string undecodableCopy(const TempDir& dir) {
    const std::string intact = dir.file("intact.mp4");
    FixtureSpec spec;
    spec.duration_s = 2.0;
    makeMedia(intact, spec);
    std::string bytes = readBytes(intact);
    const size_t at = bytes.find("mdat");
    if (at == std::string::npos || at < 4) return {};
    std::mt19937 noise(7);
    for (size_t i = at + 4 + 64; i < bytes.size(); ++i) bytes[i] = char(noise() & 0xFF);
    const std::string damaged = dir.file("nopicture.mp4");
    writeBytes(damaged, bytes);
    return damaged;
}

TEST(Mpeg2CamcorderSplitFailure, NamesTheFileAndTheReasonNeverABareCode) {
    TempDir dir;
    const std::string damaged = undecodableCopy(dir);
    ASSERT_FALSE(damaged.empty());
    SplitPlan plan = planFor(damaged, dir);
    plan.endFractions = {0.5, 1.0};
    const JobResult result = runSplit(plan);
    ASSERT_TRUE(result.failed());
    const QString named = QStringLiteral("nopicture.mp4: ");
    ASSERT_TRUE(result.message.startsWith(named)) << result.code << " " << result.message.toStdString();
    const QString reason = result.message.mid(named.size());
    EXPECT_FALSE(reason.trimmed().isEmpty());
    if (result.code != 0) { EXPECT_EQ(reason, session::failureReason(result.code, {plan.sourcePath, plan.folder, 0})); }
    EXPECT_FALSE(QFileInfo::exists(plan.folder));
}

}  // namespace split_camcorder_mpeg2_test
}  // namespace kestrel::test
