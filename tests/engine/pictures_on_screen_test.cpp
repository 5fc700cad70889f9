// Where a range's edge lies on a source's pictures, and which decoded pictures its start shows:
// a constant rate's edge moves onto the nearest picture start (a picture halfway goes to the
// later range), an edge inside a held picture stays where it was asked, and the picture held
// across it is shown from the range's first instant.
#include <gtest/gtest.h>

#include <vector>

#include "engine/core/timing/pictures_on_screen.h"

namespace pictures_on_screen_test {

using kestrel::engine::PicturesAround;
using kestrel::engine::placedEdgeUs;
using kestrel::engine::RangeStartPictures;

constexpr int64_t kNone = AV_NOPTS_VALUE;

struct EdgeCase {
    const char* what;
    int64_t on_screen_us, next_us, edge_us, interval_us;
    int64_t placed_us;
};

const EdgeCase kEdges[] = {
    {"on a picture", 1'000'000, 1'040'000, 1'000'000, 40'000, 1'000'000},
    {"a quarter into a picture: back onto it", 1'000'000, 1'040'000, 1'010'000, 40'000, 1'000'000},
    {"three quarters into it: onto the next", 1'000'000, 1'040'000, 1'030'000, 40'000, 1'040'000},
    {"halfway: onto the next", 1'000'000, 1'040'000, 1'020'000, 40'000, 1'040'000},
    {"halfway asked a microsecond early (3.3 s kept as a float): onto the next", 3'280'000, 3'320'000, 3'299'999, 40'000, 3'320'000},
    {"halfway asked 0.4 ms early: onto the next", 1'000'000, 1'040'000, 1'019'600, 40'000, 1'040'000},
    {"0.6 ms before halfway: back onto the picture", 1'000'000, 1'040'000, 1'019'400, 40'000, 1'000'000},
    {"inside a picture held 4 s: where asked", 2'021'000, 6'021'000, 4'000'000, 16'667, 4'000'000},
    {"a few ms before a hold ends: onto the next", 2'021'000, 6'021'000, 6'015'000, 16'667, 6'021'000},
    {"a few ms after a hold began: onto its start", 2'021'000, 6'021'000, 2'025'000, 16'667, 2'021'000},
    {"before a late first picture, within half an interval", kNone, 25'000, 10'000, 40'000, 25'000},
    {"before a late first picture, further", kNone, 500'000, 10'000, 40'000, 10'000},
    {"past the last picture", 19'921'000, kNone, 20'000'000, 16'667, 20'000'000},
};

TEST(PicturesOnScreen, AnEdgeLiesOnTheNearestPictureStartUnlessInsideAHold) {
    for (const EdgeCase& c : kEdges)
        EXPECT_EQ(placedEdgeUs(c.edge_us, PicturesAround{c.on_screen_us, c.next_us}, c.interval_us), c.placed_us) << c.what;
}

TEST(PicturesOnScreen, ARangeStartingInsideAHoldShowsTheHeldPictureFirst) {
    using Shown = RangeStartPictures::Shown;
    // Placed inside the hold of the picture from 2.021 s; the next starts at 6.021 s.
    RangeStartPictures held(4'000'000);
    EXPECT_EQ(held.take(1'988'000), Shown::Before);
    EXPECT_EQ(held.take(2'021'000), Shown::Before);
    EXPECT_TRUE(held.onlyBefore());
    EXPECT_EQ(held.take(6'021'000), Shown::KeptFirst);
    EXPECT_EQ(held.take(6'038'000), Shown::Inside);
    EXPECT_FALSE(held.onlyBefore());
    // Placed on a picture (within the half millisecond a container rounds to): that one first.
    RangeStartPictures on_picture(1'000'000);
    EXPECT_EQ(on_picture.take(960'000), Shown::Before);
    EXPECT_EQ(on_picture.take(1'000'400), Shown::First);
    // A file whose pictures start after its sound: the first keeps its own time.
    RangeStartPictures late(0);
    EXPECT_EQ(late.take(25'000), Shown::Inside);
}

}  // namespace pictures_on_screen_test
