#pragma once
// Bit-level reading and writing of H.264 syntax: NAL unit payloads without their emulation
// prevention bytes, Exp-Golomb codes, and the way back to a NAL unit's bytes.
#include <cstddef>
#include <cstdint>
#include <vector>

namespace kestrel::mediacore::h264 {

// The payload of a NAL unit with every emulation prevention byte (00 00 03) taken out.
std::vector<uint8_t> unescaped(const uint8_t* data, size_t size);
// The bytes of a NAL unit for a payload: 03 put back wherever 00 00 would be followed by 00..03.
std::vector<uint8_t> escaped(const std::vector<uint8_t>& payload);

class BitReader {
public:
    BitReader(const uint8_t* data, size_t size) : data_(data), size_bits_(size * 8) {}

    uint32_t bits(int count);   // count <= 32
    bool flag() { return bits(1) != 0; }
    uint32_t ue();
    int32_t se();
    // Past the end of the data at any point: every later read gives 0.
    bool overrun() const { return overrun_; }
    size_t position() const { return position_; }
    bool byteAligned() const { return position_ % 8 == 0; }

private:
    const uint8_t* data_;
    size_t size_bits_;
    size_t position_ = 0;
    bool overrun_ = false;
};

class BitWriter {
public:
    void bits(uint32_t value, int count);
    void flag(bool value) { bits(value ? 1 : 0, 1); }
    void ue(uint32_t value);
    void se(int32_t value);
    // Copies bits [from, to) of data as they are.
    void copy(const uint8_t* data, size_t from_bit, size_t to_bit);
    size_t position() const { return position_; }
    bool byteAligned() const { return position_ % 8 == 0; }
    const std::vector<uint8_t>& bytes() const { return bytes_; }

private:
    std::vector<uint8_t> bytes_;
    size_t position_ = 0;
};

}  // namespace kestrel::mediacore::h264
