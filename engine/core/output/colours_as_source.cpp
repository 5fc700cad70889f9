/*
 * Carries a source's colours over to the encoder settings and the output stream. describeColours
 * fills the four colour fields of the encode parameters; the HDR10 data goes two further ways, as
 * option text for x264 or x265 and as side data on the stream. masteringDisplay and contentLight
 * build the text both option functions share, and return an empty string where there is nothing to
 * write, which drops that option.
 */
#include "engine/core/output/colours_as_source.h"

#include "engine/core/output/colour_description.h"

extern "C" {
#include <libavformat/avformat.h>
#include <libavutil/mathematics.h>
}
#include <cstring>

namespace kestrel::engine {

namespace {

// The chromaticities in 0.00002 and the luminances in 0.0001 cd/m2, as HEVC's and H.264's SEI
// message states them.
int64_t scaled(AVRational value, int64_t unit) {
    // A primary at x = 0.708 with unit 50000 gives 35400, a peak of 1000 cd/m2 with unit 10000
    // gives 10000000. A zero denominator gives 0 instead of a division.
    return value.den > 0 ? av_rescale_rnd(value.num, unit, value.den, AV_ROUND_NEAR_INF) : 0;
}

std::string point(const char* name, const AVRational xy[2]) {
    return std::string(name) + "(" + std::to_string(scaled(xy[0], 50000)) + "," + std::to_string(scaled(xy[1], 50000)) + ")";
}

// G(x,y)B(x,y)R(x,y)WP(x,y)L(max,min), the form both encoders read; empty without primaries and
// luminances.
std::string masteringDisplay(const SourceColours& colours) {
    if (!colours.mastering_display) return {};
    const AVMasteringDisplayMetadata& m = *colours.mastering_display;
    // The string needs both halves, so metadata with only one of them yields none.
    if (!m.has_primaries || !m.has_luminance) return {};
    // FFmpeg's order of the primaries is red, green, blue.
    return point("G", m.display_primaries[1]) + point("B", m.display_primaries[2]) + point("R", m.display_primaries[0]) +
           point("WP", m.white_point) + "L(" + std::to_string(scaled(m.max_luminance, 10000)) + "," +
           std::to_string(scaled(m.min_luminance, 10000)) + ")";
}

std::string contentLight(const SourceColours& colours) {
    if (!colours.content_light) return {};
    return std::to_string(colours.content_light->MaxCLL) + "," + std::to_string(colours.content_light->MaxFALL);
}

template <typename T>
int addSideData(AVStream* stream, AVPacketSideDataType type, const T& value) {
    // The stream owns this buffer and frees it, so the caller's value can go once copied.
    uint8_t* data = av_stream_new_side_data(stream, type, sizeof(T));
    if (!data) return AVERROR(ENOMEM);
    std::memcpy(data, &value, sizeof(T));
    return 0;
}

}  // namespace

std::string x265Hdr10Options(const SourceColours& colours) {
    std::string options;
    if (const std::string display = masteringDisplay(colours); !display.empty()) options += "master-display=" + display;
    if (const std::string light = contentLight(colours); !light.empty()) {
        if (!options.empty()) options += ':';
        options += "max-cll=";
        options += light;
    }
    // Added only after one of the two above, so colours without HDR10 data give an empty string.
    if (!options.empty()) options += ":hdr10=1";
    return options;
}

std::string x264Hdr10Options(const SourceColours& colours) {
    std::string options;
    if (const std::string display = masteringDisplay(colours); !display.empty()) options += "mastering-display=" + display;
    if (const std::string light = contentLight(colours); !light.empty()) {
        if (!options.empty()) options += ':';
        options += "cll=";
        options += light;
    }
    return options;
}

// Reads params.pixel_format, which must be set before the call: an RGB or negative format leaves
// all four fields unspecified.
void describeColours(VideoEncodeParams& params, const SourceColours& colours) {
    const ColourDescription described = outputColours(VideoSourceParams::fromColours(colours), params.pixel_format);
    params.color_range = described.range;
    params.colorspace = described.space;
    params.color_primaries = described.primaries;
    params.color_trc = described.transfer;
}

int addHdr10StreamData(AVStream* stream, const SourceColours& colours) {
    if (colours.mastering_display)
        if (const int rc = addSideData(stream, AV_PKT_DATA_MASTERING_DISPLAY_METADATA, *colours.mastering_display); rc < 0)
            return rc;
    // A failure here leaves a mastering display added above on the stream.
    if (colours.content_light)
        if (const int rc = addSideData(stream, AV_PKT_DATA_CONTENT_LIGHT_LEVEL, *colours.content_light); rc < 0) return rc;
    return 0;
}

}  // namespace kestrel::engine
