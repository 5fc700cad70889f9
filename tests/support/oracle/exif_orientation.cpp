#include "tests/support/oracle/exif_orientation.h"

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <stdexcept>

namespace kestrel::test {
namespace {

// The file's bytes in one read (a byte at a time through a stream iterator took seconds of a
// shape check for an output of some tens of MB).
std::string readAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary | std::ios::ate);
    if (!in) return {};
    std::string bytes(size_t(std::max<std::streamoff>(0, in.tellg())), '\0');
    in.seekg(0);
    in.read(bytes.data(), std::streamsize(bytes.size()));
    bytes.resize(size_t(std::max<std::streamsize>(0, in.gcount())));
    return bytes;
}

// A JPEG starts with its start-of-image marker; anything else holds no EXIF segment to read.
bool startsAsJpeg(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    char start[2] = {};
    return in.read(start, 2) && uint8_t(start[0]) == 0xFF && uint8_t(start[1]) == 0xD8;
}

unsigned byteAt(const std::string& s, size_t at) { return at < s.size() ? uint8_t(s[at]) : 0; }

// A 16- or 32-bit number of a TIFF block in its byte order.
unsigned numberAt(const std::string& s, size_t at, int bytes, bool big_endian) {
    unsigned v = 0;
    for (int i = 0; i < bytes; ++i) {
        const unsigned b = byteAt(s, at + size_t(big_endian ? i : bytes - 1 - i));
        v = (v << 8) | b;
    }
    return v;
}

// The orientation entry of IFD0 in a TIFF block (the EXIF segment after "Exif\0\0").
int orientationInTiff(const std::string& tiff) {
    if (tiff.size() < 8) return 0;
    const bool big = tiff.compare(0, 2, "MM") == 0;
    if (!big && tiff.compare(0, 2, "II") != 0) return 0;
    const size_t ifd = numberAt(tiff, 4, 4, big);
    const unsigned entries = numberAt(tiff, ifd, 2, big);
    for (unsigned i = 0; i < entries; ++i) {
        const size_t entry = ifd + 2 + 12 * size_t(i);
        if (entry + 12 > tiff.size()) return 0;
        if (numberAt(tiff, entry, 2, big) == 0x0112) return int(numberAt(tiff, entry + 8, 2, big));
    }
    return 0;
}

}  // namespace

int readExifOrientation(const std::string& path) {
    if (!startsAsJpeg(path)) return 0;
    const std::string s = readAll(path);
    if (byteAt(s, 0) != 0xFF || byteAt(s, 1) != 0xD8) return 0;
    size_t at = 2;
    // Segments up to the first scan: marker, 16-bit length (which counts itself), payload.
    while (at + 4 <= s.size() && byteAt(s, at) == 0xFF) {
        const unsigned marker = byteAt(s, at + 1);
        if (marker == 0xDA || marker == 0xD9) break;
        const size_t length = numberAt(s, at + 2, 2, true);
        if (marker == 0xE1 && s.compare(at + 4, 6, std::string("Exif\0\0", 6)) == 0)
            return orientationInTiff(s.substr(at + 10, length - 8));
        at += 2 + length;
    }
    return 0;
}

void writeExifOrientation(const std::string& path, int orientation) {
    const std::string s = readAll(path);
    if (byteAt(s, 0) != 0xFF || byteAt(s, 1) != 0xD8) throw std::runtime_error(path + " is no JPEG");
    // "Exif\0\0", a big-endian TIFF header, IFD0 with the one orientation entry (SHORT, count 1),
    // and no next IFD.
    const char o = char(orientation);
    const std::string tiff("MM\0\x2A\0\0\0\x08"
                           "\0\x01"
                           "\x01\x12\0\x03\0\0\0\x01\0",
                           19);
    const std::string payload = std::string("Exif\0\0", 6) + tiff + o + std::string("\0\0" "\0\0\0\0", 6);
    const size_t length = payload.size() + 2;
    const std::string segment = std::string("\xFF\xE1", 2) + char(length >> 8) + char(length & 0xFF) + payload;
    const std::string rewritten = s.substr(0, 2) + segment + s.substr(2);
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(rewritten.data(), std::streamsize(rewritten.size()));
    if (!out) throw std::runtime_error("cannot rewrite " + path);
}

}  // namespace kestrel::test
