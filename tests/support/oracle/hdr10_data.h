#pragma once
// The HDR10 data a file carries, the mastering display's colour volume and the content light
// level a player maps an HDR10 picture's light by, as ffprobe and ffmpeg's bit-stream tracer read
// it, in the units of HEVC's and H.264's SEI messages: chromaticities in 0.00002, luminances in
// 0.0001 cd/m2, light levels in cd/m2. Two files' data compare as text.
#include <string>
#include <vector>

namespace kestrel::test {

struct Hdr10Data {
    // "G(13250,34500)B(7500,3000)R(34000,16000)WP(15635,16450)L(10000000,1)", as x265's
    // master-display option writes it; empty where there is none.
    std::string display;
    // "1000,400": MaxCLL and MaxFALL; empty where there is none.
    std::string light;

    bool none() const { return display.empty() && light.empty(); }
    bool operator==(const Hdr10Data&) const = default;
    std::string text() const;  // "display G(..)..L(..) light 1000,400", "none"
};

// What the first picture of the first video stream carries as its side data once decoded (from
// its own SEI messages or the stream header's, which the decoder reads into every picture).
Hdr10Data hdr10OfFirstPicture(const std::string& file);

// The container's own record of the first video stream (Matroska's colour elements, MP4's boxes).
Hdr10Data hdr10OfStream(const std::string& file);

// The SEI messages written in each of the first `packets` packets of the first video stream
// themselves, in decoding order, and not in the stream header: whether pictures coded again
// carry the data where copied ones do, whatever the header holds.
std::vector<Hdr10Data> hdr10InPackets(const std::string& file, int packets);

}  // namespace kestrel::test
