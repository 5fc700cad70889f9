#pragma once
// Which source picture a file shows from when to when, as a player shows it: each picture from
// its time until the next one starts, the last until its stream ends. A screen recording writes a
// picture only when the screen changes and holds it for seconds: an output that holds each
// picture once can still lose seconds of one, or end a held one early, and counting pictures
// does not see it; comparing these runs does.
//
//   const FrameMapping mapped = mapFrames(out, src);
//   const DisplayRuns wanted = sourceRuns(frameTimesOf(src), videoEndOf(src), 4.0, 12.0);
//   EXPECT_TRUE(showsRuns(shownRuns(out, mapped), wanted, mapped, 1.0 / 30));
#include "tests/support/oracle/frame_mapping.h"

#include <gtest/gtest.h>
#include <string>
#include <utility>
#include <vector>

namespace kestrel::test {

struct ShownRun {
    int picture = -1;  // the source picture (its frame number in the source); -1: none of its pictures
    double from_s = 0, to_s = 0;
};

struct DisplayRuns {
    std::vector<ShownRun> runs;
    std::string error;
    // "61 0.000-2.021, 62 2.021-2.038, ..." (long lists shortened).
    std::string describe() const;
};

// The times of a file's video frames in presentation order, in seconds from the file's start
// (its container start time), by ffprobe.
std::vector<double> frameTimesOf(const std::string& path);
// Whether ffprobe gave every video frame of the file a time (an MPEG program stream's last
// picture may come without one, and frameTimesOf then holds the times before it as read).
bool frameTimesComplete(const std::string& path);
// Where the file's video ends: its last frame's time plus the duration the file states for it
// (Matroska's video blocks state none, so its default picture length counts), in seconds from
// the file's start; the last frame's time where the file states no duration.
double videoEndOf(const std::string& path);

// What an output shows: its frames at their times, each mapped to the source picture the
// mapping says it shows, each on screen until the next and the last until the video's end;
// frames in a row that show one picture make one run.
DisplayRuns shownRuns(const std::string& output, const FrameMapping& mapping);

// A file's nominal picture interval: one over the rate ffprobe states for its video (r_frame_rate).
double nominalIntervalOf(const std::string& path);

// Where a range's edge lies on pictures starting at times_s of usual interval interval_s, by the
// rule every path follows: the picture on screen at the edge starts the range when it stays on
// screen past the edge for more than half an interval, else the next one does (the edge moves onto
// its start); a picture that stays and began less than half an interval before is taken whole
// (the edge moves back onto its start); inside a held picture the edge stays where it is. times_s
// count from the file's start: a first picture less than half an interval after it (sound coded
// with priming samples starts before the pictures) starts the time line the edge counts on.
double placedEdgeS(const std::vector<double>& times_s, double edge_s, double interval_s);

// The pictures [first, end) a range [start_s, end_s) of such a source holds, its edges placed by
// placedEdgeS: from the picture on screen at its placed start (the first for a range from 0) to
// the last one starting before its placed end.
std::pair<int, int> picturesInRange(const std::vector<double>& times_s, double interval_s, double start_s, double end_s);

// What a source whose pictures start at times_s (the last on screen until source_end_s) shows
// inside [start_s, end_s), counted from start_s: the picture on screen at start_s from start_s,
// each next one from its time, the last until end_s (or source_end_s, if earlier).
DisplayRuns sourceRuns(const std::vector<double>& times_s, double source_end_s, double start_s, double end_s);

// The runs played backwards over a time line length_s long.
DisplayRuns reversedRuns(const DisplayRuns& runs, double length_s);

// The part of runs inside [from_s, to_s), counted from from_s: one clip of an output that joins
// several sources, judged against its own source's mapping.
DisplayRuns runsPart(const DisplayRuns& runs, double from_s, double to_s);

// The picture on screen at each tick of a rate, start_s + k / fps for k from 0 while before
// end_s, as runs of a file at that rate counted from start_s (an animated GIF, a set-rate export).
DisplayRuns sampledRuns(const std::vector<double>& times_s, double start_s, double end_s, double fps);

// The output shows the expected pictures in the expected order, each run starting and ending
// within tolerance_s (one output frame) of the expected times (the last run's end too unless
// judge_last_end is false). An expected picture on screen for less than tolerance_s may be left
// out (an output at another rate samples it or not); source pictures the mapping takes for one
// picture are one, in either list. Nothing foreign, nothing out of order, no hold lost or cut short.
::testing::AssertionResult showsRuns(const DisplayRuns& actual, const DisplayRuns& expected, const FrameMapping& mapping,
                                     double tolerance_s, bool judge_last_end = true);

}  // namespace kestrel::test
