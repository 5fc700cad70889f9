#pragma once
// How many bits a file spends on its pictures, from the first video stream's packets as ffprobe
// reads them (a container's stated rate is often absent or an estimate).
#include <cstdint>
#include <string>
#include <vector>

namespace kestrel::test {

// The sizes in bytes of the first video stream's packets, in stored order.
std::vector<int64_t> videoPacketSizes(const std::string& path);

// Bits a second of the first video stream at `fps`, one picture a packet.
double videoBitRate(const std::string& path, double fps);

// Bits a second of the first video stream at `fps`: the bytes of all its packets over the time
// `pictures` pictures last (a file that stores fields in packets of their own, or shows some
// pictures longer, has as many packets as pictures only by chance).
double videoBitRateOver(const std::string& path, int pictures, double fps);

// Bits a second of the first `pictures` packets of the first video stream, at `fps`.
double leadingVideoBitRate(const std::string& path, int pictures, double fps);

// Bits of the first video stream's packets shown from from_s until to_s (presentation times, in
// seconds): one part of a joined file, or the whole of a source. A packet with no time of its own
// (a program stream stamps only some) goes with the one before it.
int64_t videoBitsBetween(const std::string& path, double from_s, double to_s);

}  // namespace kestrel::test
