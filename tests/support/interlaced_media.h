#pragma once
// Interlaced recordings as a DVD and an NTSC broadcast store them: the two fields of each frame
// are taken a field's time apart (1/50 s, 1/59.94 s) while a white bar sweeps sideways over a
// flat grey picture, so a picture that keeps both fields shows every edge of the bar combed,
// and one made whole shows a straight bar. MPEG-2 in a program stream with an AC-3 sweep,
// made through the fixture cache.
#include <string>
#include <vector>

namespace kestrel::test {

class TempDir;

struct InterlacedClip {
    std::string name;          // "dvd_pal_top_first", also a gtest parameter name
    bool top_first = true;
    int stored_width = 720, stored_height = 576;
    int display_width = 1024, display_height = 576;  // square pixels
    std::string sar;           // "64/45"
    std::string frame_rate;    // "25", "30000/1001"
    double fps = 25;
    double duration_s = 3;
    int frames = 75;
};

const std::vector<InterlacedClip>& interlacedClips();
const InterlacedClip& interlacedClip(const std::string& name);
std::vector<std::string> interlacedClipNames();

// The clip's file in the cache, made on first use. Do not change it.
std::string interlacedClipFile(const std::string& name);
// The clip copied into the test's folder as dir/<name>.vob.
std::string interlacedClipIn(const TempDir& dir, const std::string& name);
// What each frame of the clip shows at the moment of its first field, drawn whole at the
// display size (square pixels) as lossless FFV1, one picture a frame: the pictures a path that
// makes the fields whole must show, drawn without the path's deinterlacer.
std::string interlacedClipMoments(const std::string& name);

}  // namespace kestrel::test
