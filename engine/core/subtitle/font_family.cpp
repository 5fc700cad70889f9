#include "engine/core/subtitle/font_family.h"

#include <algorithm>
#include <cstdint>
#include <fstream>

namespace kestrel::engine {

namespace {

// The parts of a font file the name is read from, read where they lie: a collection of
// Chinese, Japanese and Korean faces is some 20 MB, and a preview with subtitles asks for its
// family every time it builds a graph.
class FontFileReader {
public:
    explicit FontFileReader(const std::string& path) : file_(path, std::ios::binary) {
        if (!file_) return;
        file_.seekg(0, std::ios::end);
        const std::streamoff end = file_.tellg();
        size_ = end > 0 ? uint64_t(end) : 0;
    }
    bool ok(uint64_t offset, uint64_t size) const { return offset <= size_ && size <= size_ - offset; }
    // The bytes at offset, as many as the file holds of them (ok() tells whether all are there).
    std::string bytes(uint64_t offset, uint64_t size) {
        if (offset >= size_) return {};
        std::string out(size_t(std::min(size, size_ - offset)), '\0');
        file_.clear();
        file_.seekg(std::streamoff(offset));
        file_.read(out.data(), std::streamsize(out.size()));
        out.resize(size_t(std::max<std::streamsize>(file_.gcount(), 0)));
        return out;
    }
    uint32_t u16(uint64_t offset) { return u16In(bytes(offset, 2), 0); }
    uint32_t u32(uint64_t offset) { return (u16(offset) << 16) | u16(offset + 2); }
    static uint32_t u16In(const std::string& data, size_t o) {
        return o + 2 <= data.size() ? (uint32_t(uint8_t(data[o])) << 8) | uint8_t(data[o + 1]) : 0;
    }

private:
    std::ifstream file_;
    uint64_t size_ = 0;
};

std::string utf16beToUtf8(const std::string& data, size_t offset, size_t length) {
    std::string out;
    for (size_t i = 0; i + 1 < length; i += 2) {
        uint32_t c = (uint8_t(data[offset + i]) << 8) | uint8_t(data[offset + i + 1]);
        if (c >= 0xD800 && c <= 0xDFFF) continue;  // family names outside the BMP are not expected
        if (c < 0x80) {
            out += char(c);
        } else if (c < 0x800) {
            out += char(0xC0 | (c >> 6));
            out += char(0x80 | (c & 0x3F));
        } else {
            out += char(0xE0 | (c >> 12));
            out += char(0x80 | ((c >> 6) & 0x3F));
            out += char(0x80 | (c & 0x3F));
        }
    }
    return out;
}

}  // namespace

std::string fontFamilyName(const std::string& font_file) {
    FontFileReader r(font_file);
    uint64_t face = 0;
    if (r.ok(0, 16) && r.bytes(0, 4) == "ttcf") face = r.u32(12);
    if (!r.ok(face, 12)) return "";
    const uint32_t tables = r.u16(face + 4);
    for (uint32_t t = 0; t < tables; ++t) {
        const uint64_t entry = face + 12 + uint64_t(t) * 16;
        if (!r.ok(entry, 16)) return "";
        if (r.bytes(entry, 4) != "name") continue;
        const uint64_t table = r.u32(entry + 8);
        if (!r.ok(table, 6)) return "";
        const uint32_t count = r.u16(table + 2);
        const uint64_t strings = table + r.u16(table + 4);
        // The name records in one read, as far as the file holds them.
        const std::string records = r.bytes(table + 6, uint64_t(count) * 12);
        std::string mac_name;
        for (uint32_t i = 0; i < count; ++i) {
            const size_t rec = size_t(i) * 12;
            if (rec + 12 > records.size()) return "";
            const uint32_t platform = FontFileReader::u16In(records, rec), name_id = FontFileReader::u16In(records, rec + 6);
            const uint64_t length = FontFileReader::u16In(records, rec + 8);
            const uint64_t offset = strings + FontFileReader::u16In(records, rec + 10);
            if (name_id != 1 || !r.ok(offset, length)) continue;
            const std::string text = r.bytes(offset, length);
            if (platform == 3 || platform == 0) return utf16beToUtf8(text, 0, text.size());
            if (platform == 1 && mac_name.empty()) mac_name = text;
        }
        return mac_name;
    }
    return "";
}

}  // namespace kestrel::engine
