#pragma once
// The tests' one reader of fields: whether a video's pictures are whole or hold two fields woven
// line by line (each picture two moments, every moving edge combed), and the fields one by one
// as a player that shows fields shows them, judged by the ffmpeg command line.
#include "tests/support/oracle/decoded_frames.h"

#include <string>

namespace kestrel::test {

// FFmpeg's idet over the chosen frames: how many it finds woven top field first, bottom field
// first, whole, or cannot tell (its multi-frame figures).
struct FieldCounts {
    int top_first = 0, bottom_first = 0, progressive = 0, undetermined = 0;
    std::string error;  // the frames could not be read

    int interlaced() const { return top_first + bottom_first; }
    // Read, and no more pictures woven than whole.
    bool mostlyWhole() const { return error.empty() && progressive > 0 && interlaced() <= progressive; }
    std::string describe() const;
};
FieldCounts countFields(const FrameSource& source);
// The counts of what ffmpeg printed with idet in its chain, `what` naming the frames read; an
// error where its multi-frame summary line is missing or a figure of it cannot be read.
FieldCounts readIdetSummary(const std::string& printed, const std::string& what);

// The file's pictures one field each, in the order a player that shows fields shows them: the
// order its stream states, top first where it states none (a whole picture's two fields then
// show one moment).
FrameSource fieldsAsShown(const std::string& path);

// Lines against their neighbours across an upright edge that moves sideways (the interlaced
// clips' bar): in a woven picture the lines alternate between the edge's two places, so the
// difference from one line to the next is large where the edge is; in a whole picture the edge
// is straight and the difference small. Holds where a scaler has spread the combs too far for
// idet to see them.
struct CombCheck {
    int frames = 0;
    int with_edge = 0;   // frames that show an upright edge at all
    int combed = 0;      // of those, the frames whose lines differ from line to line about the edge
    double worst_ratio = 0;  // the largest line-to-line difference over the across-edge one
    int worst_frame = -1;
    std::string error;

    bool ok() const { return error.empty() && with_edge > 0 && combed == 0; }
    std::string describe() const;
};
CombCheck combsAcrossMovingEdge(const FrameSource& source);

}  // namespace kestrel::test
