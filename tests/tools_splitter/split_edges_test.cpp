// Keep-original pieces of sources as cameras and encoders write them: H.264 with B-frames (pieces
// that start between key frames get a coded-again head next to reordered pictures) and MPEG-2
// program streams with interlaced pictures and open groups. Every source frame lands in exactly
// one piece, and what is kept keeps the source's codec, field order, aspect and quality.
#include <gtest/gtest.h>

#include <QFileInfo>

#include "session/export/split/split_job.h"
#include "tests/support/ffprobe.h"
#include "tests/support/media_fixtures.h"
#include "tests/support/media_oracle.h"
#include "tests/support/temp_dir.h"
#include "tests/tools_splitter/split_test_helpers.h"

namespace kestrel::test {
namespace {

// 24 s at 25 fps (160x120), three B-frames, key frames every 3.6 s: most piece edges fall inside a group.
const std::string& bFrameClip() {
    static TempDir dir;
    static const std::string path = [] {
        const std::string p = dir.file("bframes.mp4");
        FixtureSpec spec;
        spec.duration_s = 24;
        spec.width = 160;
        spec.height = 120;
        spec.extra_args = {"-preset", "veryfast", "-x264-params", "bframes=3:keyint=90:min-keyint=10"};
        makeMedia(p, spec);
        return p;
    }();
    return path;
}

// A camera's program stream: 6 s of interlaced MPEG-2 (top field first, B-frames, open groups of
// 12) at 4 Mbit/s with a pixel aspect other than square, MPEG audio beside it.
const std::string& programStream() {
    static TempDir dir;
    static const std::string path = [] {
        const std::string p = dir.file("cam.MOD");
        FixtureSpec spec;
        spec.duration_s = 6;
        spec.width = 352;
        spec.height = 288;
        spec.video_codec = "mpeg2video";
        spec.audio_codec = "mp2";
        spec.sar = "16:15";
        spec.extra_args = {"-b:v", "4M", "-g", "12", "-bf", "2", "-flags", "+ildct+ilme", "-top", "1", "-f", "vob"};
        makeMedia(p, spec);
        return p;
    }();
    return path;
}

session::JobResult runSplit(const session::SplitPlan& plan) {
    session::SplitJob job(plan);
    job.start();
    EXPECT_TRUE(waitUntil([&] { return job.isFinished(); }, 240000));
    return job.result();
}

session::SplitPlan planFor(const std::string& source, const TempDir& out, const QString& extension) {
    session::SplitPlan plan;
    plan.sourcePath = QString::fromStdString(source);
    plan.folder = QString::fromStdString(out.file("run"));
    plan.baseName = QStringLiteral("piece");
    plan.extension = extension;
    return plan;
}

std::vector<FrameSource> piecesOf(const session::JobResult& result) {
    std::vector<FrameSource> pieces;
    for (const QString& piece : result.outputs) {
        EXPECT_TRUE(decodesCleanly(piece.toStdString()));
        pieces.emplace_back(piece.toStdString());
    }
    return pieces;
}

// ffprobe's word for one field of the first video stream ("tt", "progressive", "mpeg2video").
std::string videoField(const std::string& path, const std::string& field) {
    std::string printed;
    runCommand("ffprobe -v error -select_streams v:0 -show_entries stream=" + field + " -of default=nw=1:nk=1 '" + path + "'",
               &printed);
    while (!printed.empty() && (printed.back() == '\n' || printed.back() == '\r')) printed.pop_back();
    return printed;
}

struct TimeCase {
    const char* name;
    QList<double> end_fractions;
};

TEST(SplitEdges, BFramePiecesByTimeHoldEverySourceFrameOnce) {
    const TimeCase cases[] = {
        {"every 7 s", {7.0 / 24, 14.0 / 24, 21.0 / 24, 1.0}},
        {"every 10 s", {10.0 / 24, 20.0 / 24, 1.0}},
    };
    const int total = 24 * 25;
    for (const TimeCase& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir out;
        session::SplitPlan plan = planFor(bFrameClip(), out, QStringLiteral("mp4"));
        plan.endFractions = c.end_fractions;
        const session::JobResult result = runSplit(plan);
        ASSERT_TRUE(result.done()) << result.code << " " << result.message.toStdString();
        ASSERT_EQ(result.outputs.size(), c.end_fractions.size());
        const std::vector<FrameMapping> mapped = mapPieces(piecesOf(result), bFrameClip());
        EXPECT_TRUE(piecesShowSourceFramesOnce(mapped, 0, total));
        for (size_t i = 0; i < mapped.size(); ++i) {
            // Each piece starts on the picture at its point: none of its frames is dropped as
            // shown before the file's start.
            const int first = int(std::lround(i == 0 ? 0.0 : c.end_fractions.at(int(i) - 1) * total));
            ASSERT_GT(mapped[i].outputFrames(), 0) << i;
            EXPECT_TRUE(mapped[i].shows(0, first)) << i << ": " << mapped[i].describe();
            const ProbedMedia probed = ffprobe(result.outputs.at(int(i)).toStdString(), true);
            EXPECT_EQ(probed.firstOf("video")->frames, mapped[i].outputFrames()) << i;
            EXPECT_NEAR(probed.firstOf("video")->duration_s, mapped[i].outputFrames() / 25.0, 0.04 + 1e-6) << i;
        }
    }
}

TEST(SplitEdges, ProgramStreamPiecesKeepEveryFrameOnceAndTheSourcesPicture) {
    const int total = 6 * 25;
    const struct {
        const char* name;
        QList<double> end_fractions;  // none: by size
    } cases[] = {
        {"three equal parts", {1.0 / 3, 2.0 / 3, 1.0}},
        {"by size", {}},
    };
    // MPEG-2 stores the picture's shape, of which the decoder makes the pixel aspect.
    const std::string sourceAspect = ffprobe(programStream()).firstOf("video")->sar;
    ASSERT_NE(sourceAspect, "1:1");
    ASSERT_EQ(videoField(programStream(), "field_order"), "tt");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir out;
        session::SplitPlan plan = planFor(programStream(), out, QStringLiteral("MOD"));
        plan.endFractions = c.end_fractions;
        // By size: about a third of the source for each full piece.
        const int64_t cap_bytes = c.end_fractions.isEmpty() ? QFileInfo(QString::fromStdString(programStream())).size() * 3 / 10 : 0;
        plan.pieceLimitBytes = cap_bytes;
        const session::JobResult result = runSplit(plan);
        ASSERT_TRUE(result.done()) << result.code << " " << result.message.toStdString();
        ASSERT_GE(result.outputs.size(), 3);
        const std::vector<FrameMapping> mapped = mapPieces(piecesOf(result), programStream());
        EXPECT_TRUE(piecesShowSourceFramesOnce(mapped, 0, total));
        int first = 0;
        for (int i = 0; i < result.outputs.size(); ++i) {
            const std::string piece = result.outputs.at(i).toStdString();
            SCOPED_TRACE(piece);
            EXPECT_EQ(QFileInfo(result.outputs.at(i)).suffix(), "mpg");
            if (cap_bytes > 0) {
                EXPECT_LE(QFileInfo(result.outputs.at(i)).size(), cap_bytes);
            }
            EXPECT_EQ(videoField(piece, "codec_name"), "mpeg2video");
            EXPECT_EQ(videoField(piece, "field_order"), "tt");
            EXPECT_EQ(ffprobe(piece).firstOf("video")->sar, sourceAspect);
            const int frames = mapped[size_t(i)].outputFrames();
            // Copied groups are the source's own pictures; the coded-again edges near them.
            CompareOptions quality;
            quality.min_psnr_db = 40;
            EXPECT_TRUE(framesMatch(piece, framesOf(programStream(), first, first + frames), quality));
            first += frames;
        }
    }
}

}  // namespace
}  // namespace kestrel::test
