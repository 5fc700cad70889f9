// The single-clip export (face beauty, the 3D converter) writes the source's frame rate as the
// rational it is: a 29.97 fps clip comes out at 30000/1001 (60000/1001 where the 3D mode shows
// two views a frame) with a time base every frame falls on, each source picture once.
#include "services/language.h"
#include "session/export/single_clip/single_clip_export.h"
#include "tests/support/ffprobe.h"
#include "tests/support/job_run.h"
#include "tests/support/media_fixtures.h"
#include "tests/support/media_oracle.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

namespace single_clip_export_rate_test {
namespace {

namespace kt = kestrel::test;

struct RateCase {
    const char* name;
    const char* source_rate;
    double duration_s;
    const char* mode;          // the 3D mode's folder; empty: face beauty's smoothing
    const char* output_rate;   // as ffprobe gives avg_frame_rate
    const char* time_base;
    int frames;
};

void PrintTo(const RateCase& c, std::ostream* os) { *os << c.name; }

class SingleClipExportRate : public ::testing::TestWithParam<RateCase> {};

TEST_P(SingleClipExportRate, KeepsTheSourcesRationalRate) {
    const RateCase& c = GetParam();
    kt::TempDir dir;
    const std::string clip = dir.file("clip.mp4");
    kt::FixtureSpec spec;
    spec.duration_s = c.duration_s;
    spec.width = 320;
    spec.height = 240;
    spec.frame_rate = c.source_rate;
    spec.audio_streams = 0;
    kt::makeMedia(clip, spec);

    kestrel::session::SingleClipExport settings;
    settings.input = QString::fromStdString(clip);
    settings.output = QString::fromStdString(dir.file("out.mp4"));
    settings.end_us = int64_t(c.duration_s * 1e6 + 0.5);
    settings.source_width = 320;
    settings.source_height = 240;
    if (*c.mode) {
        settings.filter_config =
            services::Language::pathWithfileName(QStringLiteral("3d/%1/filter/config.json").arg(QLatin1String(c.mode)));
        ASSERT_FALSE(settings.filter_config.isEmpty()) << c.mode;
    } else {
        settings.beauty = {60, 0, 0, 0, 0};
    }
    kestrel::session::SingleClipExportJob job(settings);
    const kestrel::session::JobResult result = kt::runToEnd(job);
    ASSERT_TRUE(result.done()) << result.code << " " << result.message.toStdString();

    const std::string out = settings.output.toStdString();
    const kt::ProbedMedia probed = kt::ffprobe(out, true);
    ASSERT_NE(probed.firstOf("video"), nullptr) << probed.error;
    EXPECT_EQ(probed.firstOf("video")->avg_frame_rate, c.output_rate);
    EXPECT_EQ(probed.firstOf("video")->time_base, c.time_base);
    EXPECT_EQ(probed.firstOf("video")->frames, c.frames);
    EXPECT_TRUE(kt::decodesCleanly(out));
    // Each source picture once (the pattern has no face: smoothing leaves it as it is); a 3D
    // mode's views are judged by its journey.
    if (!*c.mode) { EXPECT_TRUE(kt::showsSourceFrames(kt::mapFrames(out, clip), 0, c.frames)); }
}

INSTANTIATE_TEST_SUITE_P(
    Rates, SingleClipExportRate,
    ::testing::Values(RateCase{"Beauty25", "25", 1.0, "", "25/1", "1/12800", 25},
                      RateCase{"BeautyNtsc", "30000/1001", 1.001, "", "30000/1001", "1/30000", 30},
                      RateCase{"RedBlueNtsc", "30000/1001", 1.001, "RedBlue", "30000/1001", "1/30000", 30},
                      RateCase{"FrameSequenceNtsc", "30000/1001", 1.001, "FrameSequence", "60000/1001", "1/60000", 60}),
    [](const ::testing::TestParamInfo<RateCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace single_clip_export_rate_test
