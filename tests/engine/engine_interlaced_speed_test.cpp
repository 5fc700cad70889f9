// A speed change on an interlaced recording kept in its own coding: the pictures repeated or left
// out to reach the new speed cannot keep their fields (a repeated frame's first field would come
// after the second field before it, and a moving edge jump back), so they are made whole, one
// picture a field, and coded progressive. Judged field by field as a television shows them: the
// moment each field shows never goes back, keeps up with the speed, no edge is combed, the rate
// is one of the source's kind (a PAL title slowed to half stays at 25) and the level the stream
// states holds its size and rate.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/mediacore/media_core.h"
#include "tests/engine/engine_test_helpers.h"
#include "tests/support/ffprobe.h"
#include "tests/support/interlaced_media.h"
#include "tests/support/media_oracle.h"
#include "tests/support/temp_dir.h"

namespace kestrel::test {
namespace {

struct SpeedCase {
    const char* name;
    const char* clip;
    double speed;
    const char* rate;  // as ffprobe states it
    double fps;
    double field_s;    // the source's field interval
};

const SpeedCase kCases[] = {
    {"pal_faster", "dvd_pal_top_first", 1.5, "50/1", 50, 1.0 / 50},
    {"pal_slower", "dvd_pal_top_first", 0.5, "25/1", 25, 1.0 / 50},
    {"ntsc_faster", "ntsc_bottom_first", 1.5, "60000/1001", 60000.0 / 1001, 1001.0 / 60000},
    {"ntsc_slower", "ntsc_bottom_first", 0.5, "30000/1001", 30000.0 / 1001, 1001.0 / 60000},
};

// Luma samples a second each MPEG-2 Main profile level holds (level_idc as ffprobe gives it).
double mainProfileLevelSamples(int level) {
    switch (level) {
        case 8: return 10'368'000;  // Main
        case 6: return 47'001'600;  // High 1440
        case 4: return 62'668'800;  // High
        default: return 0;
    }
}

class InterlacedSpeed : public ::testing::TestWithParam<SpeedCase> {};

TEST_P(InterlacedSpeed, KeptInItsCodingEveryFieldShowsALaterMoment) {
    const SpeedCase& c = GetParam();
    TempDir dir;
    const InterlacedClip& clip = interlacedClip(c.clip);
    const std::string source = interlacedClipIn(dir, clip.name);
    const std::string output = dir.file("speed.vob");
    ASSERT_EQ(runConvert(source, output, [&](void* job) { ASSERT_GE(apiMediaConvertSetSpeed(job, c.speed), 1); }), 1);
    EXPECT_TRUE(decodesCleanly(output));

    EXPECT_EQ(streamField(output, "v", "codec_name"), "mpeg2video");
    EXPECT_EQ(streamField(output, "v", "width"), std::to_string(clip.stored_width));
    EXPECT_EQ(streamField(output, "v", "height"), std::to_string(clip.stored_height));
    EXPECT_EQ(streamField(output, "v", "r_frame_rate"), c.rate);
    const int level = std::atoi(streamField(output, "v", "level").c_str());
    const double samples = double(clip.stored_width) * clip.stored_height * c.fps;
    EXPECT_LE(samples, mainProfileLevelSamples(level)) << "level " << level << " stated for " << samples << " samples a second";

    // Field by field as shown: no moment before the one shown before it (a field's worth of
    // coding blur allowed), each near the moment its time asks at the speed.
    const std::vector<double> moments = sceneMomentsOf(fieldsAsShown(output));
    EXPECT_GE(moments.size(), size_t(2 * clip.duration_s / c.speed * c.fps * 0.95));
    const MomentOrder order = momentOrder(moments, 0.4 * c.field_s);
    EXPECT_TRUE(order.ok()) << order.describe();
    const double off_allowed_s = c.speed / c.fps + 1.5 * c.field_s;
    int off = 0;
    double shown_s = 0;
    for (size_t i = 0; i < moments.size(); ++i) {
        if (std::isnan(moments[i])) continue;
        const double due_s = double(i / 2) / c.fps * c.speed;
        if (std::abs(moments[i] - due_s) > off_allowed_s) ++off;
        shown_s = moments[i];
    }
    EXPECT_EQ(off, 0) << "fields more than " << off_allowed_s << " s from their time at the speed";
    EXPECT_GE(shown_s, clip.duration_s - 0.2);

    EXPECT_EQ(streamField(output, "v", "field_order"), "progressive");
    const CombCheck combs = combsAcrossMovingEdge(FrameSource(output));
    EXPECT_TRUE(combs.ok()) << combs.describe();
}

INSTANTIATE_TEST_SUITE_P(Clips, InterlacedSpeed, ::testing::ValuesIn(kCases), [](const auto& info) { return info.param.name; });

}  // namespace
}  // namespace kestrel::test
