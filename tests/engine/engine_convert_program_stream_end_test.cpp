// A DVD-style MPEG-2 program stream (B-frames, its picture starting 5 ms after its sound) cut and
// converted to H.264 at another frame rate, as the editor's MP4 export does: the picture ends
// at the range's end, with the sound, and is not drawn out with the range's last picture. The
// pictures decoded before the end but shown after it (the B-frames' reference) end nothing.
#include "engine/mediacore/media_core.h"
#include "tests/engine/engine_test_helpers.h"
#include "tests/support/ffprobe.h"
#include "tests/support/media_fixtures.h"
#include "tests/support/media_oracle.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace kestrel::test {
namespace engine_convert_program_stream_end_test {

// 6 s of 720x480 at 30000/1001 with two B-frames, pixels of 32:27, AC-3 at 48 kHz.
std::string ntscDvd(const TempDir& dir) {
    const std::string command =
        "ffmpeg -hide_banner -v error -nostdin -y -f lavfi -i testsrc2=s=720x480:r=30000/1001:d=6 -f lavfi -i "
        "sine=f=440:d=6:sample_rate=48000 -vf setsar=32/27 -c:v mpeg2video -b:v 6M -bf 2 -c:a ac3 -f dvd";
    const std::string path = dir.file("ntsc.mpg");
    makeByCommand(command, path);
    return path;
}

struct Range {
    int64_t start_us, end_us;
    const char* what;
};

TEST(EngineConvertProgramStreamEnd, PictureEndsWithTheRangeAndItsSound) {
    TempDir dir;
    const std::string source = ntscDvd(dir);
    constexpr double kOutFps = 25;
    const Range ranges[] = {{0, 3'011'000, "from the start"}, {1'000'000, 2'500'000, "inside"}};
    int n = 0;
    for (const Range& r : ranges) {
        SCOPED_TRACE(r.what);
        const std::string out = dir.file("out" + std::to_string(n++) + ".mp4");
        ASSERT_GE(runConvert(source, out, [&](void* job) {
            apiMediaConvertSetVcodec(job, "h264");
            apiMediaConvertSetAcodec(job, "aac");
            apiMediaConvertSetVideoFps(job, kOutFps);
            apiMediaConvertSetCutTime(job, r.start_us, r.end_us);
        }), 1);
        const double range_s = double(r.end_us - r.start_us) / 1e6;
        const ProbedMedia m = ffprobe(out, true);
        ASSERT_TRUE(m.ok) << m.error;
        const ProbedStream* video = m.firstOf("video");
        const ProbedStream* sound = m.firstOf("audio");
        ASSERT_TRUE(video && sound);
        EXPECT_EQ(video->frames, std::lround(range_s * kOutFps));
        EXPECT_NEAR(video->duration_s, range_s, 1 / kOutFps + 1e-3);
        EXPECT_LE(video->duration_s, sound->duration_s + 1 / kOutFps + 1e-3);
        EXPECT_TRUE(decodesCleanly(out));
        EXPECT_TRUE(declaredLengthIsDecoded(out));
        // From 29.97 to 25 a second no source picture is shown twice: the range's last is not
        // held over ticks past the end.
        const FrameMapping mapped = mapFrames(out, source);
        ASSERT_EQ(mapped.outputFrames(), video->frames) << mapped.describe();
        for (int k = 1; k < mapped.outputFrames(); ++k)
            EXPECT_GT(mapped.frames[size_t(k)].source_frame, mapped.frames[size_t(k - 1)].source_frame)
                << "output frame " << k << ": " << mapped.describe();
    }
}

}  // namespace engine_convert_program_stream_end_test
}  // namespace kestrel::test
