// Pictures made whole before any picture work: an interlaced source's frames come through the
// graph builder's deinterlacer one a frame, at their frames' times, their lines no longer
// alternating between two moments; a progressive source's frames come as the reader gives them.
#include "engine/core/graph/whole_picture_reader.h"

#include "tests/support/interlaced_media.h"
#include "tests/support/media_fixtures.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>
#include <algorithm>
#include <cstdlib>
#include <vector>

namespace kestrel::test {
namespace {

struct Opened {
    std::unique_ptr<engine::MediaInput> input;
    std::unique_ptr<engine::WholePictureReader> reader;
};

Opened openWhole(const std::string& path, bool deinterlace) {
    Opened o;
    o.input = engine::MediaInput::open(path);
    if (!o.input) return o;
    const int stream = o.input->bestVideoStream();
    o.reader = std::make_unique<engine::WholePictureReader>(engine::FrameReader::open(*o.input, stream), deinterlace);
    return o;
}

// Line-to-line difference of the luma plane over its column-to-column difference: many times 1
// where a bar's edge is woven from two moments, a small part of 1 where it is straight.
double lineToLineRatio(const AVFrame* f) {
    double down = 0, across = 0;
    for (int y = 0; y + 1 < f->height; ++y) {
        const uint8_t* row = f->data[0] + size_t(y) * f->linesize[0];
        const uint8_t* below = row + f->linesize[0];
        for (int x = 0; x + 1 < f->width; ++x) {
            down += std::abs(below[x] - row[x]);
            across += std::abs(row[x + 1] - row[x]);
        }
    }
    return across > 0 ? down / across : 0;
}

struct Read {
    std::vector<int64_t> times_us;
    double worst_ratio = 0;
    int interlaced_flagged = 0;
};

Read readAll(engine::WholePictureReader& reader) {
    Read read;
    engine::FramePtr frame = engine::makeFrame();
    while (reader.next(frame.get()) == 1) {
        read.times_us.push_back(reader.frameTimeUs(frame.get()));
        read.worst_ratio = std::max(read.worst_ratio, lineToLineRatio(frame.get()));
        if (frame->interlaced_frame) ++read.interlaced_flagged;
        av_frame_unref(frame.get());
    }
    return read;
}

class WholePictureReaderTest : public ::testing::TestWithParam<std::string> {};

TEST_P(WholePictureReaderTest, InterlacedFramesComeWholeOneAFrameAtTheirTimes) {
    const InterlacedClip& clip = interlacedClip(GetParam());
    const std::string path = interlacedClipFile(clip.name);
    Opened woven = openWhole(path, false);
    ASSERT_TRUE(woven.reader);
    EXPECT_TRUE(engine::WholePictureReader::madeWhole(*woven.input, woven.input->bestVideoStream()));
    const Read as_stored = readAll(*woven.reader);
    ASSERT_EQ(int(as_stored.times_us.size()), clip.frames);
    EXPECT_GT(as_stored.worst_ratio, 2.0);  // the clip's fields are woven: the check sees it

    Opened whole = openWhole(path, true);
    ASSERT_TRUE(whole.reader);
    const Read made = readAll(*whole.reader);
    EXPECT_EQ(made.times_us, as_stored.times_us);
    EXPECT_LT(made.worst_ratio, 0.5);
    EXPECT_EQ(made.interlaced_flagged, 0);

    // After a seek the picture on screen then comes first, whole.
    ASSERT_TRUE(whole.reader->seekUs(1'500'000));
    const Read after = readAll(*whole.reader);
    ASSERT_FALSE(after.times_us.empty());
    const std::vector<int64_t> last(as_stored.times_us.end() - after.times_us.size(), as_stored.times_us.end());
    EXPECT_EQ(after.times_us, last);
    EXPECT_LE(after.times_us.front(), 1'500'000);
    EXPECT_LT(after.worst_ratio, 0.5);
}

INSTANTIATE_TEST_SUITE_P(Clips, WholePictureReaderTest, ::testing::ValuesIn(interlacedClipNames()),
                         [](const auto& info) { return info.param; });

TEST(WholePictureReader, ProgressiveSourcesAreNotDeinterlaced) {
    TempDir dir;
    const std::string path = dir.file("progressive.mp4");
    makeMedia(path);
    Opened plain = openWhole(path, engine::WholePictureReader::madeWhole(*engine::MediaInput::open(path), 0));
    ASSERT_TRUE(plain.reader);
    EXPECT_FALSE(plain.reader->deinterlaces());
}

}  // namespace
}  // namespace kestrel::test
