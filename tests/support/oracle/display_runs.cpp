#include "tests/support/oracle/display_runs.h"

#include "tests/support/recipe_cache.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <sstream>

namespace kestrel::test {
namespace {

// Lists in messages stop after this many runs.
constexpr size_t kListedAtMost = 24;
// A picture stamped within this after a time counts as starting at it (times rounded to the
// millisecond by some containers).
constexpr double kStampSlackS = 0.0005;

struct FrameTime {
    double time_s = 0;
    double duration_s = 0;  // 0: not stated
};

double fileStartS(const std::string& path) {
    std::string text;
    cachedAnswer("ffprobe -v error -show_entries format=start_time -of csv=p=0 {}", path, &text);
    return std::atof(text.c_str());
}

std::vector<FrameTime> videoFrames(const std::string& path) {
    std::string text;
    cachedAnswer("ffprobe -v error -select_streams v:0 -show_entries frame=best_effort_timestamp_time,pkt_duration_time "
                 "-of csv=p=0 {}",
                 path, &text);
    const double start_s = fileStartS(path);
    std::vector<FrameTime> frames;
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);) {
        if (line.empty() || line.rfind("N/A", 0) == 0) continue;
        FrameTime frame;
        frame.time_s = std::atof(line.c_str()) - start_s;
        const size_t comma = line.find(',');
        if (comma != std::string::npos) frame.duration_s = std::max(0.0, std::atof(line.c_str() + comma + 1));
        frames.push_back(frame);
    }
    std::sort(frames.begin(), frames.end(), [](const FrameTime& a, const FrameTime& b) { return a.time_s < b.time_s; });
    return frames;
}

std::string runText(const ShownRun& run) {
    char text[80];
    if (run.picture < 0) std::snprintf(text, sizeof text, "none %.3f-%.3f", run.from_s, run.to_s);
    else std::snprintf(text, sizeof text, "%d %.3f-%.3f", run.picture, run.from_s, run.to_s);
    return text;
}

// Runs in a row that show one picture made one.
DisplayRuns merged(const DisplayRuns& runs, const FrameMapping& mapping) {
    DisplayRuns out;
    out.error = runs.error;
    for (const ShownRun& run : runs.runs) {
        if (run.to_s <= run.from_s) continue;
        if (!out.runs.empty()) {
            ShownRun& last = out.runs.back();
            const bool same = last.picture == run.picture ||
                              (last.picture >= 0 && run.picture >= 0 && mapping.samePicture(last.picture, run.picture));
            if (same) {
                last.to_s = std::max(last.to_s, run.to_s);
                continue;
            }
        }
        out.runs.push_back(run);
    }
    return out;
}

// The picture on screen at time_s: the last one starting at or before it; the first before any.
int pictureAt(const std::vector<double>& times_s, double time_s) {
    const auto after = std::upper_bound(times_s.begin(), times_s.end(), time_s + kStampSlackS);
    return after == times_s.begin() ? 0 : int(after - times_s.begin()) - 1;
}

}  // namespace

std::string DisplayRuns::describe() const {
    if (!error.empty()) return error;
    std::string text;
    for (size_t i = 0; i < runs.size() && i < kListedAtMost; ++i) text += (i ? ", " : "") + runText(runs[i]);
    if (runs.size() > kListedAtMost) text += ", ... (" + std::to_string(runs.size()) + " runs)";
    return text.empty() ? "nothing shown" : text;
}

std::vector<double> frameTimesOf(const std::string& path) {
    std::vector<double> times;
    for (const FrameTime& frame : videoFrames(path)) times.push_back(frame.time_s);
    return times;
}

double videoEndOf(const std::string& path) {
    const std::vector<FrameTime> frames = videoFrames(path);
    if (frames.empty()) return 0;
    return frames.back().time_s + frames.back().duration_s;
}

double nominalIntervalOf(const std::string& path) {
    std::string text;
    cachedAnswer("ffprobe -v error -select_streams v:0 -show_entries stream=r_frame_rate -of csv=p=0 {}", path, &text);
    int num = 0, den = 0;
    if (std::sscanf(text.c_str(), "%d/%d", &num, &den) != 2 || num <= 0 || den <= 0) return 0.04;
    return double(den) / num;
}

DisplayRuns shownRuns(const std::string& output, const FrameMapping& mapping) {
    DisplayRuns runs;
    const std::vector<FrameTime> frames = videoFrames(output);
    if (!mapping.error.empty()) runs.error = mapping.error;
    if (int(frames.size()) != mapping.outputFrames()) {
        runs.error += (runs.error.empty() ? "" : "; ") + output + ": ffprobe reads " + std::to_string(frames.size()) +
                      " frames, the mapping " + std::to_string(mapping.outputFrames());
        return runs;
    }
    const double end_s = frames.empty() ? 0 : frames.back().time_s + frames.back().duration_s;
    for (size_t k = 0; k < frames.size(); ++k) {
        ShownRun run;
        run.picture = mapping.frames[k].source_frame;
        run.from_s = frames[k].time_s;
        run.to_s = k + 1 < frames.size() ? frames[k + 1].time_s : std::max(end_s, frames[k].time_s);
        runs.runs.push_back(run);
    }
    return merged(runs, mapping);
}

double placedEdgeS(const std::vector<double>& times_s, double edge_s, double interval_s) {
    // Times printed to the microsecond: a microsecond either way is the same time.
    constexpr double kSameS = 1e-6;
    const double half_s = interval_s / 2;
    const auto after = std::upper_bound(times_s.begin(), times_s.end(), edge_s + kSameS);
    if (after != times_s.end() && *after - edge_s <= half_s + kSameS) return *after;
    if (after != times_s.begin() && edge_s - *(after - 1) < half_s - kSameS) return *(after - 1);
    return edge_s;
}

DisplayRuns sourceRuns(const std::vector<double>& times_s, double source_end_s, double start_s, double end_s) {
    DisplayRuns runs;
    for (size_t i = 0; i < times_s.size(); ++i) {
        const double from = std::max(times_s[i], start_s);
        const double to = std::min(i + 1 < times_s.size() ? times_s[i + 1] : source_end_s, end_s);
        if (to - from > 1e-6) runs.runs.push_back(ShownRun{int(i), from - start_s, to - start_s});
    }
    return runs;
}

DisplayRuns reversedRuns(const DisplayRuns& runs, double length_s) {
    DisplayRuns out;
    out.error = runs.error;
    for (auto it = runs.runs.rbegin(); it != runs.runs.rend(); ++it)
        out.runs.push_back(ShownRun{it->picture, length_s - it->to_s, length_s - it->from_s});
    return out;
}

DisplayRuns sampledRuns(const std::vector<double>& times_s, double start_s, double end_s, double fps) {
    DisplayRuns runs;
    if (times_s.empty() || fps <= 0) return runs;
    for (int k = 0; start_s + k / fps < end_s - 1e-9; ++k) {
        const int picture = pictureAt(times_s, start_s + k / fps);
        if (!runs.runs.empty() && runs.runs.back().picture == picture) runs.runs.back().to_s = (k + 1) / fps;
        else runs.runs.push_back(ShownRun{picture, k / fps, (k + 1) / fps});
    }
    return runs;
}

::testing::AssertionResult showsRuns(const DisplayRuns& actual_runs, const DisplayRuns& expected_runs,
                                     const FrameMapping& mapping, double tolerance_s, bool judge_last_end) {
    const DisplayRuns actual = merged(actual_runs, mapping), expected = merged(expected_runs, mapping);
    const auto failure = [&](const std::string& what) {
        return ::testing::AssertionFailure() << what << "\n  shown:    " << actual.describe()
                                             << "\n  expected: " << expected.describe();
    };
    if (!actual.error.empty()) return failure("the output's runs could not be read");
    const size_t common = std::min(actual.runs.size(), expected.runs.size());
    for (size_t i = 0; i < common; ++i) {
        const ShownRun& a = actual.runs[i];
        const ShownRun& e = expected.runs[i];
        const bool same = a.picture == e.picture || (a.picture >= 0 && e.picture >= 0 && mapping.samePicture(a.picture, e.picture));
        const bool last = i + 1 == expected.runs.size();
        if (!same || std::abs(a.from_s - e.from_s) > tolerance_s ||
            ((!last || judge_last_end) && std::abs(a.to_s - e.to_s) > tolerance_s)) {
            char tolerance[32];
            std::snprintf(tolerance, sizeof tolerance, "%.3f", tolerance_s);
            return failure("run " + std::to_string(i) + ": shows " + runText(a) + ", want " + runText(e) + " (within " +
                           tolerance + " s)");
        }
    }
    if (actual.runs.size() != expected.runs.size())
        return failure(std::to_string(actual.runs.size()) + " runs, want " + std::to_string(expected.runs.size()));
    return ::testing::AssertionSuccess();
}

}  // namespace kestrel::test
