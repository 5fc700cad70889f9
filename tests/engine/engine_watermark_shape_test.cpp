// A video laid over the video (picture-in-picture, video watermark) is drawn as a player shows
// its file, turned by its rotation tag, and plays from the exact "From" time, not from the key
// frame before it.
#include "engine/mediacore/media_core.h"
#include "tests/engine/engine_test_helpers.h"
#include "tests/support/media_fixtures.h"
#include "tests/support/media_oracle.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace kestrel::test {
namespace {

struct LayerCase {
    const char* name;
    int rotation_deg;
    int64_t from_us;
};

void PrintTo(const LayerCase& c, std::ostream* os) { *os << c.name; }

class VideoLayerShape : public ::testing::TestWithParam<LayerCase> {};

TEST_P(VideoLayerShape, BoxShowsTheClipUprightFromItsFromTime) {
    const LayerCase& c = GetParam();
    TempDir dir;
    makeColourVideo(dir.file("main.mp4"), "black", 3.0, false);
    FixtureSpec clip;
    clip.duration_s = 4;
    clip.width = 160;
    clip.height = 96;  // shown 96x160 when turned
    clip.gop = 50;     // key frames at 0 s and 2 s only
    clip.rotation_deg = c.rotation_deg;
    clip.audio_streams = 0;
    makeMedia(dir.file("clip.mp4"), clip);

    // A 48x80 box at (40, 20), shown from 0.4 s for 2 s.
    ASSERT_GE(runConvert(dir.file("main.mp4"), dir.file("out.mp4"), [&](void* job) {
        VideoWatermarkRecord layer{};
        std::strcpy(layer.path, dir.file("clip.mp4").c_str());
        layer.left = 40;
        layer.top = 20;
        layer.right = 88;
        layer.bottom = 100;
        layer.start_us = 400'000;
        layer.end_us = 2'400'000;
        layer.file_start_us = c.from_us;
        layer.file_end_us = c.from_us + 2'000'000;
        ASSERT_GE(apiMediaConvertAddVideoWatermark(job, layer), 1);
    }), 1);
    ASSERT_TRUE(decodesCleanly(dir.file("out.mp4")));

    // Both sides cut and filtered as the oracle decodes them (no lossless file between).
    FrameSource box = timeRangeOf(dir.file("out.mp4"), 0.4, 2);
    box.filter = "crop=48:80:40:20";
    // ffmpeg turns the clip by its tag before the scale.
    FrameSource shown = timeRangeOf(dir.file("clip.mp4"), c.from_us / 1e6, 2);
    shown.filter = "scale=48:80";
    CompareOptions options;
    options.min_psnr_db = 24;  // a small box, scaled and coded twice
    options.min_ssim = 0.8;
    EXPECT_TRUE(framesMatch(box, shown, options));
}

INSTANTIATE_TEST_SUITE_P(RotatedClips, VideoLayerShape,
                         ::testing::Values(LayerCase{"Rotated90FromBetweenKeyFrames", 90, 1'500'000},
                                           LayerCase{"Rotated270FromBetweenKeyFrames", 270, 1'500'000},
                                           LayerCase{"UnrotatedFromBetweenKeyFrames", 0, 1'000'000}),
                         [](const ::testing::TestParamInfo<LayerCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace kestrel::test
