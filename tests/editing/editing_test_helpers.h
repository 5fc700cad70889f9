#pragma once
// Small media and virtual videos shared by the editing engine's tests.
#include "tests/support/temp_dir.h"

#include <cstdint>
#include <string>
#include <vector>

namespace kestrel::test {

// A 160x120 clip of one colour (any ffmpeg colour name) with a 440 Hz tone.
std::string solidClip(const TempDir& dir, const std::string& name, const std::string& colour,
                      double duration_s = 1.0);

// A virtual video of four 1 s scenes (320x240 unless asked smaller), each showing one file in a
// quarter of the frame: top-left, top-right, bottom-left, bottom-right.
void* quadVideo(const std::vector<std::string>& files, int width = 320, int height = 240);

// How exportSingleMedia builds its virtual video.
struct SingleMediaExport {
    int width = 320;
    int height = 240;
    float fps = 25;
    int64_t length_us = 1000000;  // of the one scene
    const char* codec = nullptr;  // the engine's writer by name ("mp4", "GIF"); none: its default
    int32_t bitrate_kbps = 0;     // 0: the engine's own
    int32_t beauty_blur = 0;      // face beauty on the media, each 0..100; 0 leaves it off
    int32_t beauty_bright = 0;
};
// Exports one media filling the frame for the scene's length, as the beauty and 3D tools and the
// photo exports build it; the engine's result code (0 when the scene refuses the media). When
// unreadable is given it gets the file the engine names as unreadable, empty for none.
int32_t exportSingleMedia(const std::string& input, const std::string& output, const SingleMediaExport& how = {},
                          std::string* unreadable = nullptr);

// Expects the RGB24 pixel at (x, y) of a picture w pixels wide near (r, g, b).
void expectColour(const std::vector<unsigned char>& rgb, int w, int x, int y, int r, int g, int b);

// Loudness of a file's sound by ffmpeg's volumedetect: mean volume in dB, or +1 on failure.
double meanVolumeDb(const std::string& path);

}  // namespace kestrel::test
