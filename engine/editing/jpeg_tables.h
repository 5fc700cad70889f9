#pragma once
// The quantisation tables of a JPEG file: a retouched JPEG written with its source's own tables
// loses no more than rounding, where a fixed quality would halve a quality-92 photo's size.
#include <array>
#include <cstdint>
#include <optional>
#include <string>

namespace kestrel::editing {

struct JpegTables {
    // In natural (row by row) order, as AVCodecContext::intra_matrix takes them.
    std::array<uint16_t, 64> luma{};
    std::array<uint16_t, 64> chroma{};
    // How much smaller the chroma planes are (log2 of luma samples per chroma sample): 4:2:0 is
    // 1 and 1, 4:4:4 (and a grey picture) 0 and 0.
    int chroma_shift_w = 1, chroma_shift_h = 1;
};

// The file's luma table and its chroma table (the luma one again when it has a single table);
// nothing when the file is not a baseline or progressive JPEG with 8-bit tables.
std::optional<JpegTables> readJpegTables(const std::string& path);

}  // namespace kestrel::editing
