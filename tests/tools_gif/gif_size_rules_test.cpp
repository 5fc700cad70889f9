// The settings panel's arithmetic: pixel and percentage sizes kept in step, link on and off,
// bounded sides, photo sides and frame rates.
#include "session/export/gif/gif_limits.h"
#include "tools/gif/gif_photo_list.h"
#include "tools/gif/gif_size_rules.h"

#include <gtest/gtest.h>

namespace kestrel::tools::gif {
namespace {

// Each row commits one value to a fresh size of a 1920 x 1080 source and checks all four results,
// so a side that should stay is tested along with the one that moves.
TEST(GifSizeRules, CommitsFollowThePanelTable) {
    struct Case {
        const char* what;
        SizeUnit unit;
        bool linked, width;
        int64_t typed;
        // Expected width and height in pixels, then their percentages of the source rounded to
        // nearest: 300 of 1920 is 15.6, so an untouched width reads 16.
        int64_t w, h, pw, ph;
    };
    // Derived pixels are cut down, not rounded: 641 * 1080 / 1920 is 360.56 and gives 360. A typed
    // 0 ends at 2 x 2, although 2 * 1080 / 1920 alone would give a height of 1. The huge
    // percentage stops at 213, the largest whole one that keeps 1920 within 4096, and the width
    // follows from it: 1920 * 213 / 100 gives 4089, not the 4096 of the pixel row.
    const Case cases[] = {
        {"pixel width, linked: kept odd, height follows", SizeUnit::Pixel, true, true, 641, 641, 360, 33, 33},
        {"pixel width, unlinked: height stays", SizeUnit::Pixel, false, true, 961, 961, 168, 50, 16},
        {"pixel height, linked: width follows", SizeUnit::Pixel, true, false, 541, 961, 541, 50, 50},
        {"percent width, linked: odd sides kept", SizeUnit::Proportion, true, true, 13, 249, 140, 13, 13},
        {"percent width, unlinked: half the source", SizeUnit::Proportion, false, true, 50, 960, 168, 50, 16},
        {"percent height over 100 is 100", SizeUnit::Proportion, false, false, 150, 300, 1080, 16, 100},
        {"percent width, linked", SizeUnit::Proportion, true, true, 25, 480, 270, 25, 25},
        {"zero or letters give the smallest size", SizeUnit::Pixel, true, true, 0, 2, 2, 1, 1},
        {"a huge pixel width is capped", SizeUnit::Pixel, false, true, 100000, session::kGifMaxSide, 168, 213, 16},
        {"a huge percentage is capped", SizeUnit::Proportion, false, true, 100000, 4089, 168, 213, 16},
    };
    for (const Case& c : cases) {
        OutputSize size = initialGifSize(1920, 1080);
        // The unlinked rows expect 168 or 300 to survive, so a changed starting size stops the
        // test here instead of looking like a wrong commit.
        ASSERT_EQ(size.width, 300);
        ASSERT_EQ(size.height, 168);
        if (c.width) commitWidth(size, c.unit, c.linked, c.typed);
        else commitHeight(size, c.unit, c.linked, c.typed);
        EXPECT_EQ(size.width, c.w) << c.what;
        EXPECT_EQ(size.height, c.h) << c.what;
        EXPECT_EQ(size.widthPercent, c.pw) << c.what;
        EXPECT_EQ(size.heightPercent, c.ph) << c.what;
    }
}

// While a size is typed the field takes the value at once (at least 1) and, linked, the other
// side follows; neither is made even (a GIF needs no even sides).
TEST(GifSizeRules, TypingFollowsTheLiveTable) {
    struct Case {
        const char* what;
        SizeUnit unit;
        bool linked, width;
        int64_t typed;
        int64_t w, h, pw, ph;
    };
    // Typing has a lower floor than a commit: for a width of 0 the result is 1 x 1, not 2 x 2, and
    // the percentages stay at 1 too.
    const Case cases[] = {
        {"pixel width, linked: height follows, not even", SizeUnit::Pixel, true, true, 641, 641, 360, 33, 33},
        {"pixel width 0 is 1", SizeUnit::Pixel, true, true, 0, 1, 1, 1, 1},
        {"pixel width, unlinked: height stays", SizeUnit::Pixel, false, true, 961, 961, 168, 50, 16},
        {"pixel height, linked: width follows", SizeUnit::Pixel, true, false, 541, 961, 541, 50, 50},
        {"percent width, unlinked", SizeUnit::Proportion, false, true, 50, 960, 168, 50, 16},
        {"percent width, linked", SizeUnit::Proportion, true, true, 25, 480, 270, 25, 25},
        {"percent height, linked", SizeUnit::Proportion, true, false, 50, 960, 540, 50, 50},
    };
    for (const Case& c : cases) {
        OutputSize size = initialGifSize(1920, 1080);
        if (c.width) typedWidth(size, c.unit, c.linked, c.typed);
        else typedHeight(size, c.unit, c.linked, c.typed);
        EXPECT_EQ(size.width, c.w) << c.what;
        EXPECT_EQ(size.height, c.h) << c.what;
        EXPECT_EQ(size.widthPercent, c.pw) << c.what;
        EXPECT_EQ(size.heightPercent, c.ph) << c.what;
    }
}

// The unlinked commit leaves 1000 x 168, which is not the source's shape, until linking rewrites
// the height. Both percentages then round to 52.
TEST(GifSizeRules, LinkTurnedOnMakesTheHeightFollowTheWidth) {
    OutputSize size = initialGifSize(1920, 1080);
    commitWidth(size, SizeUnit::Pixel, false, 1000);
    linkTurnedOn(size);
    EXPECT_EQ(size.height, 562);  // 1000 * 1080 / 1920, not made even
    EXPECT_EQ(size.heightPercent, size.widthPercent);
}

TEST(GifSizeRules, StartingSizesAndBounds) {
    // The longer side starts at 300 whichever way the source is turned.
    OutputSize portrait = initialGifSize(1080, 1920);
    EXPECT_EQ(portrait.width, 168);
    EXPECT_EQ(portrait.height, 300);
    // Pictures are held to the maximum with the shape kept: 7680 comes down to 4096, and 4320 *
    // 4096 / 7680 is 2304.
    OutputSize pictures = initialPictureSize(7680, 4320);
    EXPECT_EQ(pictures.width, session::kGifMaxSide);
    EXPECT_EQ(pictures.height, 2304);
    int64_t w = 0, h = 0;
    initialPhotoSize(320, 240, &w, &h);
    EXPECT_EQ(w, 300);
    EXPECT_EQ(h, 225);
    EXPECT_EQ(commitPhotoSide(301), 301);
    EXPECT_EQ(commitPhotoSide(0), 2);
    EXPECT_EQ(commitPhotoSide(50000), session::kGifMaxSide);
    // A committed rate is held between 1 and 120 and loses its fraction, so 12.7 becomes 12, not
    // 13.
    EXPECT_EQ(commitFps(125), 120.0);
    EXPECT_EQ(commitFps(0), 1.0);
    EXPECT_EQ(commitFps(-3), 1.0);
    EXPECT_EQ(commitFps(12.7), 12.0);
    EXPECT_EQ(session::clampGifSide(301), 301);
    EXPECT_EQ(session::clampGifSide(1), 2);
    EXPECT_EQ(session::clampGifFps(500), 120.0);
}

// The result keeps the chosen order and each path's own spelling; jpgx and jp catch a match on
// only part of an extension.
TEST(GifPhotoFilter, ExtensionsAreComparedWholeAndLowerCased) {
    const QStringList chosen = {"/p/A.JPG", "/p/b.Png", "/p/c.TIFF", "/p/notes.txt", "/p/d.jpgx", "/p/e.jp", "/p/noext"};
    EXPECT_EQ(acceptedPhotos(chosen), (QStringList{"/p/A.JPG", "/p/b.Png", "/p/c.TIFF"}));
}

}  // namespace
}  // namespace kestrel::tools::gif
