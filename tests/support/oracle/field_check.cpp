/*
 * Finds woven fields in two ways: by running ffmpeg's idet filter and reading its printed summary,
 * and by measuring decoded gray frames directly. countFields builds the command and hands the
 * output to readIdetSummary, which also works on text printed by another run. fieldsAsShown only
 * describes how to split a file into fields; the decoding is left to whoever reads the FrameSource
 * it returns. Problems are reported in the error field of each result.
 */
#include "tests/support/oracle/field_check.h"

#include "tests/support/media_fixtures.h"
#include "tests/support/oracle/command_line.h"

#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <vector>

namespace kestrel::test {
namespace {

// A frame shows an upright edge when its columns differ by this much a pixel on average.
constexpr double kEdgeLevel = 0.1;
// A frame is combed when its lines differ from line to line by this part of its columns'
// difference: a woven edge gives many times as much, a whole one a small part.
constexpr double kCombedRatio = 0.5;

// The filters that pick the source's frames, as DecodedFrames picks them.
std::string chosenFrames(const FrameSource& s) {
    // end_frame is exclusive and between() inclusive, hence the minus one: frames 10 to 20 become
    // between(n,10,19). The commas are escaped because a bare one would end the filter. The
    // source's own filter runs after the selection, so it sees only the chosen frames.
    std::string f;
    if (s.end_frame >= 0)
        f = "select=between(n\\," + std::to_string(s.first_frame) + "\\," + std::to_string(s.end_frame - 1) + ")";
    else if (s.first_frame > 0)
        f = "select=gte(n\\," + std::to_string(s.first_frame) + ")";
    if (!s.filter.empty()) f += (f.empty() ? "" : ",") + s.filter;
    return f;
}

// Reads the number behind the label's first occurrence, skipping the spaces idet pads with: "TFF:
// 75" gives 75. A missing label or anything but a digit gives -1, which a real count cannot be.
int figureAfter(const std::string& text, const std::string& label) {
    const size_t at = text.find(label);
    if (at == std::string::npos) return -1;
    const char* figure = text.c_str() + at + label.size();
    while (*figure == ' ') ++figure;
    return *figure >= '0' && *figure <= '9' ? std::atoi(figure) : -1;
}

}  // namespace

std::string FieldCounts::describe() const {
    std::ostringstream s;
    if (!error.empty()) s << error << "; ";
    s << "idet: top field first " << top_first << ", bottom field first " << bottom_first << ", progressive "
      << progressive << ", undetermined " << undetermined;
    return s.str();
}

FieldCounts countFields(const FrameSource& source) {
    FieldCounts counts;
    std::vector<std::string> args{"-hide_banner", "-nostats", "-nostdin"};
    if (source.start_s >= 0) args.insert(args.end(), {"-ss", std::to_string(source.start_s)});
    if (source.duration_s > 0) args.insert(args.end(), {"-t", std::to_string(source.duration_s)});
    const std::string chosen = chosenFrames(source);
    // Capital V leaves out attached pictures such as cover art. idet stands last in the chain, so
    // it judges the frames after selection and filtering.
    args.insert(args.end(), {"-i", source.path, "-map", "0:V:" + std::to_string(source.video_stream), "-vf",
                             chosen.empty() ? "idet" : chosen + ",idet", "-f", "null", "-"});
    std::string printed;
    if (runCommand(commandLine("ffmpeg", args), &printed) != 0) {
        counts.error = "ffmpeg could not read " + source.describe() + ": " + printed.substr(0, 400);
        return counts;
    }
    return readIdetSummary(printed, source.describe());
}

FieldCounts readIdetSummary(const std::string& printed, const std::string& what) {
    FieldCounts counts;
    const size_t multi = printed.find("Multi frame detection:");
    if (multi == std::string::npos) {
        counts.error = "idet said nothing of " + what;
        return counts;
    }
    // Cut to one line so that a label is not found in later output. Without a newline the length
    // is huge, and substr stops at the end of the text.
    const std::string line = printed.substr(multi, printed.find('\n', multi) - multi);
    counts.top_first = figureAfter(line, "TFF:");
    counts.bottom_first = figureAfter(line, "BFF:");
    counts.progressive = figureAfter(line, "Progressive:");
    counts.undetermined = figureAfter(line, "Undetermined:");
    // A figure not found is no count: a check of it must not pass on a line it could not read.
    if (counts.top_first < 0 || counts.bottom_first < 0 || counts.progressive < 0 || counts.undetermined < 0)
        counts.error = "idet's summary of " + what + " could not be read: \"" + line + "\"";
    return counts;
}

FrameSource fieldsAsShown(const std::string& path) {
    std::string printed;
    runCommand(commandLine("ffprobe", {"-v", "error", "-select_streams", "V:0", "-show_entries", "stream=field_order", "-of",
                                       "csv=p=0", path}),
               &printed);
    // Compares only the start of the output, so the line break ffprobe prints after the value does
    // not matter.
    const bool bottom_first = printed.rfind("bb", 0) == 0 || printed.rfind("bt", 0) == 0;
    FrameSource fields(path);
    // setfield has to come first, because separatefields takes the order of the two fields from
    // the frame's flag. Each picture gives two, so frame numbers of this source count fields.
    fields.filter = std::string("setfield=") + (bottom_first ? "bff" : "tff") + ",separatefields";
    return fields;
}

std::string CombCheck::describe() const {
    std::ostringstream s;
    if (!error.empty()) s << error << "; ";
    s << combed << " of " << with_edge << " frames with an upright edge combed (" << frames
      << " frames); largest line-to-line over across-edge difference " << worst_ratio << " at frame " << worst_frame;
    return s.str();
}

CombCheck combsAcrossMovingEdge(const FrameSource& source) {
    CombCheck check;
    DecodedFrames decoded(source, "gray");
    Picture picture;
    while (decoded.next(picture)) {
        // The number is taken before any frame is skipped, so worst_frame counts from the first
        // decoded frame.
        const int w = picture.width, h = picture.height, frame = check.frames++;
        // A single row or column has no neighbour to compare, and the averages below would divide
        // by zero.
        if (w < 2 || h < 2) continue;
        const uint8_t* p = picture.plane(0);
        double down = 0, across = 0;
        for (int y = 0; y < h; ++y) {
            const uint8_t* row = p + size_t(y) * w;
            for (int x = 0; x + 1 < w; ++x) across += std::abs(row[x + 1] - row[x]);
            if (y + 1 < h)
                for (int x = 0; x < w; ++x) down += std::abs(row[x + size_t(w)] - row[x]);
        }
        // Both sums become averages per compared pair, which makes them comparable whatever the
        // frame size. With a step of 200 in a frame 320 wide, across is 200 / 319 = 0.63; woven
        // lines whose edges lie 8 pixels apart give down = 8 * 200 / 320 = 5, a ratio near 8.
        down /= double(w) * (h - 1);
        across /= double(w - 1) * h;
        // A flat frame would divide by almost nothing and turn noise into a large ratio.
        if (across < kEdgeLevel) continue;
        ++check.with_edge;
        const double ratio = down / across;
        if (ratio > check.worst_ratio) {
            check.worst_ratio = ratio;
            check.worst_frame = frame;
        }
        if (ratio > kCombedRatio) ++check.combed;
    }
    // Asked after the loop, since next() returning false does not tell the end from a failure. The
    // counts so far are kept, but ok() then fails.
    if (!decoded.problem().empty()) check.error = decoded.problem();
    return check;
}

}  // namespace kestrel::test
