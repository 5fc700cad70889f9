#pragma once
// Interlaced recordings as a camera or a DVD holds them, of a changing test picture each frame of
// which a frame map tells apart (the reverse's order is judged by it): each frame's two fields
// are two moments a field apart (a 50 or 59.94 a second picture woven into frames at 25 or
// 29.97), coded as fields in MPEG-2 with AC-3 sound in a DVD's program stream. interlaced_media.h
// holds clips of a sweeping bar, for judging combs. The media matrix's MPEG-2 rows are
// progressive pictures coded as fields, in which no field detector sees a field order. Made
// through the fixture cache and copied into the test's folder.
#include <string>
#include <vector>

namespace kestrel::test {

class TempDir;

struct DvdFieldClip {
    std::string name;          // also a gtest parameter name
    int width = 0, height = 0;  // stored
    std::string sar;           // as ffprobe gives it, "64:45"
    std::string field_order;   // as ffprobe gives it: "tt" (top first) or "bb"
    int frames = 0;            // pictures of the file, each two fields
};

// A PAL DVD clip (720x576 of 16:9, top field first, 25 a second) and an NTSC one (720x480 of
// 4:3, bottom field first, 29.97 a second), 3 s each, a rising chirp as their sound.
const std::vector<DvdFieldClip>& dvdFieldClips();
const DvdFieldClip& dvdFieldClip(const std::string& name);

// The clip made into dir as <name>.vob.
std::string dvdFieldClipIn(const TempDir& dir, const std::string& name);

}  // namespace kestrel::test
