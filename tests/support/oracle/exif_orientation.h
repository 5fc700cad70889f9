#pragma once
// The EXIF orientation of a JPEG: how a viewer turns the stored picture to show it upright
// (1 as stored, 6 turned a quarter clockwise, 8 a quarter anticlockwise, 3 half a turn).
#include <string>

namespace kestrel::test {

// The orientation in the file's first EXIF segment; 0 when it has none (or is no JPEG).
int readExifOrientation(const std::string& path);

// Writes an EXIF segment holding only this orientation right after the JPEG's start marker,
// as a camera does. Throws when the file is no JPEG or cannot be rewritten.
void writeExifOrientation(const std::string& path, int orientation);

}  // namespace kestrel::test
