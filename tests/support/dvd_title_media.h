#pragma once
// A DVD title stored as two VOB files, as DVD recorders write one recording past a file's size
// limit: one MPEG-2 program stream (352x288, 25 a second, open groups of 12 with 2 B-pictures,
// interlaced top first, AC-3 sweep at 48 kHz, 8 s) cut by packets at the first key frame from
// 4 s (the title's 4.38 s), the second file's times going on from the first's. Its two leading
// B-pictures are decoded from the first file's last picture. Made through the fixture cache and
// copied into the test's folder.
#include <string>

namespace kestrel::test {

class TempDir;

struct DvdTitle {
    std::string first, second;  // VTS_01_1.VOB, VTS_01_2.VOB
    std::string whole;          // the two files' bytes one after the other, as `cat` joins them
};
constexpr int kDvdTitlePictures = 200;

DvdTitle dvdTitleInTwoFiles(const TempDir& dir);

}  // namespace kestrel::test
