#include "tests/engine/picture_times_helpers.h"

#include <cstddef>

#include "tests/support/media_fixtures.h"

namespace kestrel::test {

namespace {

constexpr unsigned kPackHeader = 0xBA;
constexpr unsigned kEndCode = 0xB9;
constexpr unsigned kFirstStreamId = 0xBB;
constexpr unsigned kVideoStream = 0xE0;

}  // namespace

PictureTimesRemoved removePictureTimes(const std::string& path,
                                       const std::function<bool(int place, bool intra)>& strip) {
    std::string d = readBytes(path);
    const auto byte = [&](size_t i) { return static_cast<unsigned char>(d[i]); };
    PictureTimesRemoved result;
    for (size_t i = 0; i + 9 < d.size();) {
        if (byte(i) != 0 || byte(i + 1) != 0 || byte(i + 2) != 1) {
            ++i;
            continue;
        }
        const unsigned id = byte(i + 3);
        if (id == kPackHeader) {  // MPEG-2: 14 bytes and their stuffing; MPEG-1: 12 bytes
            i += (byte(i + 4) >> 6) == 1 ? 14 + (byte(i + 13) & 7) : 12;
            continue;
        }
        if (id == kEndCode) break;
        if (id < kFirstStreamId) {
            i += 4;
            continue;
        }
        const size_t end = i + 6 + (size_t(byte(i + 4)) << 8 | byte(i + 5));
        if (id != kVideoStream || end > d.size()) {
            i = end;
            continue;
        }
        // Where the times begin, how many bytes they take (5: presentation, 10: decoding too),
        // and where the packet's data begins.
        const bool mpeg2 = (byte(i + 6) >> 6) == 2;
        size_t times = 0, length = 0, data = 0;
        if (mpeg2) {
            const unsigned flags = byte(i + 7) >> 6;
            times = i + 9;
            length = flags == 3 ? 10 : flags == 2 ? 5 : 0;
            data = times + byte(i + 8);
        } else {
            // Stuffing, the buffer size (its first two bits 01), then the times.
            times = i + 6;
            while (times < end && byte(times) == 0xFF) ++times;
            if (times < end && (byte(times) >> 6) == 1) times += 2;
            const unsigned kind = times < end ? byte(times) >> 4 : 0;
            length = kind == 3 ? 10 : kind == 2 ? 5 : 0;
            data = times + length;
        }
        if (length == 0 || data > end) {
            i = end;
            continue;
        }
        // Ten bits of temporal reference, then three of coding type: 1 is intra.
        const size_t picture = d.find(std::string("\0\0\1\0", 4), data);
        const bool intra = picture != std::string::npos && picture + 5 < end && ((byte(picture + 5) >> 3) & 7) == 1;
        if (strip(result.pictures++, intra)) {
            if (mpeg2) {
                const std::string kept = d.substr(times + length, data - times - length);
                d.replace(times, data - times, kept + std::string(length, '\xFF'));
                d[i + 7] = char(byte(i + 7) & 0x3F);
            } else {
                // The stuffing grows by the times' bytes but one, which says there are none.
                const std::string before = d.substr(i + 6, times - (i + 6));
                d.replace(i + 6, data - (i + 6), std::string(length - 1, '\xFF') + before + '\x0F');
            }
            ++result.removed;
        }
        i = end;
    }
    writeBytes(path, d);
    return result;
}

}  // namespace kestrel::test
