#pragma once
// A file's declared length (what its container and streams say, as ffprobe reports it) against
// its decoded length (from its first decoded frame to the end of its last), so a file that
// says 8.00 s and holds 3.87 s is caught. Sound must decode the length it declares; a video's
// last frame holds until the declared end (a container gives no reliable length of its own to
// a held frame), so video fails only when frames run past the declared end.
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace kestrel::test {

struct StreamLength {
    int index = -1;
    std::string type;          // "video", "audio"
    double declared_s = -1;    // -1: the stream declares none (Matroska's streams)
    double first_s = 0, end_s = 0;  // of the decoded frames
    int frames = 0;

    double decodedS() const { return end_s - first_s; }
    // Sound declares the length it decodes, within tolerance_s; a video at least the span its
    // frames start in (its last frame shows until the declared end, a hold included).
    bool fits(double tolerance_s) const;
};

struct LengthCheck {
    std::string path;
    double declared_s = -1;    // the container's duration; -1: none
    std::vector<StreamLength> streams;
    double tolerance_s = 0.1;
    std::string error;

    // From the earliest decoded frame of any stream to the latest end.
    double decodedS() const;
    bool ok() const;
    // "sweep.flac declares 8.000 s but decodes 3.870 s (want within 0.100 s)", one line per length.
    std::string describe() const;
};

// Decodes every video and audio stream with ffprobe and compares each declared length with
// the decoded one.
LengthCheck checkDeclaredLength(const std::string& path, double tolerance_s = 0.1);

// EXPECT_TRUE(declaredLengthIsDecoded(out))
::testing::AssertionResult declaredLengthIsDecoded(const std::string& path, double tolerance_s = 0.1);

}  // namespace kestrel::test
