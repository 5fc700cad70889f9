/*
 * Tells the two packings apart by testing each size on the whole file, so one wrong sync byte
 * rules a size out.
 */
#include "tests/support/transport_packets.h"

#include "tests/support/media_fixtures.h"

namespace kestrel::test {

int transportPacketBytes(const std::string& path) {
    const std::string bytes = readBytes(path);
    for (const int size : {188, 192}) {
        // Sync bytes are sought at 0, 188, 376 or at 4, 196, 388.
        const size_t lead = size_t(size - 188);  // the arrival time before each packet's sync byte
        if (bytes.size() < size_t(size) || bytes.size() % size_t(size) != 0) continue;
        bool synced = true;
        for (size_t at = lead; synced && at < bytes.size(); at += size_t(size)) synced = bytes[at] == '\x47';
        if (synced) return size;
    }
    return 0;
}

}  // namespace kestrel::test
