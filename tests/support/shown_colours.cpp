/*
 * Builds test clips with ffmpeg and measures how pictures decode, so that tests can compare
 * colours, picture edges and whole pictures as numbers. Each measurement reads the file's
 * properties through streamField, has ffmpeg write one rgb24 picture to its output, and averages
 * the bytes in memory. shownColumns and shownDifference share shownPicture, which fixes the
 * picture's size; pictureBox keeps the stored size, since it reports stored pixels. A result's
 * `read` stays false when no full picture came back, so check it before the numbers.
 */
#include "tests/support/shown_colours.h"

#include "tests/support/ffprobe.h"
#include "tests/support/media_fixtures.h"
#include "tests/support/oracle/command_line.h"
#include "tests/support/recipe_cache.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <stdexcept>
#include <vector>

namespace kestrel::test {

// In the order columnsClip stacks its sources, left to right; 191 is the 0xBF of those colours, so
// change the two together.
const double kColumnsTruth[4][3] = {{191, 0, 0}, {0, 191, 0}, {0, 0, 191}, {255, 255, 255}};

std::string columnsClip(int width, int height, const std::string& matrix, bool stated) {
    // Integer division: a width of 642 gives four columns of 160, and so a clip 640 wide.
    const std::string column = std::to_string(width / 4) + "x" + std::to_string(height);
    std::string sources;
    // Each colour's text also names its output pad, which hstack takes up below. format=rgb24
    // holds the source in RGB, so the conversion to YUV is left to the scale step with the chosen
    // matrix.
    for (const char* colour : {"0xBF0000", "0x00BF00", "0x0000BF", "white"})
        sources += std::string("color=c=") + colour + ":s=" + column + ":r=25:d=2,format=rgb24[" + colour + "];";
    const std::string primaries = matrix == "bt709" ? "bt709" : "smpte170m";
    const std::string description =
        stated ? " -color_primaries " + primaries + " -color_trc " + primaries + " -colorspace " + matrix : std::string();
    // The output path is not part of the recipe; it is added only when the clip is made.
    const std::string recipe =
        "ffmpeg -hide_banner -v error -nostdin -y -f lavfi -i \"" + sources +
        "[0xBF0000][0x00BF00][0x0000BF][white]hstack=4,scale=out_color_matrix=" + (matrix == "bt709" ? "bt709" : "bt601") +
        ":out_range=tv:flags=accurate_rnd,format=yuv420p\" -c:v libx264 -preset ultrafast -qp 10" + description;
    return cachedFixture(recipe, "mp4", [&](const std::string& into) {
        std::string output;
        if (runCommand(recipe + " " + shellQuoted(into), &output) != 0)
            throw std::runtime_error("cannot make the columns: " + output);
    });
}

std::string hdBarsClip(bool stated) {
    const std::string recipe =
        std::string("ffmpeg -hide_banner -v error -nostdin -y -f lavfi -i smptehdbars=s=1920x1080:r=25:d=2 ") +
        "-c:v libx264 -preset ultrafast -qp 10 -pix_fmt yuv420p" +
        (stated ? " -color_primaries bt709 -color_trc bt709 -colorspace bt709" : "");
    return cachedFixture(recipe, "mp4", [&](const std::string& into) {
        std::string output;
        if (runCommand(recipe + " " + shellQuoted(into), &output) != 0)
            throw std::runtime_error("cannot make the bars: " + output);
    });
}

namespace {

// Matches the start of the name only, so rgba, bgr0 and gbrp count as RGB while yuv420p and gray
// do not; pal8 is listed because its palette holds RGB.
bool isRgbFormat(const std::string& pix_fmt) {
    for (const char* prefix : {"rgb", "bgr", "gbr", "argb", "abgr", "pal8"})
        if (pix_fmt.rfind(prefix, 0) == 0) return true;
    return false;
}

}  // namespace

std::string playerMatrix(const std::string& file) {
    if (isRgbFormat(streamField(file, "v", "pix_fmt"))) return {};
    const std::string stated = streamField(file, "v", "color_space");
    if (stated == "bt709" || stated == "fcc" || stated == "smpte240m") return stated;
    if (stated == "smpte170m" || stated == "bt470bg") return "bt601";
    if (stated == "bt2020nc" || stated == "bt2020c") return "bt2020";
    // The leading 0 makes an empty field read as 0 where stoi would throw; "01920" is still 1920,
    // as stoi reads base 10.
    const int width = std::stoi("0" + streamField(file, "v", "width"));
    const int height = std::stoi("0" + streamField(file, "v", "height"));
    // 1024x768 gets bt709 by its height alone and 720x576 gets bt601; a size that read as 0x0 also
    // falls to bt601.
    return width >= 1280 || height > 576 ? "bt709" : "bt601";
}

std::string ShownColumns::text() const {
    std::string out;
    for (const auto& c : rgb)
        for (int i = 0; i < 3; ++i) out += std::to_string(int(std::lround(c[i]))) + (i < 2 ? "," : " ");
    return out;
}

// Takes the largest of the twelve channel differences without looking at `read`: columns that were
// not read are all 0 and give 255, from the white column.
double ShownColumns::furthestFromTruth() const {
    double furthest = 0;
    for (int column = 0; column < 4; ++column)
        for (int c = 0; c < 3; ++c) furthest = std::max(furthest, std::abs(rgb[column][c] - kColumnsTruth[column][c]));
    return furthest;
}

namespace {

constexpr int kShownW = 640, kShownH = 360;

// One picture of the file as a player shows it, packed RGB at kShownW x kShownH; empty where
// none is read. `scaled_as_shown`: made RGB and scaled in one step, as a player's scaler shows
// a picture at another size (every edge of the picture as it does); otherwise made RGB at the
// picture's own size with exact arithmetic on each pixel's chroma, as a player's shader converts
// (libswscale's default path to packed RGB reads flat colours up to 3 levels dark), then scaled.
std::string shownPicture(const std::string& file, double at_s, const std::string& crop, bool scaled_as_shown = false) {
    const std::string matrix = playerMatrix(file);
    const std::string pix_fmt = streamField(file, "v", "pix_fmt");
    const bool full = streamField(file, "v", "color_range") == "pc" || pix_fmt.rfind("yuvj", 0) == 0;
    constexpr int kW = kShownW, kH = kShownH;
    const std::string size = "scale=" + std::to_string(kW) + ":" + std::to_string(kH);
    const std::string cropped = crop.empty() ? std::string() : crop + ",";
    const std::string reading = matrix.empty() ? std::string()
                                               : "in_color_matrix=" + matrix + ":in_range=" + (full ? "pc" : "tv") + ":out_range=pc:";
    // The crop comes before the scaling in each case, so its numbers are in the picture's own
    // pixels and the part taken fills the whole 640x360.
    const std::string filters =
        scaled_as_shown ? cropped + size + ":" + reading + "flags=area,format=rgb24"
        : matrix.empty() ? "format=rgb24," + cropped + size + ":flags=area"
                         : "scale=" + reading + "flags=accurate_rnd+full_chroma_int,format=rgb24," + cropped + size + ":flags=area";
    // The first picture is taken without a seek: ffmpeg's image2 reader gives no picture at all
    // after one, so a still (a JPEG larger than its probe) would read as nothing.
    std::vector<std::string> arguments = {"-v", "error", "-nostdin"};
    if (at_s > 0) {
        char at[32];
        std::snprintf(at, sizeof at, "%.3f", at_s);
        arguments.insert(arguments.end(), {"-ss", at});
    }
    arguments.insert(arguments.end(), {"-i", file, "-frames:v", "1", "-vf", filters, "-pix_fmt", "rgb24", "-f", "rawvideo", "-"});
    std::string bytes;
    // ffmpeg can exit with 0 and write no picture, as after a seek past the end, so the size is
    // checked too: 640 x 360 x 3 = 691200 bytes.
    if (runCommand(commandLine("ffmpeg", arguments) + " 2>/dev/null", &bytes) != 0 || bytes.size() < size_t(kW) * kH * 3)
        return {};
    return bytes;
}

}  // namespace

ShownColumns shownColumns(const std::string& file, double at_s, const std::string& crop) {
    constexpr int kW = kShownW, kColumn = kW / 4;
    ShownColumns out;
    const std::string bytes = shownPicture(file, at_s, crop);
    if (bytes.empty()) return out;
    for (int column = 0; column < 4; ++column)
        for (int c = 0; c < 3; ++c) {
            double sum = 0;
            int n = 0;
            // Averages the middle of the column, 40 pixels clear of the borders where neighbouring
            // colours blend: for column 2, x from 360 to 439 and y from 120 to 239, 9600 pixels.
            // The cast matters where char is signed: 191 would count as -65.
            for (int y = 120; y < 240; ++y)
                for (int x = column * kColumn + 40; x < column * kColumn + 120; ++x, ++n)
                    sum += static_cast<unsigned char>(bytes[(size_t(y) * kW + x) * 3 + c]);
            out.rgb[column][c] = sum / n;
        }
    out.read = true;
    return out;
}

std::string PictureBox::text() const {
    return "columns " + std::to_string(left) + "-" + std::to_string(right) + ", rows " + std::to_string(top) + "-" +
           std::to_string(bottom);
}

// Finds the lit rows first, over the full width, then the lit columns over those rows alone.
// Averaged over the whole height, a column of 191 that is 200 rows tall in a 480-row frame would
// come to 80, below the threshold, and be taken for a bar.
PictureBox pictureBox(const std::string& file, double at_s) {
    PictureBox box;
    const int width = std::stoi("0" + streamField(file, "v", "width"));
    const int height = std::stoi("0" + streamField(file, "v", "height"));
    if (width <= 0 || height <= 0) return box;
    // A still is read without a seek, as shownPicture reads it.
    std::vector<std::string> arguments = {"-v", "error", "-nostdin"};
    if (at_s > 0) {
        char at[32];
        std::snprintf(at, sizeof at, "%.3f", at_s);
        arguments.insert(arguments.end(), {"-ss", at});
    }
    arguments.insert(arguments.end(), {"-i", file, "-frames:v", "1", "-vf", "format=rgb24", "-pix_fmt", "rgb24", "-f", "rawvideo", "-"});
    std::string bytes;
    const std::string command = commandLine("ffmpeg", arguments);
    if (runCommand(command + " 2>/dev/null", &bytes) != 0 || bytes.size() < size_t(width) * height * 3) return box;
    // The brightest channel, not the mean of the three: the blue column is 191 this way but about
    // 64 as a mean, which would pass for a black bar.
    const auto brightest = [&](int x, int y) {
        const size_t at_pixel = (size_t(y) * width + x) * 3;
        return std::max({static_cast<unsigned char>(bytes[at_pixel]), static_cast<unsigned char>(bytes[at_pixel + 1]),
                         static_cast<unsigned char>(bytes[at_pixel + 2])});
    };
    constexpr double kLit = 96;
    std::vector<int> rows;
    for (int y = 0; y < height; ++y) {
        double sum = 0;
        for (int x = 0; x < width; ++x) sum += brightest(x, y);
        if (sum / width >= kLit) rows.push_back(y);
    }
    if (rows.empty()) return box;
    box.top = rows.front();
    box.bottom = rows.back();
    std::vector<int> columns;
    for (int x = 0; x < width; ++x) {
        double sum = 0;
        for (int y = box.top; y <= box.bottom; ++y) sum += brightest(x, y);
        if (sum / (box.bottom - box.top + 1) >= kLit) columns.push_back(x);
    }
    if (columns.empty()) return box;
    box.left = columns.front();
    box.right = columns.back();
    box.read = true;
    return box;
}

// `right` and `bottom` are the last lit pixels, so 1 is added to compare outer edges. A 640x360
// picture in a 640x480 frame has its top at 60 and its lower edge at 420, which rows 60-419 meet
// exactly.
std::string boxApart(const PictureBox& box, int frame_width, int frame_height, double width, double height, int tolerance) {
    if (!box.read) return "no picture read";
    const double left = (frame_width - width) / 2, top = (frame_height - height) / 2;
    const bool fits = std::abs(box.left - left) <= tolerance && std::abs(box.right + 1 - (left + width)) <= tolerance &&
                      std::abs(box.top - top) <= tolerance && std::abs(box.bottom + 1 - (top + height)) <= tolerance;
    if (fits) return {};
    char fitted[96];
    std::snprintf(fitted, sizeof fitted, "%.1f x %.1f at %.1f,%.1f", width, height, left, top);
    return "the picture fills " + box.text() + " of " + std::to_string(frame_width) + "x" + std::to_string(frame_height) +
           ", where it is fitted " + fitted;
}

ShownDifference shownDifference(const std::string& a, const std::string& b, double at_s, const std::string& crop_b) {
    ShownDifference out;
    const std::string pa = shownPicture(a, at_s, {}, true), pb = shownPicture(b, at_s, crop_b, true);
    if (pa.empty() || pb.empty()) return out;
    constexpr int kBlock = 8;
    double sum = 0;
    int count = 0;
    for (int by = 0; by < kShownH; by += kBlock)
        for (int bx = 0; bx < kShownW; bx += kBlock)
            for (int c = 0; c < 3; ++c) {
                // Each block is summed before the difference is taken, so noise that goes up in
                // one pixel and down in the next cancels out. Sums 128 apart over 64 pixels make 2
                // levels. 640 and 360 are multiples of 8, so no block runs past the picture.
                int block_a = 0, block_b = 0;
                for (int y = by; y < by + kBlock; ++y)
                    for (int x = bx; x < bx + kBlock; ++x) {
                        const size_t at = (size_t(y) * kShownW + x) * 3 + c;
                        block_a += static_cast<unsigned char>(pa[at]);
                        block_b += static_cast<unsigned char>(pb[at]);
                    }
                const double d = std::abs(block_a - block_b) / double(kBlock * kBlock);
                sum += d;
                ++count;
                out.worst = std::max(out.worst, d);
            }
    out.mean = sum / count;
    out.read = true;
    return out;
}

}  // namespace kestrel::test
