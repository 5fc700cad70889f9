#include "tests/support/oracle/display_runs.h"

#include "tests/support/media_fixtures.h"
#include "tests/support/oracle/command_line.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <sstream>

namespace kestrel::test {
namespace {

// Lists in messages stop after this many runs.
constexpr size_t kRunsListedAtMost = 24;
// Times read from containers that count in milliseconds: edges this close are the same.
constexpr double kTimeSlackS = 0.0015;

std::string secondsText(double s) {
    char text[32];
    std::snprintf(text, sizeof text, "%.3f", s);
    return text;
}

std::string runText(const ShownRun& r) {
    return (r.picture < 0 ? std::string("no source picture") : "picture " + std::to_string(r.picture)) + " " +
           secondsText(r.from_s) + "-" + secondsText(r.to_s) + " s";
}

// The "key=value" fields of one line of ffprobe's compact output, and its section's name.
std::map<std::string, std::string> fieldsOf(const std::string& line, std::string& section) {
    std::map<std::string, std::string> fields;
    std::istringstream parts(line);
    std::string part;
    section.clear();
    bool first = true;
    while (std::getline(parts, part, '|')) {
        const size_t eq = part.find('=');
        if (first && eq == std::string::npos) section = part;
        else if (eq != std::string::npos) fields[part.substr(0, eq)] = part.substr(eq + 1);
        first = false;
    }
    return fields;
}

// A field's seconds, or `otherwise` where ffprobe gives none.
double secondsOf(const std::map<std::string, std::string>& fields, const std::string& key, double otherwise) {
    const auto it = fields.find(key);
    if (it == fields.end() || it->second.empty() || it->second == "N/A") return otherwise;
    return std::atof(it->second.c_str());
}

}  // namespace

std::string DisplayRuns::describe() const {
    std::string text = what + ": ";
    if (!error.empty()) return text + error;
    if (runs.empty()) return text + "no picture";
    for (size_t i = 0; i < runs.size() && i < kRunsListedAtMost; ++i) text += (i ? ", " : "") + runText(runs[i]);
    if (runs.size() > kRunsListedAtMost) text += " ... (" + std::to_string(runs.size()) + " runs in all)";
    return text;
}

FrameTimes shownFrameTimes(const std::string& path) {
    FrameTimes times;
    std::string printed;
    // The duration field is pkt_duration_time in FFmpeg 5 and duration_time after it; ffprobe
    // leaves out a name it does not know.
    const int rc = runCommand(commandLine("ffprobe", {"-v", "error", "-select_streams", "V:0", "-show_entries",
                                                      "format=start_time:frame=best_effort_timestamp_time,"
                                                      "pkt_duration_time,duration_time",
                                                      "-of", "compact", path}),
                              &printed);
    if (rc != 0) {
        times.error = "ffprobe could not read the frames: " + printed;
        return times;
    }
    double origin_s = 0, last_length_s = 0;
    std::istringstream lines(printed);
    std::string line, section;
    while (std::getline(lines, line)) {
        const auto fields = fieldsOf(line, section);
        if (section == "format") {
            origin_s = secondsOf(fields, "start_time", 0);
        } else if (section == "frame") {
            const double at_s = secondsOf(fields, "best_effort_timestamp_time", NAN);
            if (std::isnan(at_s)) {
                times.error = "a picture without a time (frame " + std::to_string(times.start_s.size()) + ")";
                return times;
            }
            times.start_s.push_back(at_s);
            last_length_s = std::max(secondsOf(fields, "duration_time", 0), secondsOf(fields, "pkt_duration_time", 0));
        }
    }
    for (double& t : times.start_s) t -= origin_s;
    if (times.start_s.empty()) times.error = "no picture";
    else times.end_s = times.start_s.back() + last_length_s;
    return times;
}

DisplayRuns shownRuns(const std::string& output, const FrameMapping& mapping) {
    DisplayRuns runs;
    runs.what = output;
    if (!mapping.error.empty()) {
        runs.error = mapping.error;
        return runs;
    }
    const FrameTimes times = shownFrameTimes(output);
    if (!times.error.empty()) {
        runs.error = times.error;
        return runs;
    }
    if (int(times.start_s.size()) != mapping.outputFrames()) {
        runs.error = "ffprobe reads " + std::to_string(times.start_s.size()) + " pictures, the mapping " +
                     std::to_string(mapping.outputFrames());
        return runs;
    }
    for (int k = 0; k < mapping.outputFrames(); ++k) {
        const double from_s = times.start_s[size_t(k)];
        const double to_s = k + 1 < mapping.outputFrames() ? times.start_s[size_t(k) + 1] : times.end_s;
        const int picture = mapping.frames[size_t(k)].source_frame;
        // A frame showing the picture of the run before it (or the same still picture) goes on with it.
        if (!runs.runs.empty() && picture >= 0 && runs.runs.back().picture >= 0 &&
            mapping.shows(k, runs.runs.back().picture)) {
            runs.runs.back().to_s = to_s;
            continue;
        }
        runs.runs.push_back({picture, from_s, to_s});
    }
    return runs;
}

DisplayRuns sourceRuns(const std::string& source, double start_s, double end_s) {
    DisplayRuns runs;
    runs.what = source + " from " + secondsText(start_s) + " s to " + (end_s < 0 ? "its end" : secondsText(end_s) + " s");
    const FrameTimes times = shownFrameTimes(source);
    if (!times.error.empty()) {
        runs.error = times.error;
        return runs;
    }
    const double until_s = end_s < 0 ? times.end_s : end_s;
    const size_t n = times.start_s.size();
    for (size_t k = 0; k < n; ++k) {
        const double from_s = std::max(times.start_s[k], start_s);
        const double to_s = std::min(k + 1 < n ? times.start_s[k + 1] : times.end_s, until_s);
        if (to_s - from_s > kTimeSlackS) runs.runs.push_back({int(k), from_s - start_s, to_s - start_s});
    }
    return runs;
}

DisplayRuns reversedRuns(const DisplayRuns& runs) {
    DisplayRuns reversed;
    reversed.what = runs.what + ", backwards";
    reversed.error = runs.error;
    const double length_s = runs.endS();
    for (auto it = runs.runs.rbegin(); it != runs.runs.rend(); ++it)
        reversed.runs.push_back({it->picture, length_s - it->to_s, length_s - it->from_s});
    return reversed;
}

::testing::AssertionResult showsTheSameRuns(const DisplayRuns& got, const DisplayRuns& wanted, double tolerance_s) {
    if (!got.error.empty() || !wanted.error.empty())
        return ::testing::AssertionFailure() << got.describe() << "\nwanted " << wanted.describe();
    const double slack_s = tolerance_s + kTimeSlackS;
    std::vector<std::string> faults;
    size_t w = 0;
    for (const ShownRun& run : got.runs) {
        if (run.picture < 0) {
            faults.push_back("shows " + runText(run));
            continue;
        }
        size_t found = w;
        while (found < wanted.runs.size() && wanted.runs[found].picture != run.picture) ++found;
        if (found == wanted.runs.size()) {
            faults.push_back("shows " + runText(run) + ", which is not due then (out of order, doubled or outside the range)");
            continue;
        }
        for (; w < found; ++w)
            if (wanted.runs[w].to_s - wanted.runs[w].from_s > slack_s)
                faults.push_back("never shows " + runText(wanted.runs[w]));
        const ShownRun& due = wanted.runs[w++];
        if (std::abs(run.from_s - due.from_s) > slack_s || std::abs(run.to_s - due.to_s) > slack_s)
            faults.push_back("shows " + runText(run) + " where it is due " + secondsText(due.from_s) + "-" +
                             secondsText(due.to_s) + " s");
    }
    for (; w < wanted.runs.size(); ++w)
        if (wanted.runs[w].to_s - wanted.runs[w].from_s > slack_s) faults.push_back("never shows " + runText(wanted.runs[w]));
    if (faults.empty()) return ::testing::AssertionSuccess();
    ::testing::AssertionResult failure = ::testing::AssertionFailure();
    failure << "within " << secondsText(tolerance_s) << " s:";
    for (size_t i = 0; i < faults.size() && i < kRunsListedAtMost; ++i) failure << "\n  " << faults[i];
    if (faults.size() > kRunsListedAtMost) failure << "\n  ... (" << faults.size() << " faults in all)";
    failure << "\ngot " << got.describe() << "\nwanted " << wanted.describe();
    return failure;
}

}  // namespace kestrel::test
