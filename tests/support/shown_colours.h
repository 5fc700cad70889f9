#pragma once
// SDR pictures as a player shows them, with ffmpeg as the oracle: a file's YUV read with the
// matrix it states, else the one players take for its size (BT.709 from 1280 wide or more than
// 576 lines, BT.601 below), and its range; RGB pictures (PNG, GIF) as they are. The fixtures are
// four columns of known colour: red, green and blue at 75 % and white.
#include <string>

namespace kestrel::test {

// The columns (each width/4 wide) coded with `matrix` ("bt709" or "smpte170m"), 2 s at 25/s,
// stating that matrix (and its primaries and transfer) where `stated`, else no colours at all,
// as a camera that writes none codes them. Made through the fixture cache.
std::string columnsClip(int width, int height, const std::string& matrix, bool stated = true);

// What the columns are: red, green and blue at 191 of 255, white at 255.
extern const double kColumnsTruth[4][3];

// SMPTE RP 219 bars at 1920x1080 (smptehdbars), 2 s at 25/s, coded in BT.709 and stating it
// where `stated`, else no colours at all. Its rows meet at edges of strongly different chroma.
std::string hdBarsClip(bool stated);

// The matrix a player reads the file's pictures with: "bt709", "bt601" or others as scale names
// them; empty for RGB pictures.
std::string playerMatrix(const std::string& file);

// The mean red, green and blue of each column's centre in one picture of the file as a player
// shows it. `crop` (libavfilter text, may be empty) first takes the part holding the columns.
struct ShownColumns {
    double rgb[4][3] = {};
    bool read = false;
    std::string text() const;
    // The largest difference from kColumnsTruth, in levels of 255.
    double furthestFromTruth() const;
};
ShownColumns shownColumns(const std::string& file, double at_s, const std::string& crop = {});

// Where the picture lies in one stored picture of the file, in stored pixels: the rows and
// columns that are not black bars (their mean brightest channel at least 96 of 255, of the
// columns' 191 and more). A part fitted into a frame of another shape fills a box between bars.
struct PictureBox {
    int left = 0, top = 0, right = 0, bottom = 0;  // the first and last lit column and row
    bool read = false;
    std::string text() const;
};
PictureBox pictureBox(const std::string& file, double at_s);
// "" where every edge of `box` lies within `tolerance` pixels of the box `width` x `height`
// centred in a `frame_width` x `frame_height` picture; else what differs.
std::string boxApart(const PictureBox& box, int frame_width, int frame_height, double width, double height, int tolerance);

// Two files' pictures at at_s, each as a player shows it at 640x360, made RGB and scaled in one
// step (`crop_b` first takes the part of b's picture that shows a): the mean and the largest
// difference of 8x8 blocks' means, over every block and colour channel, in levels of 255.
struct ShownDifference {
    double mean = 0, worst = 0;
    bool read = false;
};
ShownDifference shownDifference(const std::string& a, const std::string& b, double at_s, const std::string& crop_b = {});

}  // namespace kestrel::test
