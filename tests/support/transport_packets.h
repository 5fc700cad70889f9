#pragma once
// How a transport stream file packs its packets, read from its bytes.
#include <string>

namespace kestrel::test {

// 188 for a plain transport stream (a sync byte 0x47 every 188 bytes from the first), 192 for
// M2TS as camcorders and Blu-ray write .mts and .m2ts (each packet led by a 4-byte arrival
// time), 0 when the file is neither throughout (or cannot be read).
int transportPacketBytes(const std::string& path);

}  // namespace kestrel::test
