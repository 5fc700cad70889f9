#pragma once
// Sources that hold pictures for seconds, as screen recorders write them (a picture only when
// the screen changes) and as slide shows do. Made with ffmpeg through the fixture cache and
// copied into the test's folder.
#include <string>

namespace kestrel::test {

class TempDir;

// A 20 s screen recording, 320x180, 146 pictures of testsrc2 (source frame n is picture n + 1):
// pictures 1-60 at 30 a second (0-2 s), 61 held 4 s, 62-121 at 60 a second, 122 held 3 s,
// 123-125 a second each, 126 held 5 s (13-18 s), 127-146 at 10 a second; the pictures 21 ms
// after the sound (the AAC coder's priming), a chirp from 150 Hz up. H.264 (B-frames) and AAC in
// Matroska, or in MP4 for extension "mp4". Its nominal rate is 60 a second.
std::string screenRecording(const TempDir& dir, const std::string& extension = "mkv");
// Its pictures' first source frames: where each hold begins.
constexpr int kScreenHold4s = 60, kScreenHold3s = 121, kScreenHold5s = 125;

// Eight solid colour pictures shown 0.5, 0.5, 4, 0.5, 0.5, 3, 0.5 and 2.5 s, the last listed
// twice (an ffmpeg concat list of pictures with those durations), H.264 without B-frames beside
// an AAC sine in Matroska, 12.05 s. One key frame; a picture starts at 12.02 s again.
std::string eightHeldPictures(const TempDir& dir);

}  // namespace kestrel::test
