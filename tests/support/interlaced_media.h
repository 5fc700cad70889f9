#pragma once
// Interlaced recordings as a camera, a DVD and an NTSC broadcast store them: the two fields of
// each frame are taken a field's time apart (1/50 s, 1/59.94 s), coded as fields in MPEG-2 with
// AC-3 sound in a DVD's program stream. The media matrix's MPEG-2 rows are progressive pictures
// coded as fields, in which no field detector sees a field order. Two kinds of scene:
// - a white bar sweeping sideways over a flat grey picture (InterlacedClip), so a picture that
//   keeps both fields shows every edge of the bar combed, one made whole a straight bar, and
//   each field's moment can be read back from where the bars stand (sceneMomentsOf);
// - a changing test picture each frame of which a frame map tells apart (DvdFieldClip; the
//   reverse's order is judged by it).
// Made through the fixture cache.
#include <string>
#include <vector>

namespace kestrel::test {

class TempDir;
struct FrameSource;

struct InterlacedClip {
    std::string name;          // "dvd_pal_top_first", also a gtest parameter name
    bool top_first = true;
    int stored_width = 720, stored_height = 576;
    int display_width = 1024, display_height = 576;  // square pixels
    std::string sar;           // "64/45"
    std::string frame_rate;    // "25", "30000/1001"
    double fps = 25;
    double duration_s = 3;
    int frames = 75;
    // How it is coded: MPEG-2 with AC-3 in a DVD's .vob, or as an AVCHD camcorder codes 1080i:
    // H.264 coding fields, with AC-3 in 192-byte transport packets (.mts).
    bool h264 = false;
    // Or as an HEVC recorder keeps a broadcast: the woven frames coded whole (HEVC codes no
    // fields), the field order stated by its Matroska track.
    bool hevc = false;
    std::string extension = "vob";
};

const std::vector<InterlacedClip>& interlacedClips();
// An AVCHD camcorder's 1080i of the bar scene: H.264 1440x1080 of 4:3 pixels (1920x1080 shown),
// top field first, 25 frames a second of 50 moments, 2 s. Not among interlacedClips(): the
// tests that judge H.264 fields name it.
const InterlacedClip& camcorderFieldClip();
// A PAL broadcast's fields kept as HEVC in Matroska: 720x576 of 64:45 pixels, top field first,
// 25 woven frames a second of 50 moments, 2 s. Not among interlacedClips(), as the camcorder's.
const InterlacedClip& hevcFieldClip();
// A broadcast's 1080i kept as a Blu-ray or AVCHD camera's .m2ts: H.264 1920x1080 coding fields,
// top field first, 29.97 frames a second of 59.94 moments, 2 s. Not among interlacedClips().
const InterlacedClip& broadcastFieldClip();
const InterlacedClip& interlacedClip(const std::string& name);
std::vector<std::string> interlacedClipNames();

// The clip's file in the cache, made on first use. Do not change it.
std::string interlacedClipFile(const std::string& name);
// The bar scene as a phone or a progressive camera stores it: whole pictures at `rate` ("30",
// "30000/1001", "50"), H.264 of square pixels at the size given, a 1 kHz tone, made on first use.
// Each picture's moment reads back as sceneMomentsOf reads an interlaced clip's fields.
std::string progressiveSceneFile(const std::string& rate, int width, int height, double duration_s);
// The clip copied into the test's folder as dir/<name>.<extension>.
std::string interlacedClipIn(const TempDir& dir, const std::string& name);
// What each frame of the clip shows at the moment of its first field, drawn whole at the
// display size (square pixels) as lossless FFV1, one picture a frame: the pictures a path that
// makes the fields whole must show, drawn without the path's deinterlacer.
std::string interlacedClipMoments(const std::string& name);
// Every field's moment of the clip, drawn whole at the display size as lossless FFV1, one
// picture a field (twice the frame rate): what a path that shows each field must show.
std::string interlacedClipFieldMoments(const std::string& name);

// The moment (seconds of the scene) each picture of `pictures` shows, read from where the bar
// clips' two bars stand: the slow one says the moment to a field, the fast one to a
// millisecond. NaN where the bars overlap or cannot be found. Pass the pictures at the clip's
// stored width, whole or one field each (fieldsAsShown, field_check.h).
std::vector<double> sceneMomentsOf(const FrameSource& pictures);

// Whether moments read by sceneMomentsOf never go back by more than `allowed_back_s` (coding
// blur) from the latest shown before them: a field that shows an earlier moment makes a moving
// edge jump back on a television.
struct MomentOrder {
    int pictures = 0, known = 0;  // pictures read, of which the moment was read
    int steps_back = 0;
    std::string first_step_back;  // where and how far, for the failure message

    bool ok() const { return steps_back == 0 && known * 10 >= pictures * 8; }
    std::string describe() const;
};
MomentOrder momentOrder(const std::vector<double>& moments, double allowed_back_s);

// Every field's moment of the clip once, in order (or in reverse order), judged from the moments
// sceneMomentsOf read from an output's pictures (whole or one field each): the moments of the
// fields whose moments lie in [first_s, end_s) of the scene, a field's time apart. Where the
// bars overlap a moment cannot be read: as many pictures as fields, each read one a field of its
// own, in order, and nine in ten read.
struct FieldMoments {
    int expected = 0;           // fields in the range
    int pictures = 0, known = 0;
    int shown = 0;              // expected fields shown at least once
    int repeated = 0;           // pictures showing a field already shown
    int most_shown = 0;         // how many times the field shown most often is shown
    int strays = 0;             // known moments on no field of the range
    int out_of_order = 0;       // pictures showing a field before (after, reversed) the one before them
    std::string first_fault;

    bool ok() const {
        return pictures == expected && shown == known && repeated == 0 && strays == 0 && out_of_order == 0 &&
               known * 10 >= pictures * 9;
    }
    std::string describe() const;
};
FieldMoments everyFieldMomentOnce(const std::vector<double>& moments, double field_s, double first_s, double end_s,
                                  bool reversed);

struct DvdFieldClip {
    std::string name;          // also a gtest parameter name
    int width = 0, height = 0;  // stored
    std::string sar;           // as ffprobe gives it, "64:45"
    std::string field_order;   // as ffprobe gives it: "tt" (top first) or "bb"
    int frames = 0;            // pictures of the file, each two fields
};

// A PAL DVD clip (720x576 of 16:9, top field first, 25 a second) and an NTSC one (720x480 of
// 4:3, bottom field first, 29.97 a second), 3 s each, of testsrc2, a rising chirp as their sound.
const std::vector<DvdFieldClip>& dvdFieldClips();
const DvdFieldClip& dvdFieldClip(const std::string& name);

// The clip made into dir as <name>.vob.
std::string dvdFieldClipIn(const TempDir& dir, const std::string& name);

}  // namespace kestrel::test
