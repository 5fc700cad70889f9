/*
 * Makes the HDR clips through the fixture cache with ffmpeg, and measures what a file shows by
 * having ffmpeg decode one picture to raw bytes and working on boxes of its pixels. The column
 * levels are the base reading: the saturations, the comparison with a reference and the verdict on
 * an SDR view are worked out from them. hdrKeptFaults joins such readings with ffprobe's fields
 * and the HDR10 values into one text of faults, empty where nothing differs. A reading that fails
 * comes back with `read` unset or with no light, so callers must look at that before the figures.
 */
#include "tests/support/hdr_media.h"

#include "tests/support/ffprobe.h"
#include "tests/support/media_fixtures.h"
#include "tests/support/oracle/hdr10_data.h"
#include "tests/support/oracle/command_line.h"
#include "tests/support/recipe_cache.h"
#include "tests/support/temp_dir.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>

namespace kestrel::test {
namespace {

constexpr int kWidth = 640, kHeight = 360, kColumn = 160;

// The columns drawn in SDR, then carried into the HDR transfer with SDR white at 203 cd/m2.
std::string recipe(const std::string& name) {
    const std::string transfer = hdrClipTransfer(name);
    // The transfer is stated to the encoder here and used in the conversion below, so the stream's
    // label and its pixels agree. Only PQ gets the HDR10 display and light level values.
    std::string params = "log-level=error:colorprim=bt2020:transfer=" + transfer + ":colormatrix=bt2020nc";
    if (transfer == "smpte2084")
        params += ":hdr10=1:master-display=G(13250,34500)B(7500,3000)R(34000,16000)WP(15635,16450)L(10000000,1)"
                  ":max-cll=1000,400";
    // Four 160x360 sources side by side give 640x360. The change of curve and primaries runs on
    // float RGB, and the result is rounded to 10 bits only at the end.
    return "ffmpeg -hide_banner -v error -nostdin -y -f lavfi -i "
           "\"color=c=0xBF0000:s=160x360:r=25:d=2[r];color=c=0x00BF00:s=160x360:r=25:d=2[g];"
           "color=c=0x0000BF:s=160x360:r=25:d=2[b];color=c=white:s=160x360:r=25:d=2[w];[r][g][b][w]hstack=4,"
           "format=gbrpf32le,zscale=tin=bt709:pin=bt709:t=" + transfer +
           ":p=bt2020:m=bt2020nc:r=tv:npl=203,format=yuv420p10le\" "
           "-f lavfi -i sine=d=2 -c:v libx265 -preset ultrafast -x265-params '" + params +
           "' -tag:v hvc1 -c:a aac -shortest";
}

}  // namespace

const std::vector<std::string>& hdrClipNames() {
    static const std::vector<std::string> names = {"hdr_pq", "hdr_hlg"};
    return names;
}

std::string hdrClipTransfer(const std::string& name) {
    if (name == "hdr_pq") return "smpte2084";
    if (name == "hdr_hlg") return "arib-std-b67";
    throw std::invalid_argument("no HDR clip named " + name);
}

std::string hdrClipFile(const std::string& name) {
    const std::string command = recipe(name);
    // The output path is added only inside the maker, so the command handed to cachedFixture is
    // the same on each call for a given clip.
    return cachedFixture(command, "mp4", [&](const std::string& into) {
        std::string output;
        if (runCommand(command + " " + shellQuoted(into), &output) != 0)
            throw std::runtime_error("cannot make " + name + ": " + output);
    });
}

std::string hdrClipIn(const TempDir& dir, const std::string& name) {
    const std::string path = dir.file(name + ".mp4");
    copyCachedFixture(hdrClipFile(name), path);
    return path;
}

std::string PatchColours::text() const {
    char out[64];
    std::snprintf(out, sizeof out, "%.2f %.2f %.2f %.0f", saturation[0], saturation[1], saturation[2], white);
    return out;
}

// Decodes one picture, scales it to 640x360 whatever its own size, and averages the middle of each
// column. `crop` goes in front of the scaling, so it may be a whole filter chain and not just a
// crop; hdrClipShownAsSdr passes its tone mapping this way.
ColumnLevels columnLevels(const std::string& file, double at_s, const std::string& crop) {
    char at[32];
    std::snprintf(at, sizeof at, "%.3f", at_s);
    const std::string filters = (crop.empty() ? std::string() : crop + ",") + "scale=" + std::to_string(kWidth) + ":" +
                                std::to_string(kHeight) + ":flags=area,format=rgb24";
    std::string bytes;
    ColumnLevels out;
    // A picture file (a JPEG) seeked to, even to 0, gives no picture at all.
    std::vector<std::string> args = {"-v", "error", "-nostdin"};
    if (at_s > 0) args.insert(args.end(), {"-ss", at});
    args.insert(args.end(), {"-i", file, "-frames:v", "1", "-vf", filters, "-f", "rawvideo", "-"});
    // Messages are thrown away so that they cannot mix with the pixels. One picture is 640 * 360 *
    // 3 = 691200 bytes; fewer means no whole picture came, and `read` stays false.
    if (runCommand(commandLine("ffmpeg", args) + " 2>/dev/null", &bytes) != 0 ||
        bytes.size() < size_t(kWidth) * kHeight * 3)
        return out;
    // Only an 80x80 box in each column counts, 40 pixels in from its sides, which keeps out the
    // blending at the borders. For column 2 that is x from 360 to 439 and y from 140 to 219, 6400
    // pixels.
    for (int column = 0; column < 4; ++column)
        for (int channel = 0; channel < 3; ++channel) {
            double sum = 0;
            int n = 0;
            for (int y = 140; y < 220; ++y)
                for (int x = column * kColumn + 40; x < column * kColumn + 120; ++x, ++n)
                    sum += static_cast<unsigned char>(bytes[(size_t(y) * kWidth + x) * 3 + channel]);
            out.rgb[column][channel] = sum / n;
        }
    out.read = true;
    return out;
}

std::string ColumnLevels::text() const {
    std::string out;
    for (int column = 0; column < 4; ++column)
        for (int channel = 0; channel < 3; ++channel)
            out += std::to_string(std::lround(rgb[column][channel])) + (channel < 2 ? "," : column < 3 ? " " : "");
    return out;
}

PatchColours patchColours(const std::string& file, double at_s, const std::string& crop) {
    const ColumnLevels levels = columnLevels(file, at_s, crop);
    PatchColours out;
    if (!levels.read) return out;
    for (int column = 0; column < 3; ++column) {
        const double* rgb = levels.rgb[column];
        const double lo = std::min({rgb[0], rgb[1], rgb[2]}), hi = std::max({rgb[0], rgb[1], rgb[2]});
        // A column of 183,12,9 gives (183 - 9) / 183 = 0.95. The floor of 1 under the divisor
        // makes a black column 0 instead of a division by zero.
        out.saturation[column] = (hi - lo) / std::max(hi, 1.0);
    }
    out.white = (levels.rgb[3][0] + levels.rgb[3][1] + levels.rgb[3][2]) / 3;
    out.read = true;
    return out;
}

// A missing picture is reported as text too, so an empty answer means that both were read and
// agree. A difference of exactly `levels` still passes.
std::string columnsApart(const ColumnLevels& shown, const ColumnLevels& reference, double levels) {
    if (!shown.read) return "no picture read";
    if (!reference.read) return "no reference picture read";
    static const char* const kColumns[] = {"red", "green", "blue", "white"};
    std::string apart;
    for (int column = 0; column < 4; ++column)
        for (int channel = 0; channel < 3; ++channel)
            if (std::abs(shown.rgb[column][channel] - reference.rgb[column][channel]) > levels) {
                char figures[96];
                std::snprintf(figures, sizeof figures, "%.0f,%.0f,%.0f (want %.0f,%.0f,%.0f); ", shown.rgb[column][0],
                              shown.rgb[column][1], shown.rgb[column][2], reference.rgb[column][0], reference.rgb[column][1],
                              reference.rgb[column][2]);
                apart += std::string(kColumns[column]) + " column " + figures;
                // The text already holds all three channels, so the column is left at its first
                // differing one and named once.
                break;
            }
    return apart;
}

std::string hdrClipToSdrFilter(const std::string& name) {
    // The tone mapping needs linear light in float, hence the order: to linear first, then the
    // float format, then mobius, and the BT.709 curve last.
    return "zscale=tin=" + hdrClipTransfer(name) +
           ":pin=bt2020:min=bt2020nc:rin=limited:t=linear:npl=203:p=bt709,format=gbrpf32le,tonemap=tonemap=mobius,"
           "zscale=t=bt709:m=bt709:r=limited,format=yuv420p";
}

ColumnLevels hdrClipShownAsSdr(const std::string& name) {
    return columnLevels(hdrClipFile(name), 0.5, hdrClipToSdrFilter(name));
}

bool shownAsSdrRight(const PatchColours& colours) {
    if (!colours.read) return false;
    for (double s : colours.saturation)
        if (s < 0.85) return false;
    return colours.white >= 175;
}

namespace {

// ffprobe's side data types of the stream and of its first picture, one a line.
std::string sideDataTypes(const std::string& file) {
    std::string printed;
    // The interval stops ffprobe after one packet. Its exit status is not looked at: where it
    // prints nothing, the caller finds neither type in the text and names both as missing.
    runCommand(commandLine("ffprobe", {"-v", "error", "-select_streams", "v:0", "-read_intervals", "%+#1", "-show_entries",
                                       "stream_side_data=side_data_type:frame_side_data=side_data_type", "-of",
                                       "default=nw=1:nk=1", file}) + " 2>/dev/null",
               &printed);
    return printed;
}

// Without a line break find gives npos, and the whole text comes back.
std::string firstLine(const std::string& text) { return text.substr(0, text.find('\n')); }

// The output's HDR10 values against the source's (its first picture's): a light level written
// 0,0 or a display's point lost is a player mapping the light otherwise.
std::string hdr10Faults(const std::string& output, const std::string& source) {
    std::string faults;
    const Hdr10Data stated = hdr10OfFirstPicture(source);
    // Without this stop, an output that lost its values would equal a source that could not be
    // read, and pass.
    if (stated.none()) return "the source's HDR10 data not read; ";
    if (const Hdr10Data first = hdr10OfFirstPicture(output); first != stated)
        faults += "first picture's HDR10 " + first.text() + " (source " + stated.text() + "); ";
    // The stream's own record is optional: none at all is accepted, but one that is there must
    // match the source.
    if (const Hdr10Data stream = hdr10OfStream(output); !stream.none() && stream != stated)
        faults += "stream's HDR10 " + stream.text() + " (source " + stated.text() + "); ";
    // The first packet starts the pictures: a stream header copied from the source would give
    // every decoded picture the source's data whatever the pictures coded again carry.
    const std::vector<Hdr10Data> packets = hdr10InPackets(output, 1);
    if (packets.empty() || packets[0] != stated)
        faults += "first packet's HDR10 " + (packets.empty() ? std::string("unread") : packets[0].text()) + " (source " +
                  stated.text() + "); ";
    return faults;
}

}  // namespace

// Each check adds its own piece to the text and none ends the function early, so one call names
// all that was lost. The expected values are read from the cached source clip with the same tools,
// not written here.
std::string hdrKeptFaults(const std::string& output, const std::string& name, const std::string& to_sdr, double at_s) {
    std::string faults;
    const std::string source = hdrClipFile(name);
    for (const char* field : {"pix_fmt", "color_primaries", "color_transfer", "color_space", "color_range"}) {
        const std::string kept = firstLine(streamField(output, "v", field)), stated = firstLine(streamField(source, "v", field));
        if (kept != stated) faults += std::string(field) + " " + kept + " (source " + stated + "); ";
    }
    if (hdrClipTransfer(name) == "smpte2084") {
        const std::string types = sideDataTypes(output);
        for (const char* type : {"Mastering display metadata", "Content light level metadata"})
            if (types.find(type) == std::string::npos) faults += std::string("no ") + type + "; ";
        faults += hdr10Faults(output, source);
    }
    const std::string format = firstLine(ffprobe(output).format);
    // ffprobe names this container by a list of names that share one demuxer, so the name is
    // searched for and not compared whole.
    if (format.find("mp4") != std::string::npos || format.find("mov") != std::string::npos) {
        const std::string tag = firstLine(streamField(output, "v", "codec_tag_string"));
        if (tag != "hvc1") faults += "sample entry " + tag + "; ";
    }
    // Shown right, and as the source itself is shown: pictures made SDR and stated HDR (an HDR
    // player maps their white far above the source's) read right on the first count alone.
    const PatchColours shown = patchColours(output, at_s, to_sdr), source_shown = patchColours(source, at_s, to_sdr);
    // Against a source white of 213, an output white of 206 passes (7 apart) and one of 204 does
    // not (9 apart).
    bool as_source = std::abs(shown.white - source_shown.white) <= 8;
    for (int column = 0; column < 3; ++column)
        as_source = as_source && std::abs(shown.saturation[column] - source_shown.saturation[column]) <= 0.05;
    if (!shownAsSdrRight(shown) || !as_source)
        faults += "shown as SDR " + shown.text() + " (source " + source_shown.text() + "); ";
    return faults;
}

namespace {

// Gives the raw bytes of one picture in the layout `pix_fmt` names, or nothing when ffmpeg fails.
// A run can succeed and still write no picture, so callers compare the size with what they expect.
std::string pictureBytes(const std::string& file, double at_s, const std::string& filters, const std::string& pix_fmt) {
    char at[32];
    std::snprintf(at, sizeof at, "%.3f", at_s);
    std::string bytes;
    if (runCommand(commandLine("ffmpeg", {"-v", "error", "-nostdin", "-ss", at, "-i", file, "-frames:v", "1", "-vf", filters,
                                          "-pix_fmt", pix_fmt, "-f", "rawvideo", "-"}) + " 2>/dev/null",
                   &bytes) != 0)
        return {};
    return bytes;
}

// atoi turns a field that holds no number into 0, which the callers take as a file that cannot be
// read.
int pictureWidth(const std::string& file) { return std::atoi(streamField(file, "v", "width").c_str()); }
int pictureHeight(const std::string& file) { return std::atoi(streamField(file, "v", "height").c_str()); }

// SMPTE ST 2084's EOTF: signal (0-1) to cd/m2.
double pqNits(double signal) {
    const double m1 = 2610.0 / 16384, m2 = 2523.0 / 4096 * 128, c1 = 3424.0 / 4096, c2 = 2413.0 / 4096 * 32,
                 c3 = 2392.0 / 4096 * 32;
    // The clamp keeps a negative signal out of pow, which would give NaN, and holds values above 1
    // at the curve's top. Signal 1 gives p = 1, where 1 - c1 and c2 - c3 are both 0.1640625, so
    // the result is 10000; signal 0 gives p = 0, and the max makes that 0.
    const double p = std::pow(std::clamp(signal, 0.0, 1.0), 1 / m2);
    return 10000 * std::pow(std::max(p - c1, 0.0) / (c2 - c3 * p), 1 / m1);
}

}  // namespace

double HdrLight::brightest() const { return light.empty() ? 0 : *std::max_element(light.begin(), light.end()); }

double HdrLight::drawnLight(int x, int y, int w, int h, double above) const {
    std::vector<double> drawn;
    // The box is cut to the grid on all four sides: x = -4 with w = 10 reads columns 0 to 5.
    for (int row = std::max(0, y); row < std::min(height, y + h); ++row)
        for (int column = std::max(0, x); column < std::min(width, x + w); ++column)
            if (const double value = light[size_t(row) * width + column]; value > above) drawn.push_back(value);
    if (drawn.empty()) return 0;
    // nth_element puts only the middle value in its place, which is all a median needs. For an
    // even count it is the upper of the two middle ones: of 1, 2, 3, 4 it gives 3.
    std::nth_element(drawn.begin(), drawn.begin() + drawn.size() / 2, drawn.end());
    return drawn[drawn.size() / 2];
}

HdrLight hdrLight(const std::string& file, double at_s, const std::string& transfer) {
    HdrLight out;
    const int w = pictureWidth(file) / 2, h = pictureHeight(file) / 2;
    if (w <= 0 || h <= 0) return out;
    // The luma brought to the chroma's grid (4:4:4 at half size keeps 4:2:0's chroma as it is),
    // then full-range R'G'B' as floats: values past white's code stay above 1.
    const std::string bytes = pictureBytes(file, at_s,
                                           "scale=w=iw/2:h=ih/2:flags=area,format=yuv444p10le,"
                                           "scale=in_color_matrix=bt2020:in_range=tv:out_range=pc,format=gbrpf32le",
                                           "gbrpf32le");
    const size_t plane = size_t(w) * h;
    // A 640x360 file gives planes of 320 * 180 = 57600 floats, 691200 bytes for the three. The
    // sizes are filled in only after this check, so a failed reading stays wholly empty.
    if (bytes.size() < plane * 3 * sizeof(float)) return out;
    const float* values = reinterpret_cast<const float*>(bytes.data());
    out.width = w;
    out.height = h;
    out.light.resize(plane);
    for (size_t i = 0; i < plane; ++i) {
        // The planes follow one another, one colour each. Their order does not matter here, as
        // only the largest of the three values is kept.
        const double signal = std::max({values[i], values[plane + i], values[2 * plane + i]});
        out.light[i] = transfer == "smpte2084" ? pqNits(signal) : signal;
    }
    return out;
}

std::string SdrMean::text() const {
    char out[48];
    std::snprintf(out, sizeof out, "%.0f,%.0f,%.0f", rgb[0], rgb[1], rgb[2]);
    return out;
}

SdrMean sdrShownMean(const std::string& file, double at_s, int x, int y, int w, int h) {
    SdrMean out;
    const int width = pictureWidth(file), height = pictureHeight(file);
    if (width <= 0 || height <= 0) return out;
    const std::string transfer = firstLine(streamField(file, "v", "color_transfer"));
    // The file's own stated transfer picks the path. The HDR chain names no input transfer, so
    // zscale relies on what the decoded pictures state.
    const bool hdr = transfer == "smpte2084" || transfer == "arib-std-b67";
    const std::string filters = hdr ? "zscale=t=linear:npl=203,format=gbrpf32le,zscale=p=bt709,tonemap=mobius,"
                                      "zscale=t=bt709:m=bt709:r=pc,format=rgb24"
                                    : "scale=in_color_matrix=bt709:in_range=tv:out_range=pc:"
                                      "flags=bicubic+accurate_rnd+full_chroma_int,format=rgb24";
    const std::string bytes = pictureBytes(file, at_s, filters, "rgb24");
    if (bytes.size() < size_t(width) * height * 3) return out;
    double sum[3] = {0, 0, 0};
    int n = 0;
    // Only the right and lower edges are cut, so x and y must not be negative. In a picture 640
    // wide, x = 630 with w = 20 averages 10 columns; a box wholly outside leaves n at 0 and the
    // result unread.
    for (int row = y; row < y + h && row < height; ++row)
        for (int column = x; column < x + w && column < width; ++column, ++n)
            for (int c = 0; c < 3; ++c) sum[c] += static_cast<unsigned char>(bytes[(size_t(row) * width + column) * 3 + c]);
    if (n == 0) return out;
    for (int c = 0; c < 3; ++c) out.rgb[c] = sum[c] / n;
    out.read = true;
    return out;
}

}  // namespace kestrel::test
