#pragma once
// What the journeys share: the source frames a cut or joined output must show.
#include <gtest/gtest.h>

#include <QString>
#include <vector>

#include "tests/support/media_matrix.h"
#include "tests/support/media_oracle.h"

namespace exportkit {
class OutputFormatBar;
}

namespace kestrel::test::journey {

// A range of a source, in seconds.
struct ClipTimes {
    double start_s = 0, end_s = 0;
    int source = 0;  // which of several sources the clip is taken from (an index into the mappings)
};

// The output shows the clips one after another, each as an unbroken run of source frames that
// begins and ends within one frame of its times (a frame the range edge falls inside may be
// kept or left out), nothing lost, doubled or foreign in between.
::testing::AssertionResult showsClipsInOrder(const FrameMapping& mapping, const std::vector<ClipTimes>& clips,
                                             double fps);
// The same for clips of several sources: mappings[i] maps the output against source i.
::testing::AssertionResult showsClipsInOrder(const std::vector<FrameMapping>& mappings,
                                             const std::vector<ClipTimes>& clips, double fps);

// The output shows the clips of a matrix row one after another, each edge placed on the row's
// own picture times as a player's range takes them (placedEdgeS): exactly the pictures each clip
// holds, nothing lost, doubled or foreign (an FLV's pictures start 25 ms after its sound, off the
// rate's grid from 0). A clip that ends at the row's length runs to its last picture.
::testing::AssertionResult showsRowClipsInOrder(const FrameMapping& mapping, const std::vector<ClipTimes>& clips,
                                                const MatrixRow& row);

// One picture of the output, the tolerance at both edges of a display run: a frame of an evenly
// timed row, a picture of a variable-rate row's slowest burst (30 a second).
double runTolerance(const MatrixRow& row);

// `next` shown after `first` ends, `first` being length_s long (ranges joined one after another).
DisplayRuns followedBy(const DisplayRuns& first, double length_s, const DisplayRuns& next);

// What a player shows of the row's clips one after another: each source picture from when to when
// (display runs), the row's last picture on screen to the row's end (as its sound plays).
DisplayRuns clipRuns(const MatrixRow& row, const std::vector<ClipTimes>& clips);

// For rows whose pictures are held for different lengths: the output shows the row's clips one
// after another as a player shows them (clipRuns), within runTolerance(row). mapping maps
// `output` against the row's file or its reference.
::testing::AssertionResult showsClipRuns(const std::string& output, const FrameMapping& mapping, const MatrixRow& row,
                                         const std::vector<ClipTimes>& clips);

// One frame of an output coded again at the row's stated rate: the tolerance of its edges.
double everyPictureTolerance(const MatrixRow& row);
// showsClipRuns for an output coded again at the row's stated rate: every picture on screen at
// least half a frame in the row, a burst's too, each edge within one frame.
::testing::AssertionResult showsEveryClipPicture(const std::string& output, const FrameMapping& mapping,
                                                 const MatrixRow& row, const std::vector<ClipTimes>& clips);
// The same for runs: `shown` against `wanted` within one output frame frame_s, and every
// picture wanted for at least half a frame there.
::testing::AssertionResult showsEveryPicture(const DisplayRuns& shown, const DisplayRuns& wanted,
                                             const FrameMapping& mapping, double frame_s);

// A profile's settings opened from its button in the format bar and the frame size picked from
// the dialog's pop-up list ("640x360"); holds once the dialog shows it picked. The matrix
// journeys export small sources into 640x360: the profile's own 1280x720 fits them the same way,
// at four times the coding and judging.
::testing::AssertionResult chooseFrameSize(exportkit::OutputFormatBar* bar, const QString& profile, const QString& size);

}  // namespace kestrel::test::journey
