// A range converted to a set frame rate holds the pictures that start inside it, its start moved
// onto the first of them: output frame k, at k / rate from that picture, shows the last of them
// due by then (one due within half an output frame counts, as ffmpeg's fps filter rounds), for
// as many frames as the range is long. So a file whose pictures start a little after its sound
// shows its first picture first, and a range that starts between two pictures starts with the
// later one. A range inside a held picture holds no picture start: it shows that picture.
#include "engine/mediacore/media_core.h"
#include "tests/engine/engine_test_helpers.h"
#include "tests/support/media_fixtures.h"
#include "tests/support/media_oracle.h"
#include "tests/support/recipe_cache.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace kestrel::test {
namespace engine_convert_rate_start_test {

constexpr double kOutFps = 25;

// 4 s at 30 fps with two B-frames and MP3: the pictures start 25 ms after the sound.
std::string lateFlv(const TempDir& dir) {
    const std::string command =
        "ffmpeg -hide_banner -v error -nostdin -y -f lavfi -i testsrc2=s=640x360:r=30:d=4 -f lavfi -i sine=d=4 "
        "-c:v libx264 -bf 2 -pix_fmt yuv420p -c:a libmp3lame -ar 44100 -f flv";
    const std::string cached = cachedFixture(command, "flv", [&](const std::string& path) {
        std::string printed;
        if (runCommand(command + " '" + path + "'", &printed) != 0)
            throw std::runtime_error("ffmpeg could not make " + path + ": " + printed);
    });
    const std::string path = dir.file("late.flv");
    copyCachedFixture(cached, path);
    return path;
}

// 25 fps with the picture at 1.48 s held until 4 s, as a recorder writes a still scene.
std::string heldPicture(const TempDir& dir) {
    FixtureSpec spec;
    spec.duration_s = 5;
    spec.extra_args = {"-vf", "select='lt(n\\,38)+gte(n\\,100)'", "-fps_mode", "vfr"};
    const std::string path = dir.file("hold.mp4");
    makeMedia(path, spec);
    return path;
}

// The source picture each output frame of a range length_s long from start_s shows (above).
std::vector<int> shownPictures(const std::vector<double>& times, double start_s, double length_s) {
    constexpr double kSlackS = 0.0005;
    int first = -1, last = -1, before = 0;
    for (size_t i = 0; i < times.size(); ++i) {
        if (times[i] < start_s - kSlackS) before = int(i);
        else if (times[i] < start_s + length_s - kSlackS) {
            if (first < 0) first = int(i);
            last = int(i);
        }
    }
    std::vector<int> shown;
    const long frames = std::lround(length_s * kOutFps);
    for (long k = 0; k < frames; ++k) {
        if (first < 0) {
            shown.push_back(before);
            continue;
        }
        // A picture due right at half a frame rounds to the later frame.
        const double due_s = (k + 0.5) / kOutFps - 1e-6;
        int picture = first;
        for (int i = first; i <= last && times[size_t(i)] - times[size_t(first)] < due_s; ++i) picture = i;
        shown.push_back(picture);
    }
    return shown;
}

struct RateStart {
    const char* what;
    bool held;              // the held-picture source, else the late FLV
    double start_s, end_s;  // end_s < 0: the whole file, no range set
};

TEST(EngineConvertRateStart, TheRangesFirstPictureComesFirstAndEachFrameShowsThePictureDue) {
    TempDir dir;
    const std::string flv = lateFlv(dir), hold = heldPicture(dir);
    const RateStart cases[] = {
        {"a whole FLV whose pictures start after its sound", false, 0, -1},
        {"a range starting between two pictures", false, 1.0, 2.0},
        {"a range inside a held picture", true, 2.0, 3.0},
    };
    int n = 0;
    for (const RateStart& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string& source = c.held ? hold : flv;
        const std::vector<double> times = videoFrameTimes(source);
        ASSERT_FALSE(times.empty());
        // The whole file: from its first picture to the last one's end.
        const double length_s = c.end_s >= 0 ? c.end_s - c.start_s
                                             : times.back() + (times.back() - times[times.size() - 2]) - times.front();
        const std::string out = dir.file("out" + std::to_string(n++) + ".mp4");
        ASSERT_GE(runConvert(source, out, [&](void* job) {
            apiMediaConvertSetVcodec(job, "h264");
            apiMediaConvertSetAcodec(job, "aac");
            apiMediaConvertSetVideoFps(job, kOutFps);
            if (c.end_s >= 0) apiMediaConvertSetCutTime(job, std::llround(c.start_s * 1e6), std::llround(c.end_s * 1e6));
        }), 1);
        EXPECT_TRUE(decodesCleanly(out));
        EXPECT_TRUE(declaredLengthIsDecoded(out));
        const std::vector<int> expected = shownPictures(times, c.start_s, length_s);
        ASSERT_FALSE(expected.empty());
        const FrameMapping mapped = mapFrames(out, source);
        ASSERT_FALSE(mapped.frames.empty()) << mapped.describe();
        EXPECT_TRUE(mapped.shows(0, expected.front())) << "frame 0: " << mapped.describe();
        EXPECT_TRUE(showsSourceSequence(mapped, expected));
    }
}

}  // namespace engine_convert_rate_start_test
}  // namespace kestrel::test
