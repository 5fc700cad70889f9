#include "tests/support/mpeg2_stated_buffer.h"

#include <cstdint>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <vector>

namespace kestrel::test {
namespace {

constexpr uint8_t kSequenceHeader = 0xb3;
constexpr uint8_t kExtension = 0xb5;
constexpr int kSequenceExtensionId = 1;
constexpr int kBufferUnitBits = 16384;

// Writes the low `bits` bits of value at bit offset `at` of data, most significant first.
void putBits(std::vector<uint8_t>& data, size_t at, int bits, unsigned value) {
    for (int k = 0; k < bits; ++k) {
        const size_t byte = (at + size_t(k)) / 8;
        const int bit = int((at + size_t(k)) % 8);
        const uint8_t mask = uint8_t(0x80 >> bit);
        if ((value >> (bits - 1 - k)) & 1u) data[byte] |= mask;
        else data[byte] &= uint8_t(~mask);
    }
}

}  // namespace

int writeMpeg2StatedBuffer(const std::string& path, int buffer_bits) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw std::runtime_error("cannot read " + path);
    std::vector<uint8_t> data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    in.close();
    const unsigned units = unsigned(buffer_bits / kBufferUnitBits);
    int rewritten = 0;
    for (size_t i = 0; i + 12 < data.size(); ++i) {
        if (data[i] != 0 || data[i + 1] != 0 || data[i + 2] != 1) continue;
        const size_t payload_bit = (i + 4) * 8;
        if (data[i + 3] == kSequenceHeader) {
            // Width 12, height 12, aspect 4, frame rate code 4, bit rate 18, marker 1: then the
            // buffer's low 10 bits.
            putBits(data, payload_bit + 51, 10, units & 0x3ffu);
            ++rewritten;
        } else if (data[i + 3] == kExtension && (data[i + 4] >> 4) == kSequenceExtensionId) {
            // Identifier 4, profile and level 8, progressive 1, chroma 2, size extensions 2 + 2,
            // bit rate extension 12, marker 1: then the buffer's high 8 bits.
            putBits(data, payload_bit + 32, 8, (units >> 10) & 0xffu);
        }
    }
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    if (!out.write(reinterpret_cast<const char*>(data.data()), std::streamsize(data.size())))
        throw std::runtime_error("cannot write " + path);
    return rewritten;
}

}  // namespace kestrel::test
