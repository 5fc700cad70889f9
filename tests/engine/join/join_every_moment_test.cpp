// Clips of different rates and field coding joined with no format asked (Keep Original), in the
// orders that once lost moments: every part shows every moment of its clip (a progressive clip's
// pictures, an interlaced clip's fields), each as often as the output's pictures or fields
// outnumber the clip's moments and no more, none before the one shown before it. Judged field by
// field where the output codes fields, from where the scene's bars stand.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "tests/engine/join/join_test_media.h"
#include "tests/support/interlaced_media.h"
#include "tests/support/media_oracle.h"
#include "tests/support/oracle/field_check.h"

namespace join_every_moment_test {
namespace {

using namespace kestrel::test;

// A clip of the bar scene: its file, the width its bars are read at, the time between its
// moments, its length, and whether its moments are fields.
struct SceneClip {
    std::string path;
    int stored_width = 0;
    double moment_s = 0;
    double duration_s = 0;
    bool fields = false;
};

constexpr double kPhoneS = 2;

// "phone_30", "phone_2997", "clip_720p50": progressive; else an interlaced clip's name.
SceneClip sceneClip(const std::string& name) {
    if (name == "phone_30") return {progressiveSceneFile("30", 960, 540, kPhoneS), 960, 1.0 / 30, kPhoneS};
    if (name == "phone_2997") return {progressiveSceneFile("30000/1001", 960, 540, kPhoneS), 960, 1001.0 / 30000, kPhoneS};
    if (name == "clip_720p50") return {progressiveSceneFile("50", 1280, 720, kPhoneS), 1280, 1.0 / 50, kPhoneS};
    const InterlacedClip& clip = interlacedClip(name);
    return {interlacedClipFile(name), clip.stored_width, 0.5 / clip.fps, clip.duration_s, true};
}

struct MomentCase {
    const char* name;
    std::vector<const char*> clips;
    const char* extension;
    // What the output states: its rate and field order, as ffprobe gives them.
    const char* rate;
    const char* field_order;
};

void PrintTo(const MomentCase& c, std::ostream* os) { *os << c.name; }

const MomentCase kMomentCases[] = {
    // A phone's 30 or 29.97 a second, then a camcorder's 1080i50 (50 moments a second): the
    // phone's rate coded as fields, 60 a second.
    {"phone_30_then_camcorder", {"phone_30", "avchd_1080i_top_first"}, "mp4", "30/1", "tt"},
    {"phone_2997_then_camcorder", {"phone_2997", "avchd_1080i_top_first"}, "mp4", "30000/1001", "tt"},
    // A 29.97 phone clip first, a 30.000 one anywhere after it, and a 59.94i broadcast.
    {"phone_2997_phone_30_broadcast", {"phone_2997", "phone_30", "m2ts_1080i_top_first"}, "mp4", "30000/1001", "tt"},
    {"phone_2997_broadcast_phone_30", {"phone_2997", "m2ts_1080i_top_first", "phone_30"}, "mp4", "30000/1001", "tt"},
    // An NTSC DVD title (59.94 moments a second) first, then a 720p50 clip: the title's own fields.
    {"ntsc_dvd_then_720p50", {"ntsc_bottom_first", "clip_720p50"}, "vob", "30000/1001", "bb"},
};

double rateOf(const std::string& text) {
    int num = 0, den = 1;
    return std::sscanf(text.c_str(), "%d/%d", &num, &den) == 2 && den > 0 ? double(num) / den : 0;
}

class JoinEveryMoment : public ::testing::TestWithParam<MomentCase> {};

TEST_P(JoinEveryMoment, EachPartShowsEveryMomentOfItsClipInOrder) {
    const MomentCase& c = GetParam();
    TempDir dir;
    std::vector<SceneClip> clips;
    std::vector<ClipRequest> requests;
    for (const char* name : c.clips) {
        clips.push_back(sceneClip(name));
        requests.push_back({clips.back().path});
    }
    const std::string out = dir.file(std::string("joined.") + c.extension);
    ASSERT_EQ(runJoin(requests, out), 1);
    EXPECT_TRUE(decodesCleanly(out));

    const ProbedMedia probed = ffprobe(out, true);
    const ProbedStream* video = probed.firstOf("video");
    ASSERT_NE(video, nullptr);
    EXPECT_EQ(video->r_frame_rate, c.rate);
    const std::string stated_order = streamField(out, "v", "field_order");
    const std::string order = stated_order.substr(0, stated_order.find('\n'));
    EXPECT_EQ(order, c.field_order);
    const double fps = rateOf(video->r_frame_rate);
    ASSERT_GT(fps, 0);
    const bool fields = order == "tt" || order == "bb";

    // Each part from the output picture nearest to where its clip starts.
    double start_s = 0;
    for (size_t k = 0; k < clips.size(); ++k) {
        const SceneClip& clip = clips[k];
        const int first = int(std::lround(start_s * fps)), end = int(std::lround((start_s + clip.duration_s) * fps));
        start_s += clip.duration_s;
        const int slots = (end - first) * (fields ? 2 : 1);
        FrameSource part = framesOf(out, first, -1);
        part.filter = "select=lt(n\\," + std::to_string(end - first) + ")," +
                      (fields ? fieldsAsShown(out).filter + "," : std::string()) + "scale=" +
                      std::to_string(clip.stored_width) + ":ih";
        const FieldMoments judged = everyFieldMomentOnce(sceneMomentsOf(part), clip.moment_s, 0, clip.duration_s, false);
        const std::string what = std::string(c.clips[k]) + "'s part: " + judged.describe();
        EXPECT_EQ(judged.pictures, slots) << what;
        EXPECT_GE(judged.known * 10, judged.pictures * 9) << what;
        // Every moment the clip's own pictures or fields let be read (where the bars overlap
        // none can).
        const FieldMoments own = everyFieldMomentOnce(sceneMomentsOf(clip.fields ? fieldsAsShown(clip.path) : FrameSource(clip.path)),
                                                      clip.moment_s, 0, clip.duration_s, false);
        EXPECT_EQ(judged.shown, own.shown) << what << "; the clip's own: " << own.describe();
        EXPECT_EQ(judged.out_of_order, 0) << what;
        EXPECT_EQ(judged.strays, 0) << what;
        // Shown again only as the output's pictures outnumber the clip's moments.
        const int allowed = (slots + judged.expected - 1) / std::max(judged.expected, 1);
        EXPECT_LE(judged.most_shown, allowed) << what;
    }
    // The sound runs on across every junction.
    const SoundLevels sound = soundLevels(out, 0, 0.01);
    EXPECT_TRUE(soundThroughout(sound, 0.05, start_s - 0.05)) << sound.describe();
}

INSTANTIATE_TEST_SUITE_P(Orders, JoinEveryMoment, ::testing::ValuesIn(kMomentCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace join_every_moment_test
