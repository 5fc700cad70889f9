/*
 * Builds short interlaced MPEG-2 clips by weaving test pictures made at the field rate two to a
 * frame. A recipe table pairs each clip's description with its ffmpeg settings, and lookups by
 * name search that table. The chosen recipe becomes a command without an output path, which
 * makeByCommand uses as the cache's recipe text and completes with a path when it runs.
 */
#include "tests/support/interlaced_dvd_clips.h"

#include "tests/support/media_fixtures.h"
#include "tests/support/temp_dir.h"

#include <stdexcept>

namespace kestrel::test {
namespace {

struct Recipe {
    DvdFieldClip clip;
    const char* field_rate;  // of the pictures woven two to a frame
    const char* weave;       // tinterlace mode: which field the earlier picture goes to
    int top_first;
};

const std::vector<Recipe>& recipes() {
    // Three seconds at 50 a second are 150 pictures, woven into 75 frames; at 60000/1001 about 180
    // become 90.
    static const std::vector<Recipe> all = {
        {{"dvd_pal_top_first", 720, 576, "64:45", "tt", 75}, "50", "interleave_top", 1},
        {{"dvd_ntsc_bottom_first", 720, 480, "8:9", "bb", 90}, "60000/1001", "interleave_bottom", 0},
    };
    return all;
}

const Recipe& recipeOf(const std::string& name) {
    for (const Recipe& r : recipes())
        if (r.clip.name == name) return r;
    throw std::invalid_argument("no interlaced clip named " + name);
}

// On one thread: the coder's pictures differ with its thread count, and the file with them.
std::string command(const Recipe& r) {
    // "64:45" becomes "64/45", because setsar takes a colon as the start of its next option.
    const std::string sar = r.clip.sar.substr(0, r.clip.sar.find(':')) + "/" + r.clip.sar.substr(r.clip.sar.find(':') + 1);
    return "ffmpeg -hide_banner -v error -nostdin -y -f lavfi -i testsrc2=size=" + std::to_string(r.clip.width) + "x" +
           std::to_string(r.clip.height) + ":rate=" + r.field_rate +
           ":duration=3 -f lavfi -i \"aevalsrc=0.4*sin(2*PI*(150*t+20*t*t)):s=48000:d=3\" -vf tinterlace=" + r.weave +
           ",setsar=" + sar + " -c:v mpeg2video -threads 1 -b:v 6M -maxrate 9M -bufsize 1835008 -g 15 -flags +ilme+ildct -top " +
           std::to_string(r.top_first) + " -c:a ac3 -b:a 192k -ac 2 -f vob";
}

}  // namespace

const std::vector<DvdFieldClip>& dvdFieldClips() {
    // Copied from the recipes once, so references handed out stay valid until the program ends.
    static const std::vector<DvdFieldClip> clips = [] {
        std::vector<DvdFieldClip> out;
        for (const Recipe& r : recipes()) out.push_back(r.clip);
        return out;
    }();
    return clips;
}

const DvdFieldClip& dvdFieldClip(const std::string& name) { return recipeOf(name).clip; }

std::string dvdFieldClipIn(const TempDir& dir, const std::string& name) {
    const std::string path = dir.file(name + ".vob");
    makeByCommand(command(recipeOf(name)), path);
    return path;
}

}  // namespace kestrel::test
