/*
 * Builds the small clips and virtual videos the editing tests export, and measures what comes out.
 * solidClip makes inputs whose colour is known, quadVideo arranges four files in one frame, and
 * expectColour checks a decoded pixel with room for coding loss. exportSingleMedia runs a whole
 * export and destroys its handle itself, whereas the handle from quadVideo belongs to the caller,
 * who must destroy it.
 */
#include "tests/editing/editing_test_helpers.h"

#include "engine/editing/rdve.h"
#include "tests/support/media_fixtures.h"

#include <gtest/gtest.h>

#include <regex>

namespace kestrel::test {

std::string solidClip(const TempDir& dir, const std::string& name, const std::string& colour, double duration_s) {
    FixtureSpec spec;
    spec.duration_s = duration_s;
    spec.video_source = "color";
    // The box covers the whole frame and is filled, so its colour replaces whatever the source
    // draws.
    spec.extra_args = {"-vf", "drawbox=x=0:y=0:w=iw:h=ih:t=fill:c=" + colour};
    spec.width = 160, spec.height = 120;
    std::string path = dir.file(name + ".mp4");
    makeMedia(path, spec);
    return path;
}

// Needs at least four files, as the loop reads files[0] to files[3]. The checks are EXPECTs
// because gtest's ASSERT macros cannot be used in a function that returns a value.
void* quadVideo(const std::vector<std::string>& files, int width, int height) {
    void* video = rdVEVirtualVideoCreate();
    EXPECT_EQ(rdVESetFrameSize(video, width, height), 1);
    // Left, top, right and bottom as fractions of the frame, so the same cells fit any size.
    const SLIDE_RECT cells[4] = {{0, 0, 0.5f, 0.5f}, {0.5f, 0, 1, 0.5f}, {0, 0.5f, 0.5f, 1}, {0.5f, 0.5f, 1, 1}};
    for (int i = 0; i < 4; ++i) {
        void* scene = rdVECreateScene(0, 1000000);
        void* media = rdVESceneAddMedia(scene, files[i].c_str());
        EXPECT_NE(media, nullptr);
        EXPECT_EQ(rdVESetMediaDisplayMode(media, 3), 1);
        EXPECT_EQ(rdVESetMediaShowRect(media, cells[i]), 1);
        EXPECT_EQ(rdVEAddScene(video, scene), 1);
    }
    return video;
}

int32_t exportSingleMedia(const std::string& input, const std::string& output, const SingleMediaExport& how,
                          std::string* unreadable) {
    // Cleared first, so the early return for a refused media also leaves it empty.
    if (unreadable) unreadable->clear();
    void* video = rdVEVirtualVideoCreate();
    rdVESetFrameSize(video, how.width, how.height);
    rdVESetFPS(video, how.fps);
    void* scene = rdVECreateScene(0, how.length_us);
    void* media = rdVESceneAddMedia(scene, input.c_str());
    if (!media) {
        rdVEVirtualVideoDestory(video);
        return 0;
    }
    rdVESetMediaDisplayMode(media, 0);
    if (how.beauty_blur > 0) rdVESetMediaBeautyBlurIntensity(media, how.beauty_blur);
    if (how.beauty_bright > 0) rdVESetMediaBeautyBrightIntensity(media, how.beauty_bright);
    rdVEAddScene(video, scene);
    rdVESetOutPath(video, output.c_str());
    if (how.codec) rdVESetVideoCodec(video, how.codec);
    if (how.bitrate_kbps > 0) rdVESetVideoBitrate(video, how.bitrate_kbps);
    rdVEEditMediaInit(video);
    const int32_t rc = rdVEEditMedia(video);
    // The name has to be fetched before the handle is destroyed, since a destroyed handle is
    // refused.
    if (unreadable) {
        char named[4096] = {};
        if (rdVEEditUnreadableMedia(video, named, int32_t(sizeof named)) > 0) *unreadable = named;
    }
    rdVEVirtualVideoDestory(video);
    return rc;
}

void expectColour(const std::vector<unsigned char>& rgb, int w, int x, int y, int r, int g, int b) {
    // Rows are packed without padding: in a picture 320 wide, (240, 60) starts at byte (60 * 320 +
    // 240) * 3 = 58320.
    const unsigned char* p = &rgb[(static_cast<size_t>(y) * w + x) * 3];
    EXPECT_NEAR(p[0], r, 40) << x << "," << y;
    EXPECT_NEAR(p[1], g, 40) << x << "," << y;
    EXPECT_NEAR(p[2], b, 40) << x << "," << y;
}

double meanVolumeDb(const std::string& path) {
    std::string output;
    // ffmpeg logs the volumedetect result to stderr, hence the redirect into the captured output.
    // Mean volumes are 0 dB or lower, so the 1 returned on failure cannot be mistaken for a
    // measurement.
    if (runCommand("ffmpeg -hide_banner -nostdin -i '" + path + "' -vn -af volumedetect -f null - 2>&1", &output) != 0)
        return 1;
    std::smatch match;
    static const std::regex mean("mean_volume: (-?[0-9.]+) dB");
    if (!std::regex_search(output, match, mean)) return 1;
    return std::stod(match[1].str());
}

}  // namespace kestrel::test
