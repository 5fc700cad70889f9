#pragma once
// The VBV buffer an MPEG-2 stream states in its sequence headers, rewritten as a camcorder
// writes it: some state a buffer far smaller than their rate needs (49,152 bits at 5 Mbit/s),
// which FFmpeg's encoder never writes.
#include <string>

namespace kestrel::test {

// Sets the buffer every sequence header of the file (an MPEG-2 program stream or elementary
// stream) states to buffer_bits (a multiple of 16,384 bits, under 16,760,832); nothing else of
// the file changes. Returns how many headers were rewritten; throws when the file cannot be
// read or written.
int writeMpeg2StatedBuffer(const std::string& path, int buffer_bits);

}  // namespace kestrel::test
