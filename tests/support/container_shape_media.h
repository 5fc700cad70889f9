#pragma once
// A clip whose pixel shape only its container states, as a copy with a set aspect makes it
// (`ffmpeg -i a.mkv -c copy -aspect 16:9 b.mkv`): H.264 at 360x288 whose stream states square
// pixels, shown 16:9 (64:45 pixels) by the container's display size (Matroska) or pasp (MP4);
// 2 s at 25 a second, key pictures every 0.4 s, with a tone. Made through the fixture cache.
#include <string>

namespace kestrel::test {

// extension: "mkv" or "mp4".
std::string containerShapedClip(const std::string& extension);

}  // namespace kestrel::test
