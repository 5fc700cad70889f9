#include "engine/mediacore/nal_stream.h"

#include "engine/mediacore/h264_headers.h"
#include "engine/mediacore/h264_restart.h"

#include <utility>

namespace kestrel::mediacore {

namespace {

constexpr int kH264Idr = 5;
constexpr int kH264Delimiter = 9;
constexpr int kHevcFirstIrap = 16;  // BLA_W_LP
constexpr int kHevcBlaWithLeading = 16;
constexpr int kHevcCra = 21;
constexpr int kHevcLastIrap = 23;   // the last type reserved for random access points

constexpr uint8_t kMpegSequenceHeader = 0xb3;
constexpr uint8_t kMpegGroupHeader = 0xb8;
constexpr uint8_t kMpegClosedGroupBit = 0x40;  // in the fourth byte after the group start code

// Where the first MPEG start code of `code` begins in data (the byte after 00 00 01); -1: none.
int findStartCode(const uint8_t* data, int size, uint8_t code) {
    for (int i = 0; i + 3 < size; ++i)
        if (data[i] == 0 && data[i + 1] == 0 && data[i + 2] == 1 && data[i + 3] == code) return i + 4;
    return -1;
}

void appendPrefixed(std::vector<uint8_t>* out, const uint8_t* nal, int length, int length_size) {
    for (int b = length_size - 1; b >= 0; --b) out->push_back(uint8_t((length >> (8 * b)) & 0xff));
    out->insert(out->end(), nal, nal + length);
}

// avcC: version, profile, compatibility, level, 6 bits + length size - 1, then the SPS count
// (low 5 bits) with each SPS, and the PPS count with each PPS, every one 16-bit length first.
bool readAvcC(const uint8_t* data, int size, int* length_size, std::vector<uint8_t>* sets) {
    if (!data || size < 7 || data[0] != 1) return false;
    *length_size = (data[4] & 3) + 1;
    int at = 5;
    for (int kind = 0; kind < 2; ++kind) {
        if (at >= size) return false;
        const int count = kind == 0 ? (data[at] & 0x1f) : data[at];
        ++at;
        for (int i = 0; i < count; ++i) {
            if (at + 2 > size) return false;
            const int length = (data[at] << 8) | data[at + 1];
            at += 2;
            if (at + length > size) return false;
            appendPrefixed(sets, data + at, length, *length_size);
            at += length;
        }
    }
    return !sets->empty();
}

// hvcC: 21 bytes of profile and format fields, length size - 1 in the low bits of byte 21, then
// arrays of NAL units (VPS, SPS, PPS, SEI), each a type byte, a 16-bit count and the units with
// a 16-bit length first.
bool readHvcC(const uint8_t* data, int size, int* length_size, std::vector<uint8_t>* sets) {
    if (!data || size < 23 || data[0] != 1) return false;
    *length_size = (data[21] & 3) + 1;
    const int arrays = data[22];
    int at = 23;
    for (int a = 0; a < arrays; ++a) {
        if (at + 3 > size) return false;
        const int count = (data[at + 1] << 8) | data[at + 2];
        at += 3;
        for (int i = 0; i < count; ++i) {
            if (at + 2 > size) return false;
            const int length = (data[at] << 8) | data[at + 1];
            at += 2;
            if (at + length > size) return false;
            appendPrefixed(sets, data + at, length, *length_size);
            at += length;
        }
    }
    return !sets->empty();
}

// Where each NAL unit of start-code separated data begins and ends (trailing zero bytes, such
// as a four-byte start code's first, left out).
std::vector<std::pair<int, int>> startCodeUnits(const uint8_t* data, int size) {
    std::vector<std::pair<int, int>> units;
    int i = 0, begin = -1;
    while (i + 3 <= size) {
        if (data[i] == 0 && data[i + 1] == 0 && data[i + 2] == 1) {
            if (begin >= 0) {
                int end = i;
                while (end > begin && data[end - 1] == 0) --end;
                units.push_back({begin, end});
            }
            i += 3;
            begin = i;
        } else {
            ++i;
        }
    }
    if (begin >= 0 && begin < size) units.push_back({begin, size});
    return units;
}

// H.264 parameter sets in start codes, as a transport stream's reader gives them: kept as they
// are, if they hold a sequence parameter set.
bool readAnnexB(const uint8_t* data, int size, std::vector<uint8_t>* sets) {
    if (!data || size < 4 || data[0] != 0 || data[1] != 0) return false;
    bool sps = false;
    for (const auto& [from, to] : startCodeUnits(data, size))
        if (to > from && (data[from] & 0x1f) == h264::kSps) sps = true;
    if (sps) sets->assign(data, data + size);
    return sps;
}

}  // namespace

std::optional<NalStream> NalStream::of(const AVCodecParameters* par) {
    if (!par) return std::nullopt;
    NalStream stream;
    stream.codec_ = par->codec_id;
    bool read = false;
    if (par->codec_id == AV_CODEC_ID_H264) {
        read = readAvcC(par->extradata, par->extradata_size, &stream.length_size_, &stream.parameter_sets_);
        if (!read && readAnnexB(par->extradata, par->extradata_size, &stream.parameter_sets_)) {
            stream.length_size_ = 0;
            read = true;
        }
    }
    else if (par->codec_id == AV_CODEC_ID_HEVC)
        read = readHvcC(par->extradata, par->extradata_size, &stream.length_size_, &stream.parameter_sets_);
    else if (par->codec_id == AV_CODEC_ID_MPEG2VIDEO)
        read = true;  // start codes in every packet; each group may carry its own sequence header
    if (!read) return std::nullopt;
    return stream;
}

bool NalStream::startsAfresh(const AVPacket* packet) const {
    const uint8_t* data = packet->data;
    // MPEG-2: an intra picture that brings its sequence header (size, aspect, quantiser
    // matrices), so nothing of what was coded before it is needed.
    if (codec_ == AV_CODEC_ID_MPEG2VIDEO)
        return (packet->flags & AV_PKT_FLAG_KEY) && findStartCode(data, packet->size, kMpegSequenceHeader) >= 0;
    if (annexB()) {
        // An IDR picture coded as a frame (MBAFF or progressive). Key frames that are not IDR
        // pictures are not made ones in this framing, and a picture coded as two fields is not
        // spliced at: the pictures coded again are frames.
        h264::ParameterSets sets;
        for (const auto& [from, to] : startCodeUnits(parameter_sets_.data(), int(parameter_sets_.size())))
            if (to > from) sets.add(parameter_sets_.data() + from, size_t(to - from));
        bool idr = false;
        for (const auto& [from, to] : startCodeUnits(data, packet->size)) {
            if (to <= from) continue;
            const int type = data[from] & 0x1f;
            if (type == h264::kSps || type == h264::kPps) sets.add(data + from, size_t(to - from));
            if (type != kH264Idr) continue;
            const std::optional<h264::Slice> slice = h264::readSlice(data + from, size_t(to - from), sets);
            if (!slice || slice->header.field_pic) return false;
            idr = true;
        }
        return idr;
    }
    int at = 0;
    while (at + length_size_ < packet->size) {
        int64_t length = 0;
        for (int b = 0; b < length_size_; ++b) length = (length << 8) | data[at + b];
        at += length_size_;
        if (length <= 0 || at + length > packet->size) return false;
        if (codec_ == AV_CODEC_ID_H264) {
            if ((data[at] & 0x1f) == kH264Idr) return true;
        } else {
            const int type = (data[at] >> 1) & 0x3f;
            if (type >= kHevcFirstIrap && type <= kHevcLastIrap) return true;
        }
        at += int(length);
    }
    // An H.264 key frame that is not an IDR picture (open groups) is made one when copying
    // starts there.
    return codec_ == AV_CODEC_ID_H264 && (packet->flags & AV_PKT_FLAG_KEY) &&
           H264Restart(parameter_sets_, length_size_).canRestartAt(packet->data, packet->size);
}

void NalStream::markBrokenLink(uint8_t* data, int size) const {
    if (codec_ == AV_CODEC_ID_MPEG2VIDEO) {
        // The pictures that referred to the group before were coded again with it: what is
        // copied from here refers to nothing before its intra picture.
        const int group = findStartCode(data, size, kMpegGroupHeader);
        if (group >= 0 && group + 3 < size) data[group + 3] |= kMpegClosedGroupBit;
        return;
    }
    if (codec_ != AV_CODEC_ID_HEVC) return;
    int at = 0;
    while (at + length_size_ < size) {
        int64_t length = 0;
        for (int b = 0; b < length_size_; ++b) length = (length << 8) | data[at + b];
        at += length_size_;
        if (length <= 0 || at + length > size) return;
        if (((data[at] >> 1) & 0x3f) == kHevcCra) data[at] = uint8_t((data[at] & 0x81) | (kHevcBlaWithLeading << 1));
        at += int(length);
    }
}

std::vector<uint8_t> NalStream::withParameterSets(const uint8_t* data, int size) const {
    std::vector<uint8_t> out;
    int at = 0;
    // An access unit delimiter stays the first unit.
    if (annexB()) {
        const std::vector<std::pair<int, int>> units = startCodeUnits(data, size);
        if (units.size() > 1 && units[0].second > units[0].first && (data[units[0].first] & 0x1f) == kH264Delimiter)
            at = units[0].second;
    }
    out.insert(out.end(), data, data + at);
    out.insert(out.end(), parameter_sets_.begin(), parameter_sets_.end());
    out.insert(out.end(), data + at, data + size);
    return out;
}

std::vector<uint8_t> NalStream::lengthPrefixed(const uint8_t* data, int size) const {
    if (codec_ == AV_CODEC_ID_MPEG2VIDEO || annexB()) return std::vector<uint8_t>(data, data + size);
    std::vector<uint8_t> out;
    for (const auto& [from, to] : startCodeUnits(data, size))
        if (to > from) appendPrefixed(&out, data + from, to - from, length_size_);
    return out;
}

}  // namespace kestrel::mediacore
