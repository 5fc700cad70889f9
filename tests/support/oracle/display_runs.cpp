#include "tests/support/oracle/display_runs.h"

#include "tests/support/recipe_cache.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <optional>
#include <sstream>

namespace kestrel::test {
namespace {

// Lists in messages stop after this many runs or faults.
constexpr size_t kRunsListedAtMost = 24;
// Times read from containers that count in milliseconds: edges this close are the same.
constexpr double kTimeSlackS = 0.0015;
// Times printed to the microsecond: a microsecond either way is the same time.
constexpr double kSameTimeS = 1e-6;
// The half millisecond the engine judges a picture's place on a range's edge within.
constexpr double kEdgeSlackS = 0.0005;

std::string secondsText(double s) {
    char text[32];
    std::snprintf(text, sizeof text, "%.3f", s);
    return text;
}

std::string runText(const ShownRun& r) {
    return (r.picture < 0 ? std::string("none") : std::to_string(r.picture)) + " " + secondsText(r.from_s) + "-" +
           secondsText(r.to_s);
}

// The "key=value" fields of one line of ffprobe's compact output, and its section's name.
std::map<std::string, std::string> probeFields(const std::string& line, std::string& section) {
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

// A field's number, or `otherwise` where ffprobe gives none.
double probeNumber(const std::map<std::string, std::string>& fields, const std::string& key, double otherwise) {
    const auto it = fields.find(key);
    if (it == fields.end() || it->second.empty() || it->second == "N/A") return otherwise;
    return std::atof(it->second.c_str());
}

// The times of the file's first video stream's frames and where its last one ends, from the
// container's start.
struct ProbedFrames {
    std::vector<double> times_s;
    double end_s = 0;
    std::string error;
};

ProbedFrames probeFrames(const std::string& path) {
    ProbedFrames probed;
    std::string printed;
    // The duration field is pkt_duration_time in FFmpeg 5 and duration_time after it; ffprobe
    // leaves out a name it does not know. Sources are probed by many checks: asked once.
    const int rc = cachedAnswer("ffprobe -v error -select_streams V:0 -show_entries "
                                "format=start_time:frame=best_effort_timestamp_time,pkt_duration_time,duration_time "
                                "-of compact {}",
                                path, &printed);
    if (rc != 0) {
        probed.error = path + ": ffprobe could not read the frames: " + printed;
        return probed;
    }
    double origin_s = 0, last_length_s = 0;
    std::istringstream lines(printed);
    std::string line, section;
    while (std::getline(lines, line)) {
        const auto fields = probeFields(line, section);
        if (section == "format") {
            origin_s = probeNumber(fields, "start_time", 0);
        } else if (section == "frame") {
            const double at_s = probeNumber(fields, "best_effort_timestamp_time", NAN);
            if (std::isnan(at_s)) {
                probed.error = path + ": frame " + std::to_string(probed.times_s.size()) + " has no time";
                return probed;
            }
            probed.times_s.push_back(at_s);
            last_length_s = std::max(probeNumber(fields, "duration_time", 0), probeNumber(fields, "pkt_duration_time", 0));
        }
    }
    for (double& t : probed.times_s) t -= origin_s;
    if (probed.times_s.empty()) probed.error = path + ": no picture";
    else probed.end_s = probed.times_s.back() + last_length_s;
    return probed;
}

// Runs in a row that show one picture made one (a source that codes a held picture twice).
DisplayRuns merged(const DisplayRuns& runs, const FrameMapping& mapping) {
    DisplayRuns out;
    out.error = runs.error;
    for (const ShownRun& run : runs.runs) {
        if (!out.runs.empty() && run.picture >= 0 && out.runs.back().picture >= 0 &&
            mapping.samePicture(out.runs.back().picture, run.picture)) {
            out.runs.back().to_s = std::max(out.runs.back().to_s, run.to_s);
            continue;
        }
        out.runs.push_back(run);
    }
    return out;
}

// The runs of pictures each on screen from its own time (the one on screen at start_s from
// start_s) to the next one's, the last to last_end_s, cut to [start_s, end_s) and counted from
// start_s.
DisplayRuns runsBetween(const std::vector<double>& times_s, double last_end_s, double start_s, double end_s) {
    DisplayRuns runs;
    const size_t n = times_s.size();
    for (size_t k = 0; k < n; ++k) {
        const double from_s = std::max(times_s[k], start_s);
        const double to_s = std::min(k + 1 < n ? times_s[k + 1] : last_end_s, end_s);
        if (to_s - from_s > kTimeSlackS) runs.runs.push_back({int(k), from_s - start_s, to_s - start_s});
    }
    if (times_s.empty()) runs.error = "no picture";
    return runs;
}

}  // namespace

std::string DisplayRuns::describe() const {
    if (!error.empty()) return error;
    if (runs.empty()) return "no picture";
    std::string text;
    for (size_t i = 0; i < runs.size() && i < kRunsListedAtMost; ++i) text += (i ? ", " : "") + runText(runs[i]);
    if (runs.size() > kRunsListedAtMost) text += " ... (" + std::to_string(runs.size()) + " runs in all)";
    return text;
}

std::vector<double> frameTimesOf(const std::string& path) { return probeFrames(path).times_s; }

bool frameTimesComplete(const std::string& path) { return probeFrames(path).error.empty(); }

double videoEndOf(const std::string& path) { return probeFrames(path).end_s; }

DisplayRuns shownRuns(const std::string& output, const FrameMapping& mapping) {
    DisplayRuns runs;
    if (!mapping.error.empty()) {
        runs.error = mapping.error;
        return runs;
    }
    const ProbedFrames frames = probeFrames(output);
    if (!frames.error.empty()) {
        runs.error = frames.error;
        return runs;
    }
    if (int(frames.times_s.size()) != mapping.outputFrames()) {
        runs.error = output + ": ffprobe reads " + std::to_string(frames.times_s.size()) + " pictures, the mapping " +
                     std::to_string(mapping.outputFrames());
        return runs;
    }
    for (int k = 0; k < mapping.outputFrames(); ++k) {
        const double from_s = frames.times_s[size_t(k)];
        const double to_s = k + 1 < mapping.outputFrames() ? frames.times_s[size_t(k) + 1] : frames.end_s;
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

double nominalIntervalOf(const std::string& path) {
    std::string printed;
    cachedAnswer("ffprobe -v error -select_streams V:0 -show_entries stream=r_frame_rate -of csv=p=0 {}", path, &printed);
    int num = 0, den = 0;
    if (std::sscanf(printed.c_str(), "%d/%d", &num, &den) != 2 || num <= 0 || den <= 0) return 0;
    return double(den) / num;
}

namespace {

// The rule on the pictures' own time line: the picture time the edge moves onto, or none where
// it stays where asked.
std::optional<double> placedOnPicture(const std::vector<double>& times_s, double edge_s, double interval_s) {
    const double half_s = interval_s / 2;
    const auto after = std::upper_bound(times_s.begin(), times_s.end(), edge_s + kSameTimeS);
    // A picture starting at the edge, as a container rounds its times, starts the range there.
    if (after != times_s.begin() && std::abs(*(after - 1) - edge_s) <= kTimeSlackS) return *(after - 1);
    // The picture on screen leaves within half an interval (or none is on screen yet): the next.
    if (after != times_s.end() && *after - edge_s <= half_s + kSameTimeS) return *after;
    // It stays more than half an interval and began less than half an interval before: all of it.
    if (after != times_s.begin() && edge_s - *(after - 1) < half_s - kSameTimeS) return *(after - 1);
    // Inside a held picture, or where none is near.
    return std::nullopt;
}

}  // namespace

double placedEdgeS(const std::vector<double>& times_s, double edge_s, double interval_s) {
    // A first picture within half an interval after the file's start (sound coded with priming
    // samples starts a few milliseconds before it) starts the pictures' own time line, and an edge
    // counts from there.
    const double first_s = times_s.empty() ? 0 : times_s.front();
    const double lead_s = first_s > kSameTimeS && first_s <= interval_s / 2 + kEdgeSlackS ? first_s : 0;
    return placedOnPicture(times_s, edge_s + lead_s, interval_s).value_or(edge_s);
}

std::pair<int, int> picturesInRange(const std::vector<double>& times_s, double interval_s, double start_s, double end_s) {
    if (times_s.empty()) return {0, 0};
    const double from_s = placedEdgeS(times_s, start_s, interval_s);
    const double to_s = placedEdgeS(times_s, end_s, interval_s);
    // Half a millisecond either side: times a container stores in milliseconds.
    constexpr double kHalfMsS = 0.0005;
    const auto on_screen = std::upper_bound(times_s.begin(), times_s.end(), from_s + kHalfMsS);
    const int first = on_screen == times_s.begin() ? 0 : int(on_screen - times_s.begin()) - 1;
    const int end = int(std::lower_bound(times_s.begin(), times_s.end(), to_s - kHalfMsS) - times_s.begin());
    return {first, std::max(end, first)};
}

DisplayRuns sourceRuns(const std::vector<double>& times_s, double source_end_s, double start_s, double end_s) {
    return runsBetween(times_s, source_end_s, start_s, end_s);
}

DisplayRuns reversedRuns(const DisplayRuns& runs, double length_s) {
    DisplayRuns reversed;
    reversed.error = runs.error;
    for (auto it = runs.runs.rbegin(); it != runs.runs.rend(); ++it)
        reversed.runs.push_back({it->picture, length_s - it->to_s, length_s - it->from_s});
    return reversed;
}

DisplayRuns runsPart(const DisplayRuns& runs, double from_s, double to_s) {
    DisplayRuns part;
    part.error = runs.error;
    for (const ShownRun& r : runs.runs) {
        const double a = std::max(r.from_s, from_s), b = std::min(r.to_s, to_s);
        if (b - a > 1e-6) part.runs.push_back({r.picture, a - from_s, b - from_s});
    }
    return part;
}

DisplayRuns sampledRuns(const std::vector<double>& times_s, double start_s, double end_s, double fps) {
    DisplayRuns runs;
    if (times_s.empty() || fps <= 0) {
        runs.error = "no picture to sample";
        return runs;
    }
    for (int k = 0;; ++k) {
        const double tick_s = start_s + k / fps;
        if (tick_s >= end_s - 1e-9) break;
        const auto after = std::upper_bound(times_s.begin(), times_s.end(), tick_s + kTimeSlackS);
        // Before the first picture a rate's file shows the first (it cannot show nothing).
        const int picture = after == times_s.begin() ? 0 : int(after - times_s.begin()) - 1;
        const double from_s = k / fps, to_s = std::min((k + 1) / fps, end_s - start_s);
        if (!runs.runs.empty() && runs.runs.back().picture == picture) runs.runs.back().to_s = to_s;
        else runs.runs.push_back({picture, from_s, to_s});
    }
    return runs;
}

::testing::AssertionResult showsRuns(const DisplayRuns& actual_runs, const DisplayRuns& expected_runs,
                                     const FrameMapping& mapping, double tolerance_s, bool judge_last_end) {
    const DisplayRuns actual = merged(actual_runs, mapping), expected = merged(expected_runs, mapping);
    if (!actual.error.empty() || !expected.error.empty())
        return ::testing::AssertionFailure() << "shown: " << actual.describe() << "\nwanted: " << expected.describe();
    const double slack_s = tolerance_s + kTimeSlackS;
    const auto longEnough = [&](const ShownRun& r) { return r.to_s - r.from_s > slack_s; };
    std::vector<std::string> faults;
    size_t w = 0;
    for (size_t a = 0; a < actual.runs.size(); ++a) {
        const ShownRun& run = actual.runs[a];
        if (run.picture < 0) {
            faults.push_back("shows no source picture " + secondsText(run.from_s) + "-" + secondsText(run.to_s) + " s");
            continue;
        }
        size_t found = w;
        while (found < expected.runs.size() && !mapping.samePicture(expected.runs[found].picture, run.picture)) ++found;
        if (found == expected.runs.size()) {
            faults.push_back("shows picture " + runText(run) + " s, not due then (out of order, twice or outside the range)");
            continue;
        }
        for (; w < found; ++w)
            if (longEnough(expected.runs[w])) faults.push_back("never shows picture " + runText(expected.runs[w]) + " s");
        const ShownRun& due = expected.runs[w++];
        const bool last = a + 1 == actual.runs.size();
        const bool end_judged = !last || judge_last_end;
        if (std::abs(run.from_s - due.from_s) > slack_s || (end_judged && std::abs(run.to_s - due.to_s) > slack_s))
            faults.push_back("shows picture " + runText(run) + " s, due " + secondsText(due.from_s) + "-" +
                             secondsText(due.to_s) + " s");
    }
    for (; w < expected.runs.size(); ++w)
        if (longEnough(expected.runs[w])) faults.push_back("never shows picture " + runText(expected.runs[w]) + " s");
    if (faults.empty()) return ::testing::AssertionSuccess();
    ::testing::AssertionResult failure = ::testing::AssertionFailure();
    failure << "within " << secondsText(tolerance_s) << " s:";
    for (size_t i = 0; i < faults.size() && i < kRunsListedAtMost; ++i) failure << "\n  " << faults[i];
    if (faults.size() > kRunsListedAtMost) failure << "\n  ... (" << faults.size() << " faults in all)";
    failure << "\nshown: " << actual.describe() << "\nwanted: " << expected.describe();
    return failure;
}

}  // namespace kestrel::test
