#pragma once
// Where a written file ends: the length of a file or of a split's piece.
#include <QString>
#include <cstdint>

namespace kestrel::session {

// Microseconds from the file's start (its container start time) to the end of the last packet
// of the main stream (video when there is one, else sound), or of the sound beside a picture
// where it outlasts the last picture by more than a picture (a player holds the last picture
// until then); -1 when the file cannot be read, is cut short (its index describes packets past
// its last byte) or holds no packet of its main stream.
int64_t mediaEndUs(const QString& path);

}  // namespace kestrel::session
