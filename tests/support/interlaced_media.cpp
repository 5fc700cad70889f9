/*
 * Makes clips of two white bars moving over grey, and reads back from decoded pictures which
 * moment of that scene each one shows. The clip commands weave the scene's pictures into frames,
 * while the moments commands draw the same scene unwoven for comparison. Decoded pictures go
 * through barRuns and momentOf into the list sceneMomentsOf returns, which momentOrder and
 * everyFieldMomentOnce judge. Drawing and reading share the bars' motion, so the filter
 * expressions and the numeric constants must change together. A separate recipe table makes clips
 * of testsrc2 instead.
 */
#include "tests/support/interlaced_media.h"

#include "tests/support/media_fixtures.h"
#include "tests/support/oracle/decoded_frames.h"
#include "tests/support/recipe_cache.h"
#include "tests/support/temp_dir.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <stdexcept>

namespace kestrel::test {
namespace {

// The bar's sweep: 600 pixels a second of the stored width, across and round again; a thin bar
// creeping after it at 100 a second tells apart the frames where the first one is again where
// it was.
constexpr const char* kBarX = "mod(t*600\\,690)";
// There is no wrap here, so this bar's place names one moment. In a picture 720 wide it stays
// whole until about 6.7 s, which limits how long a scene can be read.
constexpr const char* kSlowBarX = "40+t*100";
// The same in numbers, for reading a moment back: pixels a second, the fast bar's round, and
// the bars' widths.
constexpr double kBarSpeed = 600, kBarRound = 690, kSlowBarStart = 40, kSlowBarSpeed = 100;
// These must equal the 24 and 8 written into the colour sources of sceneInputs.
constexpr int kBarWidth = 24, kSlowBarWidth = 8;
// Columns brighter than halfway from the grey (0x60) to white on average are a bar's.
constexpr double kBarLevel = 166;

// Twice the frame rate, since two pictures go into a frame. Any rate other than "25" is taken as
// 30000/1001.
std::string fieldRate(const InterlacedClip& c) { return c.frame_rate == "25" ? "50" : "60000/1001"; }
std::string clipSizeText(int w, int h) { return std::to_string(w) + "x" + std::to_string(h); }
std::string decimalText(double v) { return std::to_string(v); }

// The scene at `rate`, whole pictures of the size given.
std::string sceneInputs(int width, int height, const std::string& rate, double duration_s) {
    const std::string rows = std::to_string(height), timing = ":r=" + rate + ":d=" + decimalText(duration_s);
    // The order matters: sceneGraph takes the grey as input 0, the fast bar as 1 and the slow bar
    // as 2, and commands that add sound map it as input 3.
    return "-f lavfi -i color=c=0x606060:s=" + clipSizeText(width, height) + timing +
           " -f lavfi -i color=c=white:s=24x" + rows + timing + " -f lavfi -i color=c=white:s=8x" + rows + timing;
}

// The scene at the field rate, whole pictures at the stored size.
std::string sceneInputs(const InterlacedClip& c) {
    return sceneInputs(c.stored_width, c.stored_height, fieldRate(c), c.duration_s);
}

// The bars laid over the grey.
std::string sceneGraph() {
    // The last overlay's output has no label, so callers can go on with a comma and more filters.
    // Where the bars meet they merge into one white area, which momentOf cannot read.
    return std::string("[0:v][1:v]overlay=x='") + kBarX + "':y=0[fast];[fast][2:v]overlay=x='" + kSlowBarX + "':y=0";
}

// The command ends before its output path, which cachedByCommand adds. Each branch states the
// field order more than once, in the weave, in setfield and to the coder, all from top_first; if
// they disagreed, the file would announce its fields in the wrong order.
std::string clipCommand(const InterlacedClip& c) {
    const std::string order = c.top_first ? "top" : "bottom";
    // A camera's sensor noise in the colours (the bars are read from the light), so that the
    // coder spends a camcorder's bits on it.
    if (c.h264)
        return "ffmpeg -hide_banner -v error -nostdin -y " + sceneInputs(c) +
               " -f lavfi -i \"aevalsrc='0.4*sin(2*PI*(150*t+40*t*t))':s=48000:d=" + decimalText(c.duration_s) +
               "\" -filter_complex \"" + sceneGraph() + ",format=yuv420p,noise=c1s=8:c2s=8:c1f=t:c2f=t,tinterlace=mode=interleave_" + order +
               ",setfield=" + (c.top_first ? "tff" : "bff") + ",setsar=" + c.sar +
               ",format=yuv420p[v]\" -map \"[v]\" -map 3:a -ac 2 -c:v libx264 -preset veryfast -threads 4 "
               "-flags +ildct+ilme -top " + (c.top_first ? "1" : "0") + " -x264-params " +
               (c.top_first ? "tff=1" : "bff=1") + ":pic-struct=1:keyint=12:min-keyint=12:scenecut=0:bframes=2 "
               "-b:v 12M -maxrate 15M -bufsize 9M -r " + c.frame_rate +
               " -c:a ac3 -b:a 192k -f mpegts -mpegts_m2ts_mode 1";
    // On one thread, so the file is the same on every machine.
    if (c.hevc)
        return "ffmpeg -hide_banner -v error -nostdin -y " + sceneInputs(c) +
               " -f lavfi -i \"aevalsrc='0.4*sin(2*PI*(150*t+40*t*t))':s=48000:d=" + decimalText(c.duration_s) +
               "\" -filter_complex \"" + sceneGraph() + ",tinterlace=mode=interleave_" + order + ",setfield=" +
               (c.top_first ? "tff" : "bff") + ",setsar=" + c.sar +
               ",format=yuv420p[v]\" -map \"[v]\" -map 3:a -ac 2 -c:v libx265 -preset veryfast "
               "-x265-params log-level=error:pools=1:frame-threads=1:keyint=25 -b:v 4M -field_order " +
               (c.top_first ? "tt" : "bb") + " -r " + c.frame_rate + " -c:a libopus -b:a 128k -f matroska";
    // Clips with neither flag set come here. The sound's phase of 150t + 40t² means a pitch of 150
    // + 80t Hz, so it climbs from 150 to 390 Hz over 3 s.
    return "ffmpeg -hide_banner -v error -nostdin -y " + sceneInputs(c) +
           " -f lavfi -i \"aevalsrc='0.4*sin(2*PI*(150*t+40*t*t))':s=48000:d=" + decimalText(c.duration_s) +
           "\" -filter_complex \"" + sceneGraph() + ",tinterlace=mode=interleave_" + order +
           ",setfield=" + (c.top_first ? "tff" : "bff") + ",setsar=" + c.sar +
           ",format=yuv420p[v]\" -map \"[v]\" -map 3:a -ac 2 -c:v mpeg2video -threads 1 -b:v 6M -maxrate 9M "
           "-bufsize 1835008 -g 12 -bf 2 -flags +ilme+ildct -top " +
           (c.top_first ? "1" : "0") + " -r " + c.frame_rate + " -c:a ac3 -b:a 192k -f vob";
}

// Every second picture of the scene at the field rate: the first field's moment of each frame;
// or every picture, each field's moment.
std::string momentsCommand(const InterlacedClip& c, bool every_field = false) {
    // The select filter keeps pictures 0, 2, 4 and so on, the earlier one of each woven pair.
    // Passing timestamps through stops ffmpeg from repeating pictures to fill the gaps this
    // leaves.
    return "ffmpeg -hide_banner -v error -nostdin -y " + sceneInputs(c) + " -filter_complex \"" + sceneGraph() +
           (every_field ? std::string() : std::string(",select='not(mod(n\\,2))'")) + ",scale=" +
           std::to_string(c.display_width) + ":" +
           std::to_string(c.display_height) + ",setsar=1,format=yuv420p[v]\" -map \"[v]\" -fps_mode passthrough "
           "-c:v ffv1 -f matroska";
}

// The file the command writes to the path appended to it, made once a run.
std::string cachedByCommand(const std::string& command, const std::string& extension) {
    // The path stays out of the recipe text, so the same command finds the same cached file
    // wherever it is written. A command that fails throws with what it printed.
    return cachedFixture(command, extension, [&](const std::string& into) {
        std::string printed;
        if (runCommand(command + " '" + into + "'", &printed) != 0)
            throw std::runtime_error("the command could not make " + into + ": " + printed);
    });
}

// A run of bright columns: its first column and width.
struct BarRun {
    int first = 0, width = 0;
    // In column numbers: a run of 8 from column 40 covers 40 to 47, and its centre is 43.5.
    double centre() const { return first + (width - 1) / 2.0; }
};

// Finds the bars by each column's mean brightness over the full height, which evens out coding
// noise. It reads plane 0 as one byte a pixel with no padding between rows. The runs come out from
// left to right with at least one darker column between them.
std::vector<BarRun> barRuns(const Picture& picture) {
    std::vector<BarRun> runs;
    const uint8_t* p = picture.plane(0);
    for (int x = 0; x < picture.width; ++x) {
        double sum = 0;
        for (int y = 0; y < picture.height; ++y) sum += p[size_t(y) * picture.width + x];
        if (sum / picture.height < kBarLevel) continue;
        // A column right after the last run widens it; one after a gap starts a new run.
        if (!runs.empty() && runs.back().first + runs.back().width == x) ++runs.back().width;
        else runs.push_back({x, 1});
    }
    return runs;
}

// The moment the bars say, NaN where they are not two apart.
double momentOf(const Picture& picture) {
    const double unknown = std::numeric_limits<double>::quiet_NaN();
    const std::vector<BarRun> runs = barRuns(picture);
    // Bars that touch or overlap make a single run.
    if (runs.size() != 2) return unknown;
    // The wider run is the fast bar, whichever side it is on. Equal widths cannot pass the check
    // below, which wants one of at least 20 and one of at most 12.
    const bool fast_first = runs[0].width > runs[1].width;
    const BarRun& fast = fast_first ? runs[0] : runs[1];
    const BarRun& slow = fast_first ? runs[1] : runs[0];
    if (fast.width < kBarWidth - 4 || slow.width > kSlowBarWidth + 4) return unknown;
    // Undoes kSlowBarX, going from the centre back to the left edge first: a centre of 243.5 is an
    // edge at 240, so 2 s.
    const double slow_s = (slow.centre() - (kSlowBarWidth - 1) / 2.0 - kSlowBarStart) / kSlowBarSpeed;
    const double fast_x = fast.centre() - (kBarWidth - 1) / 2.0;
    // At 2 s the fast bar has travelled 1200 and stands at 510, so (1200 - 510) / 690 gives one
    // round and (510 + 690) / 600 gives 2 s again. A round takes 1.15 s, so the slow bar's blur of
    // a few columns cannot change the count.
    const double rounds = std::round((kBarSpeed * slow_s - fast_x) / kBarRound);
    const double moment_s = (fast_x + rounds * kBarRound) / kBarSpeed;
    // The bars must agree to within 0.1 s, which is 10 columns of the slow one; otherwise
    // something else was taken for a bar.
    return std::abs(moment_s - slow_s) < 0.1 ? moment_s : unknown;
}

struct DvdFieldRecipe {
    DvdFieldClip clip;
    const char* field_rate;  // of the pictures woven two to a frame
    const char* weave;       // tinterlace mode: which field the earlier picture goes to
    int top_first;
};

// The table behind the testsrc2 clips. Its names are looked up apart from those of the bar clips,
// so "dvd_pal_top_first" is a different clip here than in interlacedClip().
const std::vector<DvdFieldRecipe>& dvdFieldRecipes() {
    static const std::vector<DvdFieldRecipe> all = {
        {{"dvd_pal_top_first", 720, 576, "64:45", "tt", 75}, "50", "interleave_top", 1},
        {{"dvd_ntsc_bottom_first", 720, 480, "8:9", "bb", 90}, "60000/1001", "interleave_bottom", 0},
    };
    return all;
}

const DvdFieldRecipe& dvdFieldRecipeOf(const std::string& name) {
    for (const DvdFieldRecipe& r : dvdFieldRecipes())
        if (r.clip.name == name) return r;
    throw std::invalid_argument("no interlaced clip named " + name);
}

// On one thread: the coder's pictures differ with its thread count, and the file with them.
std::string dvdFieldClipCommand(const DvdFieldRecipe& r) {
    // The ratio needs a slash for setsar, where a colon would separate options: "8:9" is passed as
    // "8/9".
    const std::string sar = r.clip.sar.substr(0, r.clip.sar.find(':')) + "/" + r.clip.sar.substr(r.clip.sar.find(':') + 1);
    return "ffmpeg -hide_banner -v error -nostdin -y -f lavfi -i testsrc2=size=" + std::to_string(r.clip.width) + "x" +
           std::to_string(r.clip.height) + ":rate=" + r.field_rate +
           ":duration=3 -f lavfi -i \"aevalsrc=0.4*sin(2*PI*(150*t+20*t*t)):s=48000:d=3\" -vf tinterlace=" + r.weave +
           ",setsar=" + sar + " -c:v mpeg2video -threads 1 -b:v 6M -maxrate 9M -bufsize 1835008 -g 15 -flags +ilme+ildct -top " +
           std::to_string(r.top_first) + " -c:a ac3 -b:a 192k -ac 2 -f vob";
}

}  // namespace

// A picture that cannot be read still adds its NaN, so an index in the result is the picture's
// number. A decoding problem throws instead of returning a list that ends early.
std::vector<double> sceneMomentsOf(const FrameSource& pictures) {
    std::vector<double> moments;
    DecodedFrames decoded(pictures, "gray");
    Picture picture;
    while (decoded.next(picture)) moments.push_back(momentOf(picture));
    if (!decoded.problem().empty()) throw std::runtime_error(decoded.problem());
    return moments;
}

std::string MomentOrder::describe() const {
    std::string text = std::to_string(steps_back) + " steps back in " + std::to_string(pictures) + " pictures (" +
                       std::to_string(known) + " read)";
    if (!first_step_back.empty()) text += "; the first: " + first_step_back;
    return text;
}

// Each moment is held against the latest one seen, not the one just before. With 0.01 s allowed,
// 0.10, 0.06, 0.08 counts two steps back, because 0.10 remains the mark for both.
MomentOrder momentOrder(const std::vector<double>& moments, double allowed_back_s) {
    MomentOrder order;
    order.pictures = int(moments.size());
    // Before the scene's start at 0, so the first moment read is not taken for a step back.
    double latest_s = -1;
    for (size_t i = 0; i < moments.size(); ++i) {
        // Unread pictures stay in the total but not in known, and MomentOrder::ok() requires eight
        // in ten to be read.
        if (std::isnan(moments[i])) continue;
        ++order.known;
        // The count rises only when the first test holds, and its old value of 0 picks out the
        // first step for the message.
        if (moments[i] < latest_s - allowed_back_s && order.steps_back++ == 0)
            order.first_step_back = "picture " + std::to_string(i) + " shows " + std::to_string(moments[i]) + " s after " +
                                    std::to_string(latest_s) + " s";
        latest_s = std::max(latest_s, moments[i]);
    }
    return order;
}

const std::vector<InterlacedClip>& interlacedClips() {
    static const std::vector<InterlacedClip> clips = [] {
        // The size, field order, duration and 75 frames are InterlacedClip's defaults; changing
        // those defaults changes this clip.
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
        // 720 stored columns times 8/9 make the 640 shown.
        ntsc.sar = "8/9";
        ntsc.frame_rate = "30000/1001";
        ntsc.fps = 30000.0 / 1001;
        ntsc.frames = 90;
        return std::vector<InterlacedClip>{pal, ntsc};
    }();
    return clips;
}

const InterlacedClip& camcorderFieldClip() {
    static const InterlacedClip clip = [] {
        InterlacedClip c;
        c.name = "avchd_1080i_top_first";
        c.stored_width = 1440;
        c.stored_height = 1080;
        c.display_width = 1920;
        c.display_height = 1080;
        c.sar = "4/3";
        c.frame_rate = "25";
        c.duration_s = 2;
        // Two seconds of 50 moments are 100 pictures, woven into 50 frames.
        c.frames = 50;
        // This flag chooses the coder and the container in clipCommand; the extension only names
        // the file.
        c.h264 = true;
        c.extension = "mts";
        return c;
    }();
    return clip;
}

const InterlacedClip& broadcastFieldClip() {
    static const InterlacedClip clip = [] {
        InterlacedClip c;
        c.name = "m2ts_1080i_top_first";
        c.stored_width = 1920;
        c.stored_height = 1080;
        c.display_width = 1920;
        c.display_height = 1080;
        c.sar = "1/1";
        c.frame_rate = "30000/1001";
        c.fps = 30000.0 / 1001;
        c.duration_s = 2;
        // Two seconds at 60000/1001 are about 120 moments, two to a frame.
        c.frames = 60;
        c.h264 = true;
        c.extension = "m2ts";
        return c;
    }();
    return clip;
}

const InterlacedClip& hevcFieldClip() {
    static const InterlacedClip clip = [] {
        InterlacedClip c;
        c.name = "hevc_mkv_top_first";
        // The stored size is the default 720x576, and 720 times 64/45 gives the default display
        // width of 1024.
        c.sar = "64/45";
        c.frame_rate = "25";
        c.duration_s = 2;
        c.frames = 50;
        c.hevc = true;
        c.extension = "mkv";
        return c;
    }();
    return clip;
}

// Searches the listed clips first, then the three kept apart from them. The reference is to a
// static object and stays valid; an unknown name throws.
const InterlacedClip& interlacedClip(const std::string& name) {
    for (const InterlacedClip& c : interlacedClips())
        if (c.name == name) return c;
    if (camcorderFieldClip().name == name) return camcorderFieldClip();
    if (hevcFieldClip().name == name) return hevcFieldClip();
    if (broadcastFieldClip().name == name) return broadcastFieldClip();
    throw std::invalid_argument("no interlaced clip " + name);
}

// Leaves out the camcorder, HEVC and broadcast clips, so tests run over these names do not cover
// them.
std::vector<std::string> interlacedClipNames() {
    std::vector<std::string> names;
    for (const InterlacedClip& c : interlacedClips()) names.push_back(c.name);
    return names;
}

std::string interlacedClipFile(const std::string& name) {
    const InterlacedClip& clip = interlacedClip(name);
    return cachedByCommand(clipCommand(clip), clip.extension);
}

std::string progressiveSceneFile(const std::string& rate, int width, int height, double duration_s) {
    const std::string d = decimalText(duration_s);
    // The bars keep their widths and speeds in pixels at any picture size. The fast one reaches up
    // to column 713, so in a narrower picture it is cut off or out of sight for part of each
    // round. All four arguments are in the command, so each combination is cached as its own file.
    return cachedByCommand("ffmpeg -hide_banner -v error -nostdin -y " + sceneInputs(width, height, rate, duration_s) +
                               " -f lavfi -i sine=frequency=1000:sample_rate=48000:duration=" + d + " -filter_complex \"" +
                               sceneGraph() + ",format=yuv420p[v]\" -map \"[v]\" -map 3:a -ac 2 -c:v libx264 -preset veryfast "
                               "-threads 1 -b:v 4M -c:a aac -f mp4",
                           "mp4");
}

std::string interlacedClipIn(const TempDir& dir, const std::string& name) {
    const std::string path = dir.file(name + "." + interlacedClip(name).extension);
    // The test gets its own copy and may change it without touching the cached file.
    copyCachedFixture(interlacedClipFile(name), path);
    return path;
}

std::string interlacedClipMoments(const std::string& name) {
    return cachedByCommand(momentsCommand(interlacedClip(name)), "mkv");
}

// For the 3 s PAL clip this draws 150 pictures, where interlacedClipMoments keeps 75.
std::string interlacedClipFieldMoments(const std::string& name) {
    return cachedByCommand(momentsCommand(interlacedClip(name), true), "mkv");
}

std::string FieldMoments::describe() const {
    std::string text = std::to_string(shown) + " of " + std::to_string(expected) + " fields shown in " +
                       std::to_string(pictures) + " pictures (" + std::to_string(known) + " read), " +
                       std::to_string(repeated) + " repeated, " + std::to_string(strays) + " outside the range, " +
                       std::to_string(out_of_order) + " out of order";
    if (!first_fault.empty()) text += "; the first fault: " + first_fault;
    return text;
}

// Turns each moment into a field number and counts how often each field of the range is shown.
// Unread moments are passed over here, but FieldMoments::ok() still limits how many there may be.
FieldMoments everyFieldMomentOnce(const std::vector<double>& moments, double field_s, double first_s, double end_s,
                                  bool reversed) {
    FieldMoments judged;
    // Fields are numbered from the scene's start, with end excluded: 0.02 s fields from 0.5 to 1 s
    // are 25 to 49. The small allowance keeps a quotient that lands a hair above 25 from being
    // rounded up to 26.
    const int first = int(std::ceil(first_s / field_s - 1e-6)), end = int(std::ceil(end_s / field_s - 1e-6));
    // An empty or backward range expects no fields, and every moment read is then a stray.
    judged.expected = std::max(0, end - first);
    judged.pictures = int(moments.size());
    std::vector<int> times_shown(size_t(judged.expected), 0);
    int previous = -1;
    auto fault = [&](size_t i, const std::string& what) {
        if (judged.first_fault.empty()) judged.first_fault = "picture " + std::to_string(i) + " " + what;
    };
    for (size_t i = 0; i < moments.size(); ++i) {
        if (std::isnan(moments[i])) continue;
        ++judged.known;
        const double index = moments[i] / field_s;
        // With 0.02 s fields, 0.508 s is 25.4, which rounds to 25 but lies 0.4 of a field away and
        // so counts as a stray.
        const int field = int(std::lround(index));
        // Coding blurs where the bars stand by a few pixels: a tenth of a field's time.
        if (std::abs(index - field) > 0.3 || field < first || field >= end) {
            // Leaving here keeps times_shown from being indexed outside the range, and keeps the
            // stray from becoming the field the next one is compared with.
            ++judged.strays;
            fault(i, "shows " + std::to_string(moments[i]) + " s, no field of the range");
            continue;
        }
        // Each showing after the first counts, so a field shown three times adds two.
        if (times_shown[size_t(field - first)]++ > 0) {
            ++judged.repeated;
            fault(i, "shows field " + std::to_string(field) + " again");
        }
        // The comparison is with the field just before, so 10, 14, 11, 12 has one fault, at 11. An
        // equal field is a repeat and not out of order as well.
        if (previous >= 0 && (reversed ? field > previous : field < previous)) {
            ++judged.out_of_order;
            fault(i, "shows field " + std::to_string(field) + " after field " + std::to_string(previous));
        }
        previous = field;
    }
    judged.shown = int(std::count_if(times_shown.begin(), times_shown.end(), [](int n) { return n > 0; }));
    // The largest element of an empty list cannot be read, hence the test for an empty range.
    judged.most_shown = times_shown.empty() ? 0 : *std::max_element(times_shown.begin(), times_shown.end());
    return judged;
}

const std::vector<DvdFieldClip>& dvdFieldClips() {
    static const std::vector<DvdFieldClip> clips = [] {
        std::vector<DvdFieldClip> out;
        for (const DvdFieldRecipe& r : dvdFieldRecipes()) out.push_back(r.clip);
        return out;
    }();
    return clips;
}

// Refers to the recipe's own clip, while dvdFieldClips() holds copies: compare clips by name, not
// by address.
const DvdFieldClip& dvdFieldClip(const std::string& name) { return dvdFieldRecipeOf(name).clip; }

std::string dvdFieldClipIn(const TempDir& dir, const std::string& name) {
    const std::string path = dir.file(name + ".vob");
    // makeByCommand takes the cached file's extension from this path and copies the result here,
    // so the clip belongs to the test.
    makeByCommand(dvdFieldClipCommand(dvdFieldRecipeOf(name)), path);
    return path;
}

}  // namespace kestrel::test
