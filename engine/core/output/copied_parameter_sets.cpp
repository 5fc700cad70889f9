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
    for (int shift = 8 * (length_size - 1); shift >= 0; shift -= 8) out.push_back(uint8_t(length >> shift));
    out.insert(out.end(), record.data + record.at, record.data + record.at + length);
    record.at += length;
}

}  // namespace

std::vector<uint8_t> lengthPrefixedParameterSets(const AVCodecParameters* par) {
    std::vector<uint8_t> out;
    const bool h264 = par->codec_id == AV_CODEC_ID_H264, hevc = par->codec_id == AV_CODEC_ID_HEVC;
    // A configuration record starts with its version, 1; Annex B extradata with a start code.
    if ((!h264 && !hevc) || !par->extradata || par->extradata_size < 7 || par->extradata[0] != 1) return out;
    RecordReader record{par->extradata, par->extradata_size};
    if (h264) {
        record.at = 4;
        const int length_size = (record.byte() & 3) + 1;
        const int sps = record.byte() & 0x1f;
        for (int i = 0; i < sps && record.ok; ++i) appendUnit(record, length_size, out);
        const int pps = record.byte();
        for (int i = 0; i < pps && record.ok; ++i) appendUnit(record, length_size, out);
    } else {
        record.at = 21;
        const int length_size = (record.byte() & 3) + 1;
        const int arrays = record.byte();
        for (int a = 0; a < arrays && record.ok; ++a) {
            record.byte();  // the units' type
            const int units = record.word();
            for (int i = 0; i < units && record.ok; ++i) appendUnit(record, length_size, out);
        }
    }
    if (!record.ok) out.clear();
    return out;
}

}  // namespace kestrel::engine
