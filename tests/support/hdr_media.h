#pragma once
// HDR clips as phones record them: 10-bit HEVC in MP4 tagged hvc1, BT.2020 primaries, PQ (HDR10,
// with its mastering-display and content-light-level data) or HLG transfer, SDR white at 203 cd/m2
// (ITU-R BT.2408). Each shows four columns of known colour, 160 pixels wide at 640x360: red,
// green and blue at 75 % and white, so what an SDR output shows of them is known (each primary
// fully saturated, the white at 255). Made through the fixture cache.
#include <string>
#include <vector>

namespace kestrel::test {

class TempDir;

// "hdr_pq" and "hdr_hlg": 2 s at 25/s with a sine tone (AAC).
const std::vector<std::string>& hdrClipNames();
// The transfer the clip states, as ffprobe names it ("smpte2084", "arib-std-b67").
std::string hdrClipTransfer(const std::string& name);
// The clip's file in the cache, made on first use. Do not change it.
std::string hdrClipFile(const std::string& name);
// The clip copied into the test's folder as dir/<name>.mp4.
std::string hdrClipIn(const TempDir& dir, const std::string& name);

// What an SDR player shows of the four columns in one picture of a file: FFmpeg's scaler to RGB,
// no tone mapping, as a player that reads BT.709 shows it. saturation is (max - min) / max of
// the red, green and blue columns' centres; white the mean level of the white column's centre.
// Truth: 1, 1, 1 and 255. `crop` (libavfilter text, may be empty) first takes the part of the
// picture that holds the four columns (one eye of a side-by-side picture, a collage cell).
struct PatchColours {
    double saturation[3] = {0, 0, 0};
    double white = 0;
    bool read = false;                 // false: the picture could not be decoded
    std::string text() const;          // "0.63 0.41 0.71 146"
};
PatchColours patchColours(const std::string& file, double at_s = 0, const std::string& crop = {});
// The same of a picture file (PNG, JPEG, a GIF's first picture).
inline PatchColours patchColoursOfPicture(const std::string& file, const std::string& crop = {}) {
    return patchColours(file, 0, crop);
}

// The mean red, green and blue of each column's centre in one picture of a file, read as
// patchColours reads them (red, green, blue, white; 0-255).
struct ColumnLevels {
    double rgb[4][3] = {};
    bool read = false;                 // false: the picture could not be decoded
    std::string text() const;          // "183,12,9 14,168,20 10,12,180 213,213,213"
};
ColumnLevels columnLevels(const std::string& file, double at_s = 0, const std::string& crop = {});

// Where `shown` is more than `levels` from `reference` in a channel of a column, each such
// column named with both figures; empty where none is.
std::string columnsApart(const ColumnLevels& shown, const ColumnLevels& reference, double levels);

// libavfilter text for the ffmpeg command line taking the HDR clip `name`'s pictures to BT.709
// SDR as an HDR player maps them, written here and not asked of the engine, so that a curve the
// engine took wrong shows: the clip's transfer made linear with SDR white at 203 cd/m2, BT.709
// primaries, highlights compressed (mobius), BT.709 transfer and matrix, limited range, 8 bits.
// Named from the clip's description, never read from a file that may have lost it.
std::string hdrClipToSdrFilter(const std::string& name);

// The clip's columns through hdrClipToSdrFilter: what every SDR picture made of it must show.
// (PQ's curve taken for HLG reads its white 248 and red 219 where these read 213 and 183.)
ColumnLevels hdrClipShownAsSdr(const std::string& name);

// An SDR player shows the columns right: each primary at least 0.85 saturated and the white at
// least 175 (an HDR picture shown as if it were SDR reads 0.4-0.7 and about 146).
bool shownAsSdrRight(const PatchColours& colours);

// What an output coded as the HDR clip `name` fails to keep, as ffprobe and ffmpeg read it; empty
// where it keeps all: its 10-bit 4:2:0 pictures, its colour description (primaries, transfer,
// matrix, range), for PQ its mastering display and content light level with the source's values
// (its first picture's side data, the stream's own record where it has one, and the SEI messages
// of its first packet itself, not only a stream header copied from the source), in MP4 and MOV
// the sample entry 'hvc1' phones write, and its columns right once shown as SDR by `to_sdr` (libavfilter text taking the source's pictures to
// BT.709 SDR, applied whatever the output states) at `at_s`, as the source's own are shown so
// (white within 8 levels, each primary's saturation within 0.05).
std::string hdrKeptFaults(const std::string& output, const std::string& name, const std::string& to_sdr,
                          double at_s = 0.5);

// The light of a picture of an HDR file, read from its decoded 10-bit values (BT.2020 matrix,
// limited range) with the transfer's own curve: for each pixel its brightest component, in
// cd/m2 for PQ (SMPTE ST 2084), as the signal for HLG (0.75 the reference white; above 1 a code
// value past white's). Read on 4:2:0's chroma grid (half the width and height, each brightness
// the mean of its four pixels'): a sharp edge's chroma reaching past either side's own colour
// is no light of the picture's.
struct HdrLight {
    int width = 0, height = 0;          // half the picture's
    std::vector<double> light;          // row by row
    bool read() const { return !light.empty(); }
    double brightest() const;
    // The light of what is drawn brighter than `above` in a box (the grid's coordinates): the
    // median of those points, 0 where there are none. A mark's white, free of the coding's
    // ringing at its edges.
    double drawnLight(int x, int y, int w, int h, double above) const;
};
HdrLight hdrLight(const std::string& file, double at_s, const std::string& transfer);

// The mean colour (R, G, B, 0-255) of a box of a file's picture as an SDR screen shows it: an HDR
// file through linear light with SDR white at 203 cd/m2, BT.709 primaries and a mobius tone
// map (FFmpeg's zscale and tonemap on the command line), any other by its BT.709 matrix.
struct SdrMean {
    double rgb[3] = {0, 0, 0};
    bool read = false;
    std::string text() const;           // "72,63,48"
};
SdrMean sdrShownMean(const std::string& file, double at_s, int x, int y, int w, int h);

}  // namespace kestrel::test
