#pragma once
// Which source picture is on screen from when to when: the way to judge an output of a source
// whose pictures are held for different lengths (a screen recording writes a picture only when
// the screen changes), where counting pictures says nothing of how long each is shown.
//
// An output's runs come from its frames' times, as ffprobe reads them, and the source picture
// each frame shows (a FrameMapping): a frame is on screen from its time until the next frame's,
// the last one for as long as the file says it lasts (its duration). A source's runs over a
// range come from its own pictures' times: a picture is on screen from its time (or the range's
// start) until the next picture's (or the range's end). Both count from the start of their
// file's time line (the container's start time), a range's from the range's start.
//
//   wanted = sourceRuns(src, 4.0, 12.0)
//   EXPECT_TRUE(showsTheSameRuns(shownRuns(out, mapFrames(out, src)), wanted, 1.0 / 30))
#include "tests/support/oracle/frame_mapping.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace kestrel::test {

// One picture on screen: source picture `picture` (-1: none of the source's) from from_s to to_s.
struct ShownRun {
    int picture = -1;
    double from_s = 0, to_s = 0;
};

struct DisplayRuns {
    std::string what;            // the file, and the range for a source's runs
    std::vector<ShownRun> runs;  // in the order shown, each after the one before
    std::string error;           // the file could not be read, or the mapping does not fit it

    double endS() const { return runs.empty() ? 0 : runs.back().to_s; }
    // "picture 30 0.000-4.021 s, picture 31 4.021-4.038 s, ..." (long lists shortened).
    std::string describe() const;
};

// When each picture of a file's first video stream is shown, in presentation order, in seconds
// from the file's start, and where the last one ends (its time plus its stated duration).
struct FrameTimes {
    std::vector<double> start_s;
    double end_s = 0;
    std::string error;
};
FrameTimes shownFrameTimes(const std::string& path);

// What the output shows: its frames' times with the source picture the mapping gives each
// (mapping.output must be this file, every frame of it).
DisplayRuns shownRuns(const std::string& output, const FrameMapping& mapping);

// What a player shows of the source's range [start_s, end_s) (end_s < 0: to the end of its
// last picture), counted from start_s.
DisplayRuns sourceRuns(const std::string& source, double start_s, double end_s = -1);

// The same runs played backwards over the same length (a reversed range).
DisplayRuns reversedRuns(const DisplayRuns& runs);

// The output shows the wanted pictures in the wanted order, each from when to when within
// tolerance_s (one output frame: a picture starts on the output's first frame at or after
// its time) at both edges; a wanted picture on screen for less than tolerance_s may be left
// out (an output of a lower rate samples it or not). Nothing foreign, nothing out of order, no
// picture missing from the start, none held too short or past the end.
::testing::AssertionResult showsTheSameRuns(const DisplayRuns& got, const DisplayRuns& wanted, double tolerance_s);

}  // namespace kestrel::test
