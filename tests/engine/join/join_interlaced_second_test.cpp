// Clips that differ joined with no format asked (Keep Original), an interlaced recording after a
// progressive clip that leads: the lead decides the output's format, never what the recording
// loses. Every field's moment of the recording is shown, in order: one picture a field where the
// output's rate is the field rate, its fields kept where the output codes fields at the frame
// rate, or woven into the lead's rate coded as fields where that shows more moments than the
// frames' rate; a moment shown again only as the output's fields outnumber the recording's. The
// lead's pictures stay whole and the sound runs on across the junction.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "tests/engine/join/join_test_media.h"
#include "tests/support/interlaced_media.h"
#include "tests/support/media_oracle.h"
#include "tests/support/oracle/field_check.h"

namespace kestrel::test {
namespace {

struct SecondCase {
    const char* name;
    const char* clip;        // interlacedClip()'s name, 25 frames a second of 50 moments
    int lead_fps;            // the progressive lead's rate, the output's
    const char* field_order;  // what the output states, as ffprobe gives it
    // What the lead states of its colours: the recording's matrix as a player reads it, so that
    // the recording's part is not taken into another matrix (the line check below would read the
    // changed luma of the test picture's coloured bands as combs; JoinColourMatrix judges that).
    const char* lead_colours;
    // Where the recording's picture lies in the lead's frame (libavfilter text); empty: all of it.
    const char* shown_part = "";
};

void PrintTo(const SecondCase& c, std::ostream* os) { *os << c.name; }

constexpr const char* kHd = "-colorspace bt709 -color_primaries bt709 -color_trc bt709 ";

const SecondCase kSecondCases[] = {
    // Shown at the field rate: one picture a field.
    {"camcorder_after_50p", "avchd_1080i_top_first", 50, "progressive", kHd},
    // Coded as fields at the frame rate: the lead's pictures each both fields of a frame.
    {"camcorder_after_25p", "avchd_1080i_top_first", 25, "tt", kHd},
    // Another rate: the lead's 30 coded as fields, 60 a second for the recording's 50 moments.
    {"camcorder_after_30p", "avchd_1080i_top_first", 30, "tt", kHd},
    {"dvd_after_50p", "dvd_pal_top_first", 50, "progressive", ""},
    // A phone's 30.000 a second and a recording's 29.97: one rate to a viewer, the recording's
    // fields kept as after a 29.97 lead.
    {"ntsc_dvd_after_30p", "ntsc_bottom_first", 30, "bb", "", "crop=iw*3/4:ih,"},
};

// The lead: 960x540 of square pixels at `fps`, 1 s, a 1 kHz tone (the recordings' sweeps stay
// under 400 Hz).
std::string progressiveLead(const TempDir& dir, int fps, const std::string& colours) {
    const std::string path = dir.file("lead" + std::to_string(fps) + ".mp4");
    makeByCommand("ffmpeg -hide_banner -nostdin -v error -y -f lavfi -i testsrc2=size=960x540:rate=" + std::to_string(fps) +
                      ":duration=1 -f lavfi -i sine=frequency=1000:sample_rate=48000:duration=1 -ac 2 -c:v libx264 "
                      "-preset veryfast -pix_fmt yuv420p " + colours + "-c:a aac",
                  path);
    return path;
}

std::string secondFieldOrder(const std::string& path) {
    const std::string text = streamField(path, "v", "field_order");
    return text.substr(0, text.find('\n'));
}

class JoinInterlacedSecond : public ::testing::TestWithParam<SecondCase> {};

TEST_P(JoinInterlacedSecond, ShowsEveryFieldsMomentOnceInOrder) {
    const SecondCase& c = GetParam();
    const InterlacedClip& clip = interlacedClip(c.clip);
    TempDir dir;
    const std::string lead = progressiveLead(dir, c.lead_fps, c.lead_colours);
    const std::string recording = interlacedClipFile(clip.name);
    const std::string out = dir.file("joined.mp4");
    // The recording's first second: 50 field moments.
    constexpr double kLeadS = 1.0, kPartS = 1.0;
    void* job = prepareJoin({{lead}, {recording, 0, int64_t(kPartS * 1e6)}}, out);
    const int32_t joined = apiMediaJoinStart(job);
    apiMediaJoinClose(job);
    ASSERT_EQ(joined, 1);
    EXPECT_TRUE(decodesCleanly(out));

    // The lead's format: its size, square pixels, its rate; fields only where they are kept.
    const ProbedMedia probed = ffprobe(out, true);
    const ProbedStream* video = probed.firstOf("video");
    ASSERT_NE(video, nullptr);
    EXPECT_EQ(video->codec, "h264");
    EXPECT_EQ(video->width, 960);
    EXPECT_EQ(video->height, 540);
    EXPECT_EQ(video->r_frame_rate, std::to_string(c.lead_fps) + "/1");
    EXPECT_EQ(secondFieldOrder(out), c.field_order);
    const int lead_frames = int(kLeadS * c.lead_fps), part_frames = int(kPartS * c.lead_fps);
    EXPECT_EQ(video->frames, lead_frames + part_frames);
    EXPECT_TRUE(declaredLengthIsDecoded(out));

    // The lead's pictures whole and its own (idet reads the test picture's fine lines as fields).
    FrameSource lead_shown = framesOf(out, 0, lead_frames);
    lead_shown.filter = "scale=640:360";
    FrameSource lead_source(lead);
    lead_source.filter = "scale=640:360";
    EXPECT_TRUE(framesMatch(lead_shown, lead_source, {.min_psnr_db = 28, .min_ssim = 0.9}));

    // The recording's part, read back at its stored width (the bars say the moment there):
    // pictures whole, or fields woven in the order stated, one picture each.
    const bool fields_kept = std::string(c.field_order) != "progressive";
    const std::string part_only = "select=lt(n\\," + std::to_string(part_frames) + ")";
    const std::string at_stored_width = std::string(c.shown_part) + "scale=" + std::to_string(clip.stored_width) + ":ih";
    FrameSource part = framesOf(out, lead_frames, -1);
    part.filter = part_only;
    const FieldCounts part_fields = countFields(part);
    // The output's pictures or fields over the part, and the recording's moments they show.
    const int slots = part_frames * (fields_kept ? 2 : 1), moments_shown = int(std::lround(kPartS * 2 * clip.fps));
    if (fields_kept) {
        // Woven in the order stated, but for frames whose two fields show one moment again.
        const bool top_first = std::string(c.field_order) == "tt";
        const int woven_in_order = top_first ? part_fields.top_first : part_fields.bottom_first;
        EXPECT_GE(woven_in_order, (part_frames - (slots - moments_shown)) * 9 / 10) << part_fields.describe();
        EXPECT_EQ(top_first ? part_fields.bottom_first : part_fields.top_first, 0) << part_fields.describe();
    } else {
        EXPECT_TRUE(part_fields.mostlyWhole()) << part_fields.describe();
        FrameSource stored = part;
        stored.filter += "," + at_stored_width;
        const CombCheck combs = combsAcrossMovingEdge(stored);
        EXPECT_TRUE(combs.ok()) << combs.describe();
    }
    FrameSource pictures = part;
    pictures.filter += "," + (fields_kept ? fieldsAsShown(out).filter + "," : std::string()) + at_stored_width;
    const FieldMoments moments = everyFieldMomentOnce(sceneMomentsOf(pictures), 0.5 / clip.fps, 0, kPartS, false);
    // Every field's moment, in order; one shown again only as the output's fields outnumber them.
    EXPECT_EQ(moments.expected, moments_shown) << moments.describe();
    EXPECT_EQ(moments.pictures, slots) << moments.describe();
    EXPECT_GE(moments.known * 10, moments.pictures * 9) << moments.describe();
    FrameSource own_fields = fieldsAsShown(recording);
    own_fields.duration_s = kPartS;
    const FieldMoments own = everyFieldMomentOnce(sceneMomentsOf(own_fields), 0.5 / clip.fps, 0, kPartS, false);
    EXPECT_EQ(moments.shown, own.shown) << moments.describe() << "; the recording's own: " << own.describe();
    EXPECT_EQ(moments.out_of_order, 0) << moments.describe();
    EXPECT_EQ(moments.strays, 0) << moments.describe();
    EXPECT_LE(moments.most_shown, (slots + moments_shown - 1) / moments_shown) << moments.describe();

    // The sound: no hole at the junction (10 ms windows), the lead's tone up to it.
    const SoundLevels sound = soundLevels(out, 0, 0.01);
    EXPECT_TRUE(soundThroughout(sound, 0.05, kLeadS + kPartS - 0.05));
    const std::vector<double>& hz = sound.dominantHz();
    int tone_end = -1;
    for (size_t i = 50; i < hz.size() && tone_end < 0; ++i)
        if (hz[i] < 900 || hz[i] > 1100) tone_end = int(i);
    ASSERT_GE(tone_end, 0) << sound.describe();
    EXPECT_NEAR(tone_end * 0.01, kLeadS, 0.02) << "the lead's tone ends at " << tone_end * 0.01 << " s";
}

INSTANTIATE_TEST_SUITE_P(Leads, JoinInterlacedSecond, ::testing::ValuesIn(kSecondCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace kestrel::test
