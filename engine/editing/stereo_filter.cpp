#include "engine/editing/stereo_filter.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fstream>

namespace kestrel::editing {

namespace {

bool packingFromName(const std::string& name, StereoPacking* out) {
    static const struct {
        const char* name;
        StereoPacking packing;
    } kNames[] = {{"RedBlue", StereoPacking::RedCyan},           {"LeftRight", StereoPacking::SideBySide},
                  {"HalfLeftRight", StereoPacking::HalfSideBySide}, {"TopBottom", StereoPacking::TopBottom},
                  {"HalfTopBottom", StereoPacking::HalfTopBottom}, {"FrameSequence", StereoPacking::FrameSequence}};
    for (const auto& entry : kNames)
        if (name == entry.name) {
            *out = entry.packing;
            return true;
        }
    return false;
}

int shiftPixels(const StereoConfig& config, int width, bool shift_views) {
    return shift_views ? static_cast<int>(std::lround(config.shift * width)) : 0;
}

// Pixel x of the second view: the first moved right by `shift`, the left edge repeated.
inline const uint8_t* secondViewPixel(const uint8_t* row, int x, int shift) {
    return row + std::max(0, x - shift) * 4;
}

static_assert(std::endian::native == std::endian::little, "pixels are read as little-endian words");

// Copies a whole view, or every second column or row of it (the half packings average pairs).
// The steps are template arguments: the averaging then divides by a constant, and a whole view's
// rows are copied as blocks; a 1080p picture is two million pixels a frame.
template <int XStep, int YStep>
void drawView(const Canvas& in, int shift, int x0, int y0, Canvas* out) {
    constexpr unsigned kCount = XStep * YStep;
    const int w = in.width / XStep, h = in.height / YStep;
    for (int y = 0; y < h; ++y) {
        uint8_t* dst = out->bgra.data() + (static_cast<size_t>(y0 + y) * out->width + x0) * 4;
        const uint8_t* rows[YStep];
        for (int k = 0; k < YStep; ++k)
            rows[k] = in.bgra.data() + static_cast<size_t>(std::min(in.height - 1, y * YStep + k)) * in.width * 4;
        if constexpr (kCount == 1) {
            // The second view's first `shift` columns repeat the picture's left edge.
            const int lead = std::min(shift, w);
            for (int x = 0; x < lead; ++x) std::memcpy(dst + x * 4, rows[0], 4);
            std::memcpy(dst + lead * 4, rows[0], static_cast<size_t>(w - lead) * 4);
            for (int x = 0; x < w; ++x) dst[x * 4 + 3] = 255;
        } else {
            // A pixel read and written as one 32-bit word (blue in its low byte): one access
            // instead of four.
            for (int x = 0; x < w; ++x) {
                const int sx = x * XStep;
                unsigned blue = 0, green = 0, red = 0;
                for (int ry = 0; ry < YStep; ++ry)
                    for (int rx = 0; rx < XStep; ++rx) {
                        uint32_t p;
                        std::memcpy(&p, secondViewPixel(rows[ry], std::min(in.width - 1, sx + rx), shift), 4);
                        blue += p & 0xff, green += (p >> 8) & 0xff, red += (p >> 16) & 0xff;
                    }
                const uint32_t mean = ((blue + kCount / 2) / kCount) | ((green + kCount / 2) / kCount) << 8 |
                                      ((red + kCount / 2) / kCount) << 16 | 0xff000000u;
                std::memcpy(dst + x * 4, &mean, 4);
            }
        }
    }
}

// The value after the first "key": in text (a string with its quotes, or a number), as written;
// false when the key is never followed by a colon. A key's name given as another key's value
// ("second_view": "shift") is passed over.
bool valueOf(const std::string& text, const std::string& key, std::string* value) {
    const std::string quoted = '"' + key + '"';
    const auto blank = [&](size_t at) { return at < text.size() && std::strchr(" \t\r\n", text[at]) != nullptr; };
    for (size_t at = text.find(quoted); at != std::string::npos; at = text.find(quoted, at + 1)) {
        size_t next = at + quoted.size();
        while (blank(next)) ++next;
        if (next >= text.size() || text[next] != ':') continue;
        ++next;
        while (blank(next)) ++next;
        size_t end = next;
        if (end < text.size() && text[end] == '"') {
            end = text.find('"', end + 1);
            if (end == std::string::npos) return false;
            ++end;
        } else {
            while (end < text.size() && std::strchr("-+.0123456789eE", text[end]) != nullptr) ++end;
        }
        *value = text.substr(next, end - next);
        return true;
    }
    return false;
}

// Cuts text to the JSON number it starts with, -?digits(.digits)?([eE][-+]?digits)?; false when it
// starts with none.
bool trimToJsonNumber(std::string* number) {
    std::string& text = *number;
    size_t at = 0;
    const auto digits = [&] {
        const size_t from = at;
        while (at < text.size() && text[at] >= '0' && text[at] <= '9') ++at;
        return at > from;
    };
    if (at < text.size() && text[at] == '-') ++at;
    if (!digits()) return false;
    size_t whole = at;
    if (at < text.size() && text[at] == '.') {
        ++at;
        if (digits()) whole = at;
        at = whole;
    }
    if (at < text.size() && (text[at] == 'e' || text[at] == 'E')) {
        ++at;
        if (at < text.size() && (text[at] == '-' || text[at] == '+')) ++at;
        if (digits()) whole = at;
    }
    text.resize(whole);
    return true;
}

}  // namespace

std::shared_ptr<const StereoConfig> readStereoConfig(const std::string& path) {
    // The file is a flat JSON object of our own; its two values are read by their keys.
    std::ifstream file(path, std::ios::binary);
    if (!file) return nullptr;
    std::string text(64 * 1024, '\0');
    file.read(text.data(), std::streamsize(text.size()));
    text.resize(size_t(file.gcount()));
    if (text.find('{') == std::string::npos || text.find('}') == std::string::npos) return nullptr;
    auto config = std::make_shared<StereoConfig>();
    std::string packing;
    if (!valueOf(text, "packing", &packing) || packing.size() < 2 || packing.front() != '"' || packing.back() != '"' ||
        !packingFromName(packing.substr(1, packing.size() - 2), &config->packing))
        return nullptr;
    double shift = config->shift;
    std::string number;
    if (valueOf(text, "shift", &number) && trimToJsonNumber(&number)) shift = std::strtod(number.c_str(), nullptr);
    if (!std::isfinite(shift) || shift < 0 || shift > 0.2) return nullptr;
    config->shift = shift;
    return config;
}

void stereoOutputSize(const StereoConfig& config, int width, int height, int* out_width, int* out_height) {
    *out_width = width;
    *out_height = height;
    if (config.packing == StereoPacking::SideBySide) *out_width = width * 2;
    if (config.packing == StereoPacking::TopBottom) *out_height = height * 2;
}

int stereoFramesPerPicture(const StereoConfig& config) {
    return config.packing == StereoPacking::FrameSequence ? 2 : 1;
}

void packStereo(const StereoConfig& config, const Canvas& in, int view, bool shift_views, Canvas* out) {
    const int w = in.width, h = in.height;
    stereoOutputSize(config, w, h, &out->width, &out->height);
    out->bgra.assign(static_cast<size_t>(out->width) * out->height * 4, 0);
    if (w <= 0 || h <= 0) return;
    const int shift = shiftPixels(config, w, shift_views);
    switch (config.packing) {
    case StereoPacking::RedCyan:
        // Red from the first view, green and blue from the second.
        for (int y = 0; y < h; ++y) {
            const uint8_t* row = in.bgra.data() + static_cast<size_t>(y) * w * 4;
            uint8_t* dst = out->bgra.data() + static_cast<size_t>(y) * w * 4;
            for (int x = 0; x < w; ++x) {
                const uint8_t* second = secondViewPixel(row, x, shift);
                dst[x * 4 + 0] = second[0];
                dst[x * 4 + 1] = second[1];
                dst[x * 4 + 2] = row[x * 4 + 2];
                dst[x * 4 + 3] = 255;
            }
        }
        break;
    case StereoPacking::SideBySide:
        drawView<1, 1>(in, 0, 0, 0, out);
        drawView<1, 1>(in, shift, w, 0, out);
        break;
    case StereoPacking::HalfSideBySide:
        drawView<2, 1>(in, 0, 0, 0, out);
        drawView<2, 1>(in, shift, w / 2, 0, out);
        break;
    case StereoPacking::TopBottom:
        drawView<1, 1>(in, 0, 0, 0, out);
        drawView<1, 1>(in, shift, 0, h, out);
        break;
    case StereoPacking::HalfTopBottom:
        drawView<1, 2>(in, 0, 0, 0, out);
        drawView<1, 2>(in, shift, 0, h / 2, out);
        break;
    case StereoPacking::FrameSequence:
        drawView<1, 1>(in, view == 0 ? 0 : shift, 0, 0, out);
        break;
    }
}

}  // namespace kestrel::editing
