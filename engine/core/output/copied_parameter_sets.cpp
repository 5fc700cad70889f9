/*
 * Reads parameter sets out of H.264 and HEVC extradata, either to compare two streams or to emit
 * the sets as length-prefixed units. sameParameterSets tries plain byte equality, then, for H.264
 * only, compares the unit lists that h264ParameterSets gathers from either layout.
 * lengthPrefixedParameterSets walks a configuration record and hands its units to appendUnit.
 * Walks of a record go through RecordReader, whose ok flag stays false after a failed read, so a
 * truncated record ends in an empty result.
 */
#include "engine/core/output/copied_parameter_sets.h"

namespace kestrel::engine {

namespace {

// Reads the record's bytes, refusing to go past its end.
struct RecordReader {
    const uint8_t* data;
    int size;
    int at = 0;
    bool ok = true;

    int byte() {
        // Yields 0 past the end, so a caller can read several fields and test ok once afterwards.
        if (at >= size) return ok = false, 0;
        return data[at++];
    }
    int word() { return (byte() << 8) | byte(); }
};

void appendUnit(RecordReader& record, int length_size, std::vector<uint8_t>& out) {
    const int length = record.word();
    if (!record.ok || record.at + length > record.size) {
        record.ok = false;
        return;
    }
    // Big-endian length in the stream's own prefix size: with length_size 4, a 25-byte unit is led
    // by 00 00 00 19.
    for (int shift = 8 * (length_size - 1); shift >= 0; shift -= 8) out.push_back(uint8_t(length >> shift));
    out.insert(out.end(), record.data + record.at, record.data + record.at + length);
    record.at += length;
}

// The H.264 sequence and picture parameter sets of an avcC record or of start-code separated
// units, in that order; empty where neither reads.
std::vector<std::vector<uint8_t>> h264ParameterSets(const std::vector<uint8_t>& extradata) {
    std::vector<std::vector<uint8_t>> sps, pps;
    const uint8_t* data = extradata.data();
    const int size = int(extradata.size());
    const auto keep = [&](const uint8_t* unit, int length) {
        if (length <= 0) return;
        // The low 5 bits of the first byte are the NAL unit type: 0x67 gives 7 (sequence set),
        // 0x68 gives 8 (picture set).
        const int type = unit[0] & 0x1f;
        if (type == 7) sps.emplace_back(unit, unit + length);
        if (type == 8) pps.emplace_back(unit, unit + length);
    };
    if (size >= 7 && data[0] == 1) {
        RecordReader record{data, size};
        // Byte 5 holds the sequence set count in its low 5 bits; the picture set count is a whole
        // byte after the last sequence set.
        record.at = 5;
        const auto units = [&](int count) {
            for (int i = 0; i < count && record.ok; ++i) {
                const int length = record.word();
                if (!record.ok || record.at + length > size) {
                    record.ok = false;
                    return;
                }
                keep(data + record.at, length);
                record.at += length;
            }
        };
        units(record.byte() & 0x1f);
        units(record.byte());
        if (!record.ok) return {};
    } else {
        // Offset of the unit being read, just past its start code; -1 until the first one is
        // found.
        int begin = -1;
        for (int i = 0; i + 3 <= size;) {
            if (data[i] == 0 && data[i + 1] == 0 && data[i + 2] == 1) {
                // Zeros before a start code are not part of the unit: in 00 00 00 01 the first
                // zero would otherwise be kept, and equal sets would compare as different.
                int end = i;
                while (begin >= 0 && end > begin && data[end - 1] == 0) --end;
                if (begin >= 0) keep(data + begin, end - begin);
                i += 3;
                begin = i;
            } else {
                ++i;
            }
        }
        // No start code follows the last unit, so it runs to the end of the data.
        if (begin >= 0) keep(data + begin, size - begin);
    }
    sps.insert(sps.end(), pps.begin(), pps.end());
    return sps;
}

}  // namespace

bool sameParameterSets(AVCodecID codec, const std::vector<uint8_t>& a, const std::vector<uint8_t>& b) {
    if (a == b) return true;
    if (codec != AV_CODEC_ID_H264) return false;
    const std::vector<std::vector<uint8_t>> sets = h264ParameterSets(a);
    // Two streams without readable sets do not count as the same unless their bytes matched above.
    return !sets.empty() && sets == h264ParameterSets(b);
}

std::vector<uint8_t> lengthPrefixedParameterSets(const AVCodecParameters* par) {
    std::vector<uint8_t> out;
    const bool h264 = par->codec_id == AV_CODEC_ID_H264, hevc = par->codec_id == AV_CODEC_ID_HEVC;
    // A configuration record starts with its version, 1; Annex B extradata with a start code.
    if ((!h264 && !hevc) || !par->extradata || par->extradata_size < 7 || par->extradata[0] != 1) return out;
    RecordReader record{par->extradata, par->extradata_size};
    if (h264) {
        // The low 2 bits of byte 4 are the prefix size less one: 0xFF gives 4 bytes.
        record.at = 4;
        const int length_size = (record.byte() & 3) + 1;
        const int sps = record.byte() & 0x1f;
        for (int i = 0; i < sps && record.ok; ++i) appendUnit(record, length_size, out);
        const int pps = record.byte();
        for (int i = 0; i < pps && record.ok; ++i) appendUnit(record, length_size, out);
    } else {
        // In hvcC the prefix size sits in byte 21, followed by the number of arrays, each with a
        // type byte and a 16-bit unit count.
        record.at = 21;
        const int length_size = (record.byte() & 3) + 1;
        const int arrays = record.byte();
        for (int a = 0; a < arrays && record.ok; ++a) {
            record.byte();  // the units' type
            const int units = record.word();
            for (int i = 0; i < units && record.ok; ++i) appendUnit(record, length_size, out);
        }
    }
    // A bad length drops the units already appended too: the caller gets the whole list or
    // nothing.
    if (!record.ok) out.clear();
    return out;
}

}  // namespace kestrel::engine
