/*
 * Builds one-second clips of four colour columns with ffmpeg, then measures where the picture lies
 * and what colours it shows in files made from them. sourceFile turns a Source into a command run
 * through the fixture cache. For an output, fittedBox derives the expected box from the probed
 * frame and the source's shape; fittedPart makes it a crop and fittedBoxApart compares it with the
 * box found. shownLevels reads the columns inside such a crop.
 */
#include "tests/session/picture_sizes_helpers.h"

#include "tests/support/ffprobe.h"
#include "tests/support/hdr_media.h"
#include "tests/support/media_fixtures.h"
#include "tests/support/oracle/command_line.h"
#include "tests/support/recipe_cache.h"
#include "tests/support/shown_colours.h"

#include <stdexcept>

namespace picture_sizes {

namespace kt = kestrel::test;

namespace {

// PQ and HLG as an HDR player maps them to SDR (hdr_media.h), at full chroma: the oracle's zscale
// refuses a 4:2:0 picture of odd size as ours did.
std::string hdrToSdr(Coding coding) {
    std::string to_sdr = kt::hdrClipToSdrFilter(coding == Coding::BrowserPq ? "hdr_pq" : "hdr_hlg");
    const std::string last = "format=yuv420p";
    // Only the last format step is swapped, so an earlier one stays as it was. A filter text
    // without that step makes replace throw std::out_of_range.
    to_sdr.replace(to_sdr.rfind(last), last.size(), "format=yuv444p");
    return "format=yuv444p10le," + to_sdr;
}

}  // namespace

const char* extensionOf(Coding coding) {
    switch (coding) {
    case Coding::CameraMpeg2: return "mpg";
    case Coding::DvdTitle: return "vob";
    case Coding::ScreenVp9:
    case Coding::BrowserPq: return "webm";
    case Coding::PhoneH264:
    case Coding::PhoneHlg: return "mp4";
    }
    return "mp4";
}

std::string sourceFile(const Source& s) {
    // Rounded up so that four columns always cover the width: 333 gives 84, 336 in all, and the
    // crop below trims the white column to 81.
    const int column = (s.width + 3) / 4;
    std::string columns;
    // Each colour string doubles as the label of its filter output, which hstack then takes in the
    // same order.
    for (const char* colour : {"0xBF0000", "0x00BF00", "0x0000BF", "white"})
        columns += std::string("color=c=") + colour + ":s=" + std::to_string(column) + "x" + std::to_string(s.height) +
                   ":r=" + s.rate + ":d=1,format=rgb24[" + colour + "];";
    const std::string transfer = s.coding == Coding::BrowserPq ? "smpte2084" : "arib-std-b67";
    std::string coded;
    // The transfer is applied in float at full chroma; 4:2:0 comes in a separate last step, since
    // zscale refuses it at odd sizes.
    if (s.hdr())
        coded = "format=gbrpf32le,zscale=tin=bt709:pin=bt709:t=" + transfer +
                ":p=bt2020:m=bt2020nc:r=tv:npl=203,format=yuv444p10le,format=yuv420p10le";
    else
        coded = std::string("scale=out_color_matrix=") + (s.height > 576 ? "bt709" : "bt601") +
                ":out_range=tv:flags=accurate_rnd,format=yuv420p";
    std::string recipe = "ffmpeg -hide_banner -v error -nostdin -y -f lavfi -i \"" + columns +
                         "[0xBF0000][0x00BF00][0x0000BF][white]hstack=4,crop=" + std::to_string(s.width) + ":" +
                         std::to_string(s.height) + ":0:0,setsar=" + std::to_string(s.sar_num) + "/" +
                         std::to_string(s.sar_den) + "," + coded +
                         "\" -f lavfi -i sine=frequency=440:sample_rate=48000:duration=1 ";
    char aspect[32];
    // The shape of the whole picture, not of a pixel: 720x480 at 32:27 gives 23040:12960, which is
    // 16:9.
    std::snprintf(aspect, sizeof aspect, "%d:%d", s.width * s.sar_num, s.height * s.sar_den);
    switch (s.coding) {
    case Coding::DvdTitle:
        recipe += std::string("-c:v mpeg2video -q:v 2 -aspect ") + aspect + " -c:a ac3 -b:a 192k -f vob";
        break;
    case Coding::CameraMpeg2: recipe += "-c:v mpeg2video -q:v 2 -c:a mp2 -b:a 192k -f vob"; break;
    case Coding::ScreenVp9:
        recipe += "-c:v libvpx-vp9 -deadline realtime -cpu-used 8 -crf 4 -b:v 0 -c:a libopus -f webm";
        break;
    case Coding::PhoneH264: recipe += "-c:v libx264 -preset ultrafast -qp 10 -c:a aac -b:a 128k -f mp4"; break;
    case Coding::PhoneHlg:
        recipe += "-c:v libx265 -preset ultrafast -x265-params 'log-level=error:colorprim=bt2020:transfer=" + transfer +
                  ":colormatrix=bt2020nc:qp=8' -tag:v hvc1 -c:a aac -f mp4";
        break;
    // The transfer must be stated in the file, as shownLevels chooses the HDR reading by it.
    case Coding::BrowserPq:
        recipe += "-c:v libvpx-vp9 -deadline realtime -cpu-used 8 -crf 4 -b:v 0 -color_primaries bt2020 -color_trc " +
                  transfer + " -colorspace bt2020nc -c:a libopus -f webm";
        break;
    }
    // The recipe goes to the cache without an output path; the callback appends the one it is
    // given. A failed command throws with what it printed.
    return kt::cachedFixture(recipe, extensionOf(s.coding), [&](const std::string& into) {
        std::string printed;
        if (kt::runCommand(recipe + " " + kt::shellQuoted(into), &printed) != 0)
            throw std::runtime_error("cannot make " + std::string(s.name) + ": " + printed);
    });
}

namespace {

// The frame's stored size and the source's picture fitted into it as shown, in stored pixels;
// false where the file has no picture.
bool fittedBox(const std::string& file, const Source& s, int& frame_w, int& frame_h, double& w, double& h) {
    const kt::ProbedMedia probed = kt::ffprobe(file);
    const kt::ProbedStream* video = probed.firstOf("video");
    if (!video || video->width <= 0) return false;
    double sar = 1.0;
    int num = 0, den = 0;
    // A missing, unreadable or zero ratio leaves the pixels square.
    if (std::sscanf(video->sar.c_str(), "%d:%d", &num, &den) == 2 && num > 0 && den > 0) sar = double(num) / den;
    const double frame_aspect = video->width * sar / video->height;
    frame_w = video->width;
    frame_h = video->height;
    w = video->width;
    h = video->height;
    // A source wider than the frame keeps the full width and gets bars above and below: 16:9 in a
    // square-pixel 640x480 frame is 640x360. Otherwise the height is kept: 333x201 in 640x360 is
    // about 596.4 wide.
    if (s.shownAspect() > frame_aspect) h = video->width * sar / s.shownAspect();
    else w = video->height * s.shownAspect() / sar;
    return true;
}

}  // namespace

std::string fittedBoxApart(const std::string& file, double at_s, const Source& s) {
    int frame_w = 0, frame_h = 0;
    double w = 0, h = 0;
    if (!fittedBox(file, s, frame_w, frame_h, w, h)) return "no picture";
    // Within 3 pixels: a 4:2:0 pad places the part by whole chroma samples, and its last column
    // may blend with the bar.
    return kt::boxApart(kt::pictureBox(file, at_s), frame_w, frame_h, w, h, 3);
}

std::string fittedPart(const std::string& file, const Source& s) {
    int frame_w = 0, frame_h = 0;
    double w = 0, h = 0;
    if (!fittedBox(file, s, frame_w, frame_h, w, h)) return {};
    // About 4 pixels come off each side, away from the blended edges: 596.4x360 becomes 588x352,
    // cropped at 26,4 in a 640x360 frame. The floor of 8 keeps the crop size positive for tiny
    // boxes.
    const int cw = std::max(8, int(w) - 8), ch = std::max(8, int(h) - 8);
    return "crop=" + std::to_string(cw) + ":" + std::to_string(ch) + ":(iw-" + std::to_string(cw) + ")/2:(ih-" +
           std::to_string(ch) + ")/2";
}

Levels shownLevels(const std::string& file, double at_s, const std::string& part) {
    // The file's own transfer decides, not the source's, so an HDR source exported as SDR is read
    // as SDR.
    const std::string transfer = kt::streamField(file, "v", "color_transfer");
    if (transfer == "smpte2084" || transfer == "arib-std-b67") {
        const std::string to_sdr = hdrToSdr(transfer == "smpte2084" ? Coding::BrowserPq : Coding::PhoneHlg);
        // The crop runs before the mapping, so bars and marks outside the part are gone by then.
        // An empty part adds no comma, which would leave an empty filter in the chain.
        const kt::ColumnLevels mapped =
            kt::columnLevels(file, at_s,
                             (part.empty() ? std::string() : part + ",") + to_sdr +
                                 ",scale=in_color_matrix=bt709:in_range=tv:out_range=pc:flags=accurate_rnd+full_chroma_int,"
                                 "format=rgb24");
        Levels levels;
        // Twelve values: four columns of three channels, copied as one flat run.
        std::copy(&mapped.rgb[0][0], &mapped.rgb[0][0] + 12, &levels.rgb[0][0]);
        levels.read = mapped.read;
        return levels;
    }
    const kt::ShownColumns shown = kt::shownColumns(file, at_s, part);
    Levels levels;
    std::copy(&shown.rgb[0][0], &shown.rgb[0][0] + 12, &levels.rgb[0][0]);
    levels.read = shown.read;
    return levels;
}

std::string Levels::text() const {
    std::string out;
    // Channels are joined by commas and columns by spaces, rounded to whole levels, as in "191,0,0
    // 0,191,0 0,0,191 255,255,255".
    for (int column = 0; column < 4; ++column)
        for (int i = 0; i < 3; ++i)
            out += std::to_string(int(std::lround(rgb[column][i]))) + (i < 2 ? "," : column < 3 ? " " : "");
    return out;
}

}  // namespace picture_sizes
