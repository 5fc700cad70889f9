#pragma once
// What ffmpeg's field detector (idet) finds in a file's pictures, read from their content, not
// from any flag: whether each frame's two fields show one moment (progressive) or two, and which
// of the two comes first.
#include <string>

namespace kestrel::test {

struct FieldDetection {
    // idet's multi-frame counts over every frame of the first video stream.
    int top_first = 0, bottom_first = 0, progressive = 0, undetermined = 0;
    std::string error;  // the run failed or printed no counts

    int interlaced() const { return top_first + bottom_first; }
    std::string describe() const;
};

FieldDetection detectFields(const std::string& path);

}  // namespace kestrel::test
