#pragma once
// The shape a player shows of a file, against an upright square-pixel reference: a circle
// stays a circle. The shape counts the sample aspect ratio, the rotation tag and a JPEG's
// EXIF orientation; the frames are turned (by ffmpeg's own decode, which reads both the tag and
// the EXIF orientation) and scaled to square pixels, and compared with the reference's.
// Also the shape alone (sameShownShape) and ffmpeg's pictures made as a player shows them
// (shownPictures), for outputs judged against their source rather than a matrix row.
#include "tests/support/oracle/frame_compare.h"

#include <gtest/gtest.h>
#include <string>

namespace kestrel::test {

class TempDir;

struct DisplayedShape {
    int stored_width = 0, stored_height = 0;
    int sar_num = 1, sar_den = 1;
    int rotation_deg = 0;      // display rotation as ffprobe gives it, 0 90 180 270
    int exif_orientation = 0;  // 0: none
    double width = 0, height = 0;  // as shown: upright, square pixels
    std::string error;

    double ratio() const { return height > 0 ? width / height : 0; }
    bool hasSquarePixels() const { return sar_num == sar_den; }
    std::string sar() const { return std::to_string(sar_num) + ":" + std::to_string(sar_den); }  // "1:1" when square or unknown
    // "720x576 SAR 16:11 shown 1047.3x576 (1.818)" or "... rotated 90 ... shown 240x320 (0.750)".
    std::string describe() const;
};

// What ffprobe and the file's EXIF segment say of its first video stream.
DisplayedShape displayedShape(const std::string& path);

// Same shown shape (width over height) within `tolerance` (a fraction: even sizes round).
::testing::AssertionResult sameShownShape(const DisplayedShape& output, const DisplayedShape& reference,
                                          double tolerance = 0.01);

// dir/name.mkv: the pictures of `path` shown from start_s for duration_s (-1: all), as a player
// shows them: turned by the display rotation (ffmpeg's autorotation) and scaled to square pixels.
std::string shownPictures(const TempDir& dir, const std::string& name, const std::string& path,
                          double start_s = -1, double duration_s = -1);

struct ShapeOptions {
    double ratio_tolerance = 0.01;  // relative
    CompareOptions frames{25, 0.85, false};  // the output is scaled to the reference's size first
};

struct ShapeCheck {
    std::string output, reference;
    DisplayedShape output_shape, reference_shape;
    ShapeOptions wanted;
    FrameComparison frames;
    std::string error;

    double ratioError() const;  // relative difference of the shown ratios
    bool ok() const;
    std::string describe() const;
};

// The output's shown ratio against the reference's, then every output frame, made upright and
// scaled to the reference's size, against the reference frame of the same number.
ShapeCheck compareDisplayShape(const FrameSource& output, const FrameSource& reference, const ShapeOptions& options = {});

// EXPECT_TRUE(keepsDisplayShape(out, timeRangeOf(matrixReference("rotated_90"), 1, 1)))
::testing::AssertionResult keepsDisplayShape(const FrameSource& output, const FrameSource& reference,
                                             const ShapeOptions& options = {});

}  // namespace kestrel::test
