/*
 * Turns the bytes of an H.264 NAL unit into a payload that can be read bit by bit, and back again.
 * Data goes through unescaped() before a BitReader sees it, and what a BitWriter gathers goes
 * through escaped() on its way out. Both count from the top bit of each byte. The reader reports
 * running out of data only through its overrun flag, so a caller can check once after a run of
 * reads.
 */
#include "engine/mediacore/h264_bits.h"

namespace kestrel::mediacore::h264 {

std::vector<uint8_t> unescaped(const uint8_t* data, size_t size) {
    std::vector<uint8_t> out;
    out.reserve(size);
    int zeros = 0;
    for (size_t i = 0; i < size; ++i) {
        if (zeros >= 2 && data[i] == 3) {
            // Counting starts afresh after a dropped 03, so 00 00 03 00 00 03 01 gives 00 00 00 00
            // 01.
            zeros = 0;
            continue;
        }
        zeros = data[i] == 0 ? zeros + 1 : 0;
        out.push_back(data[i]);
    }
    return out;
}

std::vector<uint8_t> escaped(const std::vector<uint8_t>& payload) {
    std::vector<uint8_t> out;
    out.reserve(payload.size() + payload.size() / 64 + 1);
    int zeros = 0;
    for (uint8_t byte : payload) {
        if (zeros >= 2 && byte <= 3) {
            out.push_back(3);
            zeros = 0;
        }
        zeros = byte == 0 ? zeros + 1 : 0;
        out.push_back(byte);
    }
    if (!out.empty() && out.back() == 0) out.push_back(3);  // a unit may not end in 00
    return out;
}

uint32_t BitReader::bits(int count) {
    uint32_t value = 0;
    for (int i = 0; i < count; ++i) {
        value <<= 1;
        // Missing bits come out as zeros at the low end: 8 bits asked for with only 101 left give
        // 10100000.
        if (position_ >= size_bits_) {
            overrun_ = true;
            continue;
        }
        value |= (data_[position_ / 8] >> (7 - position_ % 8)) & 1u;
        ++position_;
    }
    return value;
}

uint32_t BitReader::ue() {
    int leading = 0;
    while (!overrun_ && bits(1) == 0) {
        if (++leading > 31) {
            overrun_ = true;
            return 0;
        }
    }
    if (overrun_) return 0;
    // The bits 00101 have two leading zeros, so the value is 3 plus the last two bits (1), which
    // is 4.
    return static_cast<uint32_t>((uint64_t(1) << leading) - 1 + bits(leading));
}

int32_t BitReader::se() {
    const uint32_t code = ue();
    // Codes 1, 2, 3, 4 stand for 1, -1, 2, -2.
    return code % 2 ? static_cast<int32_t>((code + 1) / 2) : -static_cast<int32_t>(code / 2);
}

void BitWriter::bits(uint32_t value, int count) {
    for (int i = count - 1; i >= 0; --i) {
        if (position_ % 8 == 0) bytes_.push_back(0);
        if ((value >> i) & 1u) bytes_.back() |= uint8_t(0x80 >> (position_ % 8));
        ++position_;
    }
}

void BitWriter::ue(uint32_t value) {
    const uint64_t code = uint64_t(value) + 1;
    int length = 0;
    while ((code >> (length + 1)) != 0) ++length;
    bits(0, length);
    // code has length + 1 significant bits; write them in two parts to stay within 32 at a time
    if (length + 1 > 32) {
        bits(static_cast<uint32_t>(code >> 32), length + 1 - 32);
        bits(static_cast<uint32_t>(code), 32);
    } else {
        bits(static_cast<uint32_t>(code), length + 1);
    }
}

void BitWriter::se(int32_t value) {
    ue(value > 0 ? static_cast<uint32_t>(2 * int64_t(value) - 1) : static_cast<uint32_t>(-2 * int64_t(value)));
}

void BitWriter::copy(const uint8_t* data, size_t from_bit, size_t to_bit) {
    size_t at = from_bit;
    // Whole bytes at a time where both sides are aligned.
    while (at < to_bit && (at % 8 != 0 || position_ % 8 != 0)) {
        bits((data[at / 8] >> (7 - at % 8)) & 1u, 1);
        ++at;
    }
    // When the two positions differ in their offset within a byte, the loop above has already
    // copied everything bit by bit.
    while (to_bit - at >= 8) {
        bytes_.push_back(data[at / 8]);
        position_ += 8;
        at += 8;
    }
    while (at < to_bit) {
        bits((data[at / 8] >> (7 - at % 8)) & 1u, 1);
        ++at;
    }
}

}  // namespace kestrel::mediacore::h264
