#pragma once
// The shape a player shows of a file, against an upright square-pixel reference: a circle
// stays a circle. The shape counts the sample aspect ratio, the rotation tag and a JPEG's
// EXIF orientation; the frames are turned (by ffmpeg's own decode, which reads both the tag and
// the EXIF orientation) and scaled to square pixels, and compared with the reference's.
#include "tests/support/oracle/frame_compare.h"

#include <gtest/gtest.h>
#include <string>

namespace kestrel::test {

struct DisplayedShape {
    int stored_width = 0, stored_height = 0;
    int sar_num = 1, sar_den = 1;
    int rotation_deg = 0;      // display rotation as ffprobe gives it, 0 90 180 270
    int exif_orientation = 0;  // 0: none
    double width = 0, height = 0;  // as shown: upright, square pixels
    std::string error;

    double ratio() const { return height > 0 ? width / height : 0; }
    // "720x576 SAR 16:11 shown 1047.3x576 (1.818)" or "... rotated 90 ... shown 240x320 (0.750)".
    std::string describe() const;
};

// What ffprobe and the file's EXIF segment say of its first video stream.
DisplayedShape displayedShape(const std::string& path);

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
