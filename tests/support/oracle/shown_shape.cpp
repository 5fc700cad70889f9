/*
 * Works out the frame a player shows for a video and makes matching reference pictures.
 * shownShapeOf turns the probed coded size, sample aspect ratio and rotation into a square-pixel
 * size, and sameShownShape compares two such shapes by width over height alone. shownPictures has
 * ffmpeg apply the same two corrections to the pictures themselves.
 */
#include "tests/support/oracle/shown_shape.h"

#include <cmath>
#include <cstdio>
#include <vector>

#include "tests/support/ffprobe.h"
#include "tests/support/oracle/frame_compare.h"
#include "tests/support/temp_dir.h"

namespace kestrel::test {

namespace {

// "16:11" -> 16/11; 1 for square, unknown or malformed.
double ratioOf(const std::string& text) {
    // Both numbers must parse and be positive, so "0:1", "N/A" and an empty text all give 1.0, and
    // the division never meets a zero.
    int num = 0, den = 0;
    if (std::sscanf(text.c_str(), "%d:%d", &num, &den) != 2 || num <= 0 || den <= 0) return 1.0;
    return double(num) / den;
}

}  // namespace

ShownShape shownShapeOf(const std::string& path) {
    ShownShape shape;
    const ProbedMedia probed = ffprobe(path);
    const ProbedStream* video = probed.ok ? probed.firstOf("video") : nullptr;
    // The default shape has width 0, which sameShownShape reports as no video stream to measure.
    if (!video) return shape;
    shape.sar = video->sar.empty() || video->sar == "0:1" || video->sar == "N/A" ? "1:1" : video->sar;
    shape.rotation = video->rotation;
    // Only the width is stretched, before any turn: 720x576 at 16:11 becomes 1047x576, as 720 * 16
    // / 11 = 1047.27.
    const int square_width = int(std::lround(video->width * ratioOf(shape.sar)));
    // The sign is dropped first, so -90, 90 and 270 all count as sideways; 180 leaves width and
    // height in place.
    const bool sideways = std::abs(video->rotation) % 180 == 90;
    shape.width = sideways ? video->height : square_width;
    shape.height = sideways ? square_width : video->height;
    return shape;
}

::testing::AssertionResult sameShownShape(const ShownShape& output, const ShownShape& reference, double tolerance) {
    if (output.width <= 0 || reference.width <= 0) return ::testing::AssertionFailure() << "no video stream to measure";
    const double off = std::fabs(output.aspect() / reference.aspect() - 1.0);
    if (off <= tolerance) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "shown as " << output.width << "x" << output.height << " (sar " << output.sar
                                         << ", rotation " << output.rotation << "), a player shows the reference as "
                                         << reference.width << "x" << reference.height << ": shape off by "
                                         << std::lround(off * 100) << " %";
}

std::string shownPictures(const TempDir& dir, const std::string& name, const std::string& path, double start_s,
                          double duration_s) {
    std::vector<std::string> args;
    // -ss and -t stand before -i, so they limit what is read from the input.
    if (start_s >= 0) args.insert(args.end(), {"-ss", std::to_string(start_s)});
    if (duration_s >= 0) args.insert(args.end(), {"-t", std::to_string(duration_s)});
    // ffmpeg turns the pictures by the rotation tag before the filters run.
    args.insert(args.end(), {"-i", path, "-map", "0:v:0", "-vf", "scale=w=iw*sar:h=ih,setsar=sar=1"});
    return makeReference(dir, name, args);
}

}  // namespace kestrel::test
