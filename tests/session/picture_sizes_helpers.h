#pragma once
// The sources of the picture-size table (picture_sizes_test.cpp) and how it reads their colours:
// the four columns of shown_colours.h at the sizes and pixel shapes users have, coded as the
// devices that make such files code them, and read as a player shows them.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

namespace picture_sizes {

// How each kind of source comes (as the join's size table makes them).
enum class Coding { CameraMpeg2, DvdTitle, ScreenVp9, PhoneH264, PhoneHlg, BrowserPq };

struct Source {
    const char* name;
    int width, height;
    int sar_num, sar_den;
    const char* rate;
    Coding coding;

    bool hdr() const { return coding == Coding::PhoneHlg || coding == Coding::BrowserPq; }
    // The picture as a player shows it: square pixels.
    int shownWidth() const { return int(std::lround(double(width) * sar_num / sar_den)); }
    double shownAspect() const { return double(width) * sar_num / sar_den / height; }
    double fps() const {
        int num = 0, den = 1;
        std::sscanf(rate, "%d/%d", &num, &den);
        return double(num) / std::max(den, 1);
    }
};

inline constexpr Source kCamera405{"camera_720x405", 720, 405, 1, 1, "25", Coding::CameraMpeg2};
inline constexpr Source kScreen333{"screen_333x201", 333, 201, 1, 1, "25", Coding::ScreenVp9};
inline constexpr Source kScreen333Wide{"screen_333x201_119_111", 333, 201, 119, 111, "25", Coding::ScreenVp9};
inline constexpr Source kNtscWide{"ntsc_16_9", 720, 480, 32, 27, "30000/1001", Coding::DvdTitle};
inline constexpr Source kNtscNarrow{"ntsc_4_3", 720, 480, 8, 9, "30000/1001", Coding::DvdTitle};
inline constexpr Source kHdv{"hdv_1440x1080", 1440, 1080, 4, 3, "25", Coding::PhoneH264};
inline constexpr Source kHlg{"hlg_640x360", 640, 360, 1, 1, "25", Coding::PhoneHlg};
inline constexpr Source kPq333{"pq_333x201", 333, 201, 1, 1, "25", Coding::BrowserPq};

// The file's extension, which the tools go by.
const char* extensionOf(Coding coding);

// 1 s of the four columns (shown_colours.h) at the source's stored size and pixel shape, coded as
// such sources code them: SD in BT.601 and HD in BT.709 without saying so, HDR in BT.2020 with
// its transfer stated, with a tone. Made through the fixture cache.
std::string sourceFile(const Source& s);

// Where a picture of the source's shown shape lies fitted and centred in the output's stored
// frame, a few pixels inside it: libavfilter text.
std::string fittedPart(const std::string& file, const Source& s);

// "" where the picture fills the box it is fitted to (fittedPart's, to its edges) in one picture
// of the file, with bars only around it; else where it lies.
std::string fittedBoxApart(const std::string& file, double at_s, const Source& s);

// The mean colour of each column's centre in one picture of the file as a player shows it
// (shown_colours.h: each pixel's own chroma, exact arithmetic); an HDR picture as an HDR player
// maps it to SDR, read the same way. `part` (libavfilter text, may be empty) first takes the
// part holding the columns.
struct Levels {
    double rgb[4][3] = {};
    bool read = false;
    std::string text() const;
};
Levels shownLevels(const std::string& file, double at_s, const std::string& part);

}  // namespace picture_sizes
