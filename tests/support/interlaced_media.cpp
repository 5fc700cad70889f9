#include "tests/support/interlaced_media.h"

#include "tests/support/media_fixtures.h"
#include "tests/support/recipe_cache.h"
#include "tests/support/temp_dir.h"

#include <stdexcept>

namespace kestrel::test {
namespace {

// The bar's sweep: 600 pixels a second of the stored width, across and round again; a thin bar
// creeping after it at 100 a second tells apart the frames where the first one is again where
// it was.
constexpr const char* kBarX = "mod(t*600\\,690)";
constexpr const char* kSlowBarX = "40+t*100";

std::string fieldRate(const InterlacedClip& c) { return c.top_first ? "50" : "60000/1001"; }
std::string sizeText(int w, int h) { return std::to_string(w) + "x" + std::to_string(h); }
std::string decimalText(double v) { return std::to_string(v); }

// The scene at the field rate, whole pictures at the stored size.
std::string sceneInputs(const InterlacedClip& c) {
    const std::string d = decimalText(c.duration_s);
    const std::string rows = std::to_string(c.stored_height), timing = ":r=" + fieldRate(c) + ":d=" + d;
    return "-f lavfi -i color=c=0x606060:s=" + sizeText(c.stored_width, c.stored_height) + timing +
           " -f lavfi -i color=c=white:s=24x" + rows + timing + " -f lavfi -i color=c=white:s=8x" + rows + timing;
}

// The bars laid over the grey.
std::string sceneGraph() {
    return std::string("[0:v][1:v]overlay=x='") + kBarX + "':y=0[fast];[fast][2:v]overlay=x='" + kSlowBarX + "':y=0";
}

std::string clipCommand(const InterlacedClip& c) {
    const std::string order = c.top_first ? "top" : "bottom";
    return "ffmpeg -hide_banner -v error -nostdin -y " + sceneInputs(c) +
           " -f lavfi -i \"aevalsrc='0.4*sin(2*PI*(150*t+40*t*t))':s=48000:d=" + decimalText(c.duration_s) +
           "\" -filter_complex \"" + sceneGraph() + ",tinterlace=mode=interleave_" + order +
           ",setfield=" + (c.top_first ? "tff" : "bff") + ",setsar=" + c.sar +
           ",format=yuv420p[v]\" -map \"[v]\" -map 3:a -ac 2 -c:v mpeg2video -threads 1 -b:v 6M -maxrate 9M "
           "-bufsize 1835008 -g 12 -bf 2 -flags +ilme+ildct -top " +
           (c.top_first ? "1" : "0") + " -r " + c.frame_rate + " -c:a ac3 -b:a 192k -f vob";
}

// Every second picture of the scene at the field rate: the first field's moment of each frame.
std::string momentsCommand(const InterlacedClip& c) {
    return "ffmpeg -hide_banner -v error -nostdin -y " + sceneInputs(c) + " -filter_complex \"" + sceneGraph() +
           ",select='not(mod(n\\,2))',scale=" + std::to_string(c.display_width) + ":" +
           std::to_string(c.display_height) + ",setsar=1,format=yuv420p[v]\" -map \"[v]\" -fps_mode passthrough "
           "-c:v ffv1 -f matroska";
}

// The file the command writes to the path appended to it, made once a run.
std::string cachedByCommand(const std::string& command, const std::string& extension) {
    return cachedFixture(command, extension, [&](const std::string& into) {
        std::string printed;
        if (runCommand(command + " '" + into + "'", &printed) != 0)
            throw std::runtime_error("the command could not make " + into + ": " + printed);
    });
}

}  // namespace

const std::vector<InterlacedClip>& interlacedClips() {
    static const std::vector<InterlacedClip> clips = [] {
        InterlacedClip pal;
        pal.name = "dvd_pal_top_first";
        pal.sar = "64/45";
        pal.frame_rate = "25";
        InterlacedClip ntsc;
        ntsc.name = "ntsc_bottom_first";
        ntsc.top_first = false;
        ntsc.stored_height = 480;
        ntsc.display_width = 640;
        ntsc.display_height = 480;
        ntsc.sar = "8/9";
        ntsc.frame_rate = "30000/1001";
        ntsc.fps = 30000.0 / 1001;
        ntsc.frames = 90;
        return std::vector<InterlacedClip>{pal, ntsc};
    }();
    return clips;
}

const InterlacedClip& interlacedClip(const std::string& name) {
    for (const InterlacedClip& c : interlacedClips())
        if (c.name == name) return c;
    throw std::invalid_argument("no interlaced clip " + name);
}

std::vector<std::string> interlacedClipNames() {
    std::vector<std::string> names;
    for (const InterlacedClip& c : interlacedClips()) names.push_back(c.name);
    return names;
}

std::string interlacedClipFile(const std::string& name) {
    return cachedByCommand(clipCommand(interlacedClip(name)), "vob");
}

std::string interlacedClipIn(const TempDir& dir, const std::string& name) {
    const std::string path = dir.file(name + ".vob");
    copyCachedFixture(interlacedClipFile(name), path);
    return path;
}

std::string interlacedClipMoments(const std::string& name) {
    return cachedByCommand(momentsCommand(interlacedClip(name)), "mkv");
}

}  // namespace kestrel::test
