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
#include <stdexcept>

namespace kestrel::test {
namespace {

constexpr int kWidth = 640, kHeight = 360, kColumn = 160;

// The columns drawn in SDR, then carried into the HDR transfer with SDR white at 203 cd/m2.
std::string recipe(const std::string& name) {
    const std::string transfer = hdrClipTransfer(name);
    std::string params = "log-level=error:colorprim=bt2020:transfer=" + transfer + ":colormatrix=bt2020nc";
    if (transfer == "smpte2084")
        params += ":hdr10=1:master-display=G(13250,34500)B(7500,3000)R(34000,16000)WP(15635,16450)L(10000000,1)"
                  ":max-cll=1000,400";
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
    if (runCommand(commandLine("ffmpeg", args) + " 2>/dev/null", &bytes) != 0 ||
        bytes.size() < size_t(kWidth) * kHeight * 3)
        return out;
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
        out.saturation[column] = (hi - lo) / std::max(hi, 1.0);
    }
    out.white = (levels.rgb[3][0] + levels.rgb[3][1] + levels.rgb[3][2]) / 3;
    out.read = true;
    return out;
}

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
                break;
            }
    return apart;
}

std::string hdrClipToSdrFilter(const std::string& name) {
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
    runCommand(commandLine("ffprobe", {"-v", "error", "-select_streams", "v:0", "-read_intervals", "%+#1", "-show_entries",
                                       "stream_side_data=side_data_type:frame_side_data=side_data_type", "-of",
                                       "default=nw=1:nk=1", file}) + " 2>/dev/null",
               &printed);
    return printed;
}

std::string firstLine(const std::string& text) { return text.substr(0, text.find('\n')); }

// The output's HDR10 values against the source's (its first picture's): a light level written
// 0,0 or a display's point lost is a player mapping the light otherwise.
std::string hdr10Faults(const std::string& output, const std::string& source) {
    std::string faults;
    const Hdr10Data stated = hdr10OfFirstPicture(source);
    if (stated.none()) return "the source's HDR10 data not read; ";
    if (const Hdr10Data first = hdr10OfFirstPicture(output); first != stated)
        faults += "first picture's HDR10 " + first.text() + " (source " + stated.text() + "); ";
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
    if (format.find("mp4") != std::string::npos || format.find("mov") != std::string::npos) {
        const std::string tag = firstLine(streamField(output, "v", "codec_tag_string"));
        if (tag != "hvc1") faults += "sample entry " + tag + "; ";
    }
    // Shown right, and as the source itself is shown: pictures made SDR and stated HDR (an HDR
    // player maps their white far above the source's) read right on the first count alone.
    const PatchColours shown = patchColours(output, at_s, to_sdr), source_shown = patchColours(source, at_s, to_sdr);
    bool as_source = std::abs(shown.white - source_shown.white) <= 8;
    for (int column = 0; column < 3; ++column)
        as_source = as_source && std::abs(shown.saturation[column] - source_shown.saturation[column]) <= 0.05;
    if (!shownAsSdrRight(shown) || !as_source)
        faults += "shown as SDR " + shown.text() + " (source " + source_shown.text() + "); ";
    return faults;
}

}  // namespace kestrel::test
