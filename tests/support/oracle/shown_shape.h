#pragma once
// What a player shows of a video: its coded size scaled by its sample aspect ratio and turned by
// its display rotation, and ffmpeg's own pictures made that way (the reference every output of a
// rotated or anamorphic source is judged against).
#include <gtest/gtest.h>
#include <string>

namespace kestrel::test {

class TempDir;

struct ShownShape {
    int width = 0, height = 0;   // square pixels, turned
    int rotation = 0;            // the display rotation tag (ffprobe's sign), 0 without one
    std::string sar;             // as stored ("1:1" when square or unknown)
    double aspect() const { return height > 0 ? double(width) / height : 0; }
};

// ffprobe's account of the first video stream's shape.
ShownShape shownShapeOf(const std::string& path);

// Same picture shape (width over height) within `tolerance` (a fraction: even sizes round).
::testing::AssertionResult sameShownShape(const ShownShape& output, const ShownShape& reference,
                                          double tolerance = 0.01);

// dir/name.mkv: the pictures of `path` shown from start_s for duration_s (-1: all), as a player
// shows them: turned by the display rotation (ffmpeg's autorotation) and scaled to square pixels.
std::string shownPictures(const TempDir& dir, const std::string& name, const std::string& path,
                          double start_s = -1, double duration_s = -1);

}  // namespace kestrel::test
