// A range converted to a set frame rate holds the pictures a player shows over it, its start
// placed on them as every range's is (the picture on screen at the start when it stays on
// screen more than half a picture past it, else the next): output frame k, at k / rate from the
// range's start, shows the last of them due by then (one due within half an output frame
// counts, as ffmpeg's fps filter rounds), for as many frames as the range is long. So a file
// whose pictures start a little after its sound shows its first picture first, a range that
// starts a third of a picture into one starts with that picture, and a range that starts inside
// a held picture shows that picture from its first frame until the next one is due.
#include "engine/mediacore/media_core.h"
#include "tests/engine/engine_test_helpers.h"
#include "tests/support/held_pictures_media.h"
#include "tests/support/media_fixtures.h"
#include "tests/support/media_oracle.h"
#include "tests/support/recipe_cache.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

#include <algorithm>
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
// A whole file (no range) runs from its first picture to its end.
std::vector<int> shownPictures(const std::vector<double>& times, double interval_s, double start_s, double length_s,
                               bool whole) {
    constexpr double kSlackS = 0.0005;
    const double from_s = start_s > 0 ? placedEdgeS(times, start_s, interval_s) : start_s;
    const double to_s = whole ? times.back() + 1 : placedEdgeS(times, start_s + length_s, interval_s);
    // The range's first picture: the one on screen at its start; without a start, the first.
    int first = 0;
    if (start_s > 0)
        first = std::max<int>(0, int(std::upper_bound(times.begin(), times.end(), from_s + kSlackS) - times.begin()) - 1);
    int last = first;
    for (size_t i = size_t(first) + 1; i < times.size() && times[i] < to_s - kSlackS; ++i) last = int(i);
    // The ticks count from the range's start, or from the first picture of a whole file.
    const double base_s = start_s > 0 ? from_s : times[size_t(first)];
    std::vector<int> shown;
    const long frames = std::lround(length_s * kOutFps);
    for (long k = 0; k < frames; ++k) {
        // A picture due right at half a frame rounds to the later frame.
        const double due_s = (k + 0.5) / kOutFps - 1e-6;
        int picture = first;
        for (int i = first + 1; i <= last && times[size_t(i)] - base_s < due_s; ++i) picture = i;
        shown.push_back(picture);
    }
    return shown;
}

enum class Source { LateFlv, Held, ScreenRecording };

struct RateStart {
    const char* what;
    Source source;
    double start_s, end_s;  // end_s < 0: the whole file, no range set
};

TEST(EngineConvertRateStart, TheRangesFirstPictureComesFirstAndEachFrameShowsThePictureDue) {
    TempDir dir;
    const std::string flv = lateFlv(dir), hold = heldPicture(dir), screen = screenRecording(dir);
    const RateStart cases[] = {
        {"a whole FLV whose pictures start after its sound", Source::LateFlv, 0, -1},
        // The picture on screen at 1 s started 8 ms before it and stays 25 ms past it.
        {"a range starting a third of a picture in", Source::LateFlv, 1.0, 2.0},
        {"a range inside a held picture", Source::Held, 2.0, 3.0},
        // Inside the 4 s hold of one picture to inside the 5 s hold of another.
        {"a screen recording's range from hold to hold", Source::ScreenRecording, 4.0, 16.0},
    };
    int n = 0;
    for (const RateStart& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string& source = c.source == Source::LateFlv ? flv : c.source == Source::Held ? hold : screen;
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
        const std::vector<int> expected = shownPictures(times, nominalIntervalOf(source), c.start_s, length_s, c.end_s < 0);
        ASSERT_FALSE(expected.empty());
        const FrameMapping mapped = mapFrames(out, source);
        ASSERT_FALSE(mapped.frames.empty()) << mapped.describe();
        EXPECT_TRUE(mapped.shows(0, expected.front())) << "frame 0: " << mapped.describe();
        EXPECT_TRUE(showsSourceSequence(mapped, expected));
    }
}

}  // namespace engine_convert_rate_start_test
}  // namespace kestrel::test
