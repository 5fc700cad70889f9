#include "engine/editing/jpeg_tables.h"

#include <fstream>
#include <iterator>
#include <vector>

namespace kestrel::editing {

namespace {

// Position in natural order of the k-th coefficient of a table as stored (zig-zag order).
constexpr uint8_t kZigzagToNatural[64] = {
    0,  1,  8,  16, 9,  2,  3,  10, 17, 24, 32, 25, 18, 11, 4,  5,  12, 19, 26, 33, 40, 48,
    41, 34, 27, 20, 13, 6,  7,  14, 21, 28, 35, 42, 49, 56, 57, 50, 43, 36, 29, 22, 15, 23,
    30, 37, 44, 51, 58, 59, 52, 45, 38, 31, 39, 46, 53, 60, 61, 54, 47, 55, 62, 63};

// The headers come before the first scan; a few hundred kilobytes hold them even with a
// large EXIF thumbnail.
constexpr std::streamsize kHeaderBytes = 1 << 20;

}  // namespace

std::optional<JpegTables> readJpegTables(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    if (!file) return std::nullopt;
    std::vector<uint8_t> bytes(static_cast<size_t>(kHeaderBytes));
    file.read(reinterpret_cast<char*>(bytes.data()), kHeaderBytes);
    bytes.resize(static_cast<size_t>(file.gcount()));
    if (bytes.size() < 4 || bytes[0] != 0xFF || bytes[1] != 0xD8) return std::nullopt;

    std::optional<std::array<uint16_t, 64>> tables[4];
    int chroma_shift_w = 1, chroma_shift_h = 1;
    size_t at = 2;
    while (at + 4 <= bytes.size()) {
        if (bytes[at] != 0xFF) return std::nullopt;
        const uint8_t marker = bytes[at + 1];
        if (marker == 0xFF) {  // fill byte
            ++at;
            continue;
        }
        const size_t length = size_t(bytes[at + 2]) << 8 | bytes[at + 3];
        if (length < 2 || at + 2 + length > bytes.size()) return std::nullopt;
        const size_t body = at + 4, end = at + 2 + length;
        if (marker == 0xDB) {
            for (size_t p = body; p < end;) {
                const int precision = bytes[p] >> 4, id = bytes[p] & 15;
                if (precision != 0 || id > 3 || p + 65 > end) return std::nullopt;  // 16-bit tables: not ours to copy
                std::array<uint16_t, 64> table{};
                for (int k = 0; k < 64; ++k) table[kZigzagToNatural[k]] = bytes[p + 1 + k];
                tables[id] = table;
                p += 65;
            }
        }
        if (marker >= 0xC0 && marker <= 0xC2 && length >= 8) {
            const int components = bytes[body + 5];
            if (components == 1) chroma_shift_w = chroma_shift_h = 0;
            if (components == 3 && length >= 8 + 9) {
                const int sampling = bytes[body + 7];  // the first (luma) component's factors
                chroma_shift_w = (sampling >> 4) == 2 ? 1 : 0;
                chroma_shift_h = (sampling & 15) == 2 ? 1 : 0;
            }
        }
        if (marker == 0xDA) break;  // start of scan: every table is known
        at = end;
    }
    if (!tables[0]) return std::nullopt;
    JpegTables result;
    result.luma = *tables[0];
    result.chroma = tables[1] ? *tables[1] : *tables[0];
    result.chroma_shift_w = chroma_shift_w;
    result.chroma_shift_h = chroma_shift_h;
    return result;
}

}  // namespace kestrel::editing
