// A DVD title stored as two VOB files joined: the second file's times go on from the first's and
// its first pictures are decoded from the first file's last, so the title joins as `cat` of the
// two reads, every picture at its time and the sound unbroken at the seam, whether its packets
// are copied, its pictures coded again or its sound alone kept.
#include <gtest/gtest.h>

#include <cmath>
#include <ostream>
#include <string>
#include <vector>

#include "tests/engine/join/join_test_media.h"
#include "tests/support/dvd_title_media.h"
#include "tests/support/media_oracle.h"

namespace kestrel::test {
namespace join_file_sequence_test {

struct TitleJoin {
    const char* name;
    const char* extension;
    const char* video_codec;  // null: the clips' own, copied
    const char* audio_codec;
    bool pictures;
    // The first file from start_us, the second up to end_us (0: the whole files), each on its
    // file's own time line, and the title's pictures [first, end) that range shows.
    int64_t start_us = 0, end_us = 0;
    int first = 0, end = kDvdTitlePictures;
};

// The title's picture k lies at 0.010 + 0.04 k s on the first file's time line and at
// 0.026 + 0.04 (k - 94) s on the second's: a range from 1 s into the first starts with picture
// 25, and one to 3 s into the second ends inside picture 168, the last it shows.
const TitleJoin kTitleJoins[] = {
    {"KeepOriginal", "VOB", nullptr, nullptr, true},
    {"KeepOriginalRange", "VOB", nullptr, nullptr, true, 1'000'000, 3'000'000, 25, 169},
    {"Mp4", "mp4", "libx264", "aac", true},
    {"Mp3", "mp3", nullptr, "libmp3lame", false},
};

void PrintTo(const TitleJoin& j, std::ostream* os) { *os << j.name; }

class JoinFileSequence : public ::testing::TestWithParam<TitleJoin> {};

TEST_P(JoinFileSequence, DvdTitleInTwoFilesJoinsAsTheTitleWhole) {
    const TitleJoin& j = GetParam();
    TempDir dir;
    const DvdTitle title = dvdTitleInTwoFiles(dir);
    const std::string out = dir.file(std::string("joined.") + j.extension);
    const std::vector<ClipRequest> files = {{title.first, j.start_us, 0}, {title.second, 0, j.end_us}};
    ASSERT_GE(runJoin(files, out, j.video_codec, j.audio_codec), 1);

    EXPECT_TRUE(decodesCleanly(out));
    EXPECT_TRUE(declaredLengthIsDecoded(out));
    if (j.pictures) {
        const FrameMapping mapped = mapFrames(out, title.whole);
        EXPECT_TRUE(showsSourceFrames(mapped, j.first, j.end)) << mapped.describe();
        // Each picture as far from the first as in the title.
        const std::vector<double> times = frameTimesOf(out), source = frameTimesOf(title.whole);
        EXPECT_EQ(int(times.size()), j.end - j.first);
        for (size_t i = 0; i < times.size() && int(times.size()) == j.end - j.first; ++i)
            ASSERT_NEAR(times[i] - times[0], source[j.first + i] - source[j.first], 0.002) << "picture " << i;
    }
    // The sound of the range, with no hole at the seam in 10 ms windows.
    const SoundLevels sound = soundLevels(out, 0, 0.01);
    const bool whole = j.start_us == 0 && j.end_us == 0;
    const double length_s = whole ? soundLevels(title.whole).durationS() : (j.end - j.first) * 0.04;
    EXPECT_NEAR(sound.durationS(), length_s, 0.04) << sound.describe();
    EXPECT_TRUE(soundThroughout(sound, 0.1, length_s - 0.1)) << sound.describe();
}

INSTANTIATE_TEST_SUITE_P(Profiles, JoinFileSequence, ::testing::ValuesIn(kTitleJoins),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace join_file_sequence_test
}  // namespace kestrel::test
