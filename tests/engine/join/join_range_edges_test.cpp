// A join of ranges holds the pictures of its ranges and nothing else: a copied range that ends
// inside a group of B-frames must not carry the picture its last B-frames refer to, and a source
// whose first picture is not at 0 (FLV) must not show its first or last picture twice.
#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

#include "tests/engine/join/join_test_media.h"
#include "tests/support/media_oracle.h"

namespace kestrel::test {
namespace {

struct EdgeSources {
    std::string b_frames_30;  // 4 s at 30 fps, x264 medium with 3 B-frames, key frame every second
    std::string b_frames_25;  // the same at 25 fps with the encoder's own (far apart) key frames
    std::string flv;          // 4 s at 30 fps H.264 + MP3 in FLV, first picture after 0
};

const EdgeSources& edgeSources() {
    static TempDir* folder = new TempDir();  // lives for the whole program
    static const EdgeSources sources = [] {
        EdgeSources s;
        auto make = [&](const char* name, const char* rate, int gop, std::vector<std::string> extra) {
            FixtureSpec spec;
            spec.duration_s = 4.0;
            spec.frame_rate = rate;
            spec.gop = gop;
            spec.extra_args = {"-preset", "medium", "-x264-params", "bframes=3"};
            spec.extra_args.insert(spec.extra_args.end(), extra.begin(), extra.end());
            const std::string path = folder->file(name);
            makeMedia(path, spec);
            return path;
        };
        s.b_frames_30 = make("bframes30.mp4", "30", 30, {});
        s.b_frames_25 = make("bframes25.mp4", "25", 0, {});  // one key frame: x264 places them
        // FLV stores milliseconds; the MP3 encoder's delay puts the first picture after 0.
        s.flv = make("clip.flv", "30", 30, {"-c:a", "libmp3lame", "-output_ts_offset", "0.067"});
        return s;
    }();
    return sources;
}

// The length a file declares, counted from its first picture (FLV counts its length from 0
// while its first picture comes after the coders' delay).
double declaredFromFirstPictureS(const std::string& path) {
    std::string out;
    runCommand("ffprobe -v error -select_streams v:0 -show_entries stream=start_time -of csv=p=0 '" + path + "'", &out);
    const double start_s = out.empty() ? 0.0 : std::atof(out.c_str());
    return ffprobe(path).duration_s - start_s;
}

struct RemovedRange {
    const char* name;
    std::string EdgeSources::*source;
    int fps;
    double remove_from_s, remove_to_s;
    const char* extension;
};

class JoinRangeEdges : public ::testing::TestWithParam<RemovedRange> {};

// Both sides of a removed range joined without coding again: exactly the pictures outside it.
TEST_P(JoinRangeEdges, RemovedRangeLeavesNoPictureOfItAndNoneTwice) {
    const RemovedRange& c = GetParam();
    const std::string source = edgeSources().*c.source;
    TempDir dir;
    const std::string out = dir.file(std::string("joined.") + c.extension);
    const int64_t from_us = int64_t(c.remove_from_s * 1e6), to_us = int64_t(c.remove_to_s * 1e6);
    ASSERT_EQ(runJoin({{source, 0, from_us}, {source, to_us, 0}}, out), 1);
    EXPECT_TRUE(decodesCleanly(out));
    // The range's edges placed on the source's own picture times, as a player's range takes them
    // (the FLV's pictures start 25 ms after its sound: the one on screen from 0.992 s to 1.025 s
    // is shown after 1 s for longer than half a picture, and goes with the part after the range).
    const std::vector<double> times = frameTimesOf(source);
    ASSERT_EQ(times.size(), size_t(4 * c.fps));
    const double interval_s = nominalIntervalOf(source);
    const int total = int(times.size());
    const auto [removed_first, removed_end] = picturesInRange(times, interval_s, c.remove_from_s, c.remove_to_s);
    std::vector<int> expected;
    for (int i = 0; i < removed_first; ++i) expected.push_back(i);
    for (int i = removed_end; i < total; ++i) expected.push_back(i);
    EXPECT_TRUE(showsSourceSequence(mapFrames(out, source), expected));
    // Declared as long as its pictures last.
    EXPECT_NEAR(declaredFromFirstPictureS(out), double(expected.size()) / c.fps, 1.5 / c.fps);
}

INSTANTIATE_TEST_SUITE_P(
    Sources, JoinRangeEdges,
    ::testing::Values(RemovedRange{"B30EndInsideGroup", &EdgeSources::b_frames_30, 30, 1.5, 2.0, "mp4"},
                      RemovedRange{"B30BothInsideGroups", &EdgeSources::b_frames_30, 30, 1.5, 2.5, "mp4"},
                      RemovedRange{"B25NoKeyFrameNear", &EdgeSources::b_frames_25, 25, 1.0, 2.0, "mp4"},
                      RemovedRange{"B30IntoMatroska", &EdgeSources::b_frames_30, 30, 1.5, 2.0, "mkv"},
                      RemovedRange{"Flv", &EdgeSources::flv, 30, 1.0, 2.0, "flv"},
                      RemovedRange{"FlvInsideGroups", &EdgeSources::flv, 30, 1.0, 2.5, "flv"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace kestrel::test
