#pragma once
// How the GIF maker lays a source into its frame. The sizes it offers are whole pixels, so a
// frame of the source's own shape is mostly a fraction of a pixel off it (a 360x640 clip at 300
// high is 168.75 wide, offered as 168); fitted with its shape kept, such a picture would leave a
// one-pixel black row or column. Within a pixel it is stretched over the whole frame instead.
#include <QString>
#include <cstdint>

namespace kestrel::session {

// The engine's display mode for a source shown sourceWidth x sourceHeight (as a player shows it)
// in a frame of that size: the whole frame when the shapes differ by under a pixel, else fitted
// with its shape kept.
int32_t gifDisplayMode(int sourceWidth, int sourceHeight, int frameWidth, int frameHeight);
// The same for the file at the path, read through the probe; fitted when it cannot be read.
int32_t gifDisplayModeFor(const QString& path, int frameWidth, int frameHeight);

}  // namespace kestrel::session
