/*
 * Reads a video's HDR10 data, the mastering display and the content light level, by running
 * ffprobe or ffmpeg and parsing what they print. One route takes ffprobe's side data, for the
 * first picture or for the stream; the other takes the SEI fields that ffmpeg's trace_headers
 * filter prints packet by packet. Both end in the same text form, with ffprobe's rationals
 * converted to the integer units of the SEI messages, so results of the two routes can be compared
 * as strings.
 */
#include "tests/support/oracle/hdr10_data.h"

#include "tests/support/media_fixtures.h"
#include "tests/support/oracle/command_line.h"

#include <cmath>
#include <cstdlib>
#include <map>
#include <sstream>

namespace kestrel::test {

namespace {

using Fields = std::map<std::string, std::string>;

// "34000/50000" (ffprobe's rational) or "34000" in `unit`s.
long long inUnits(const std::string& value, long long unit) {
    const size_t slash = value.find('/');
    const double num = std::atof(value.substr(0, slash).c_str());
    const double den = slash == std::string::npos ? 1.0 : std::atof(value.substr(slash + 1).c_str());
    // ffprobe may print a fraction with any denominator, so the value is scaled to the unit:
    // "17/25" with unit 50000 gives 17 x 50000 / 25 = 34000. Rounding absorbs floating point
    // error, and a zero denominator gives 0.
    return den > 0 ? std::llround(num * double(unit) / den) : 0;
}

// The data from ffprobe's side data fields (the first of each key).
Hdr10Data fromSideData(const Fields& f) {
    Hdr10Data data;
    // A missing key becomes "?" instead of dropping the whole entry, so incomplete data stays
    // visible and differs from complete data.
    auto at = [&](const char* key, long long unit) {
        const auto found = f.find(key);
        return found == f.end() ? std::string("?") : std::to_string(inUnits(found->second, unit));
    };
    // Either primaries or luminance is enough to report a display. The units are steps of 0.00002
    // for chromaticity and 0.0001 cd/m2 for luminance, as in the SEI message.
    if (f.count("red_x") || f.count("max_luminance"))
        data.display = "G(" + at("green_x", 50000) + "," + at("green_y", 50000) + ")B(" + at("blue_x", 50000) + "," +
                       at("blue_y", 50000) + ")R(" + at("red_x", 50000) + "," + at("red_y", 50000) + ")WP(" +
                       at("white_point_x", 50000) + "," + at("white_point_y", 50000) + ")L(" + at("max_luminance", 10000) +
                       "," + at("min_luminance", 10000) + ")";
    if (f.count("max_content") || f.count("max_average")) data.light = at("max_content", 1) + "," + at("max_average", 1);
    return data;
}

// Splits at the first "=" and skips lines without one. emplace does not replace an existing key,
// so the first value printed for a key stands.
Fields keyValues(const std::string& printed) {
    Fields fields;
    std::istringstream lines(printed);
    for (std::string line; std::getline(lines, line);)
        if (const size_t eq = line.find('='); eq != std::string::npos) fields.emplace(line.substr(0, eq), line.substr(eq + 1));
    return fields;
}

// Asks about the first video stream, with section wrappers turned off so that plain key=value
// lines come back. A run that fails gives the same empty result as a file without the data.
Hdr10Data probed(const std::string& file, const std::vector<std::string>& selection) {
    std::vector<std::string> args = {"-v", "error", "-select_streams", "v:0"};
    args.insert(args.end(), selection.begin(), selection.end());
    args.insert(args.end(), {"-of", "default=nw=1", file});
    std::string printed;
    if (runCommand(commandLine("ffprobe", args) + " 2>/dev/null", &printed) != 0) return {};
    return fromSideData(keyValues(printed));
}

// The data from the SEI fields trace_headers printed for one packet. HEVC's and H.264's messages
// list the display's primaries green, blue, red.
Hdr10Data fromSei(const Fields& f) {
    Hdr10Data data;
    // The trace already prints the coded integers, so they are taken over without conversion; "?"
    // marks a missing field as in fromSideData.
    auto at = [&](const std::string& key) {
        const auto found = f.find(key);
        return found == f.end() ? std::string("?") : found->second;
    };
    if (f.count("display_primaries_x[0]"))
        data.display = "G(" + at("display_primaries_x[0]") + "," + at("display_primaries_y[0]") + ")B(" +
                       at("display_primaries_x[1]") + "," + at("display_primaries_y[1]") + ")R(" +
                       at("display_primaries_x[2]") + "," + at("display_primaries_y[2]") + ")WP(" + at("white_point_x") + "," +
                       at("white_point_y") + ")L(" + at("max_display_mastering_luminance") + "," +
                       at("min_display_mastering_luminance") + ")";
    if (f.count("max_content_light_level"))
        data.light = at("max_content_light_level") + "," + at("max_pic_average_light_level");
    return data;
}

}  // namespace

std::string Hdr10Data::text() const {
    if (none()) return "none";
    // When just one part is present the other reads "none", as in "display none light 1000,400".
    return "display " + (display.empty() ? std::string("none") : display) + " light " + (light.empty() ? std::string("none") : light);
}

Hdr10Data hdr10OfFirstPicture(const std::string& file) {
    // The interval ends reading after one packet, so the rest of the file is not gone through.
    return probed(file, {"-read_intervals", "%+#1", "-show_entries", "frame_side_data"});
}

Hdr10Data hdr10OfStream(const std::string& file) { return probed(file, {"-show_entries", "stream_side_data"}); }

std::vector<Hdr10Data> hdr10InPackets(const std::string& file, int packets) {
    // The tracer prints the stream header's units first, then each packet's after a "Packet:"
    // line: "[trace_headers @ 0x...] 32  max_content_light_level  0000001111101000 = 1000".
    std::string printed;
    // ffmpeg logs to stderr, hence the redirect into the captured text. The exit status is not
    // looked at: whatever was traced gets parsed.
    runCommand(commandLine("ffmpeg", {"-hide_banner", "-nostdin", "-v", "trace", "-i", file, "-map", "0:v:0", "-c", "copy",
                                      "-bsf:v", "trace_headers", "-frames:v", std::to_string(packets), "-f", "null", "-"}) +
                   " 2>&1",
               &printed);
    std::vector<Fields> fields;
    std::istringstream lines(printed);
    for (std::string line; std::getline(lines, line);) {
        if (line.find("[trace_headers @") == std::string::npos) continue;
        if (line.find("] Packet:") != std::string::npos) {
            // Opens a new set of fields even if the packet turns out to carry no HDR10 data, so
            // entry k of the result belongs to packet k.
            fields.emplace_back();
            continue;
        }
        if (fields.empty()) continue;  // the stream header
        // Cuts at the first "]", which closes the log tag; brackets in field names such as
        // display_primaries_x[0] come later and survive.
        std::istringstream words(line.substr(line.find(']') + 1));
        std::vector<std::string> w;
        for (std::string word; words >> word;) w.push_back(word);
        // Counts from the end of the line. The words 32, max_content_light_level,
        // 0000001111101000, =, 1000 have "=" second to last, the name fourth from last and the
        // value last. Lines of another shape are passed over, and the first value of a field
        // within a packet stands.
        if (w.size() >= 5 && w[w.size() - 2] == "=") fields.back().emplace(w[w.size() - 4], w.back());
    }
    std::vector<Hdr10Data> data;
    // The trace can hold more packets than were asked for, so the result is cut to `packets`; it
    // is shorter when the file has fewer.
    for (const Fields& f : fields)
        if (int(data.size()) < packets) data.push_back(fromSei(f));
    return data;
}

}  // namespace kestrel::test
