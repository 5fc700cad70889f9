#pragma once
// Sources whose stored pixels are not what a player shows, and the shape a preview draws.
#include <gtest/gtest.h>

#include <QImage>
#include <QRect>
#include <string>

namespace kestrel::test {

// A 720x576 H.264 clip with a sample aspect ratio of 16:11 (shown 1047x576) holding a white disc
// of 500 shown pixels on black: round only when the pixel shape is applied. 10 frames at 25 fps.
void makeAnamorphicCircle(const std::string& path);

// A source of one of the kinds whose stored pixels are not what a player shows.
struct ShapeSource {
    const char* name;
    bool disc;           // the anamorphic disc above; else testsrc2 of this size, pixel shape and turn
    int width, height;
    const char* sar;     // "" for square pixels
    int rotation_deg;
};
inline const ShapeSource kAnamorphicDisc{"AnamorphicDisc", true, 720, 576, "16:11", 0};
inline const ShapeSource kWideCif{"WideCif", false, 352, 288, "12:11", 0};
inline const ShapeSource kTurnedRight{"TurnedRight", false, 320, 240, "", 90};
inline const ShapeSource kTurnedLeft{"TurnedLeft", false, 320, 240, "", 270};

// Makes the source as folder/<name>.mp4 (0.4 s, no sound) and returns its path.
std::string makeShapeSource(const std::string& folder, const ShapeSource& source);

// The box around the bright pixels (every channel above 128) of a picture, empty when none.
QRect brightBox(const QImage& image);

// The picture ffmpeg shows of a file's first frame: turned by its display rotation and scaled
// to square pixels (scale=iw*sar:ih). Null on failure.
QImage shownFirstFrame(const std::string& path);

// Mean absolute difference per channel (0..255) of two pictures of one size; 255 when the sizes differ.
double meanDifference(const QImage& a, const QImage& b);

// A picture a preview drew (any size) against what a player shows: the same shape within 3 %,
// the same content scaled to it, and with `disc`, the bright disc round within 4 %.
::testing::AssertionResult drawnAsAPlayerShows(const QImage& drawn, const QImage& expected, bool disc);

}  // namespace kestrel::test
