/*
 * Checks the editor's trim, rotation, preview and crop arithmetic on plain values, with no window
 * or media file. The crop tests follow one path: a box on the overlay is scaled to video pixels,
 * turned into even margins, and read back as the rectangle the export writes. Crop rectangles
 * count y upwards from the bottom edge, so a top margin is the frame height minus y minus the box
 * height. Impossible input is expected to give an empty optional, an empty rectangle or a clamped
 * number, depending on the function.
 */
#include <gtest/gtest.h>

#include "editor/trim_crop/editor_geometry.h"
#include "session/media/media_probe.h"

using namespace kestrel::editor;

namespace {
// The tolerance absorbs floating-point noise from scaling. A mismatch is reported at the lines in
// here, not at the caller's, so the printed values have to identify the case.
void expectRectNear(const QRectF& a, const QRectF& b, double eps = 0.01) {
    EXPECT_NEAR(a.x(), b.x(), eps);
    EXPECT_NEAR(a.y(), b.y(), eps);
    EXPECT_NEAR(a.width(), b.width(), eps);
    EXPECT_NEAR(a.height(), b.height(), eps);
}
}  // namespace

TEST(EditorGeometry, SplitsSecondsIntoTheFourFields) {
    // 3725.5 splits as 3600 + 2 * 60 + 5 with 500 ms left over. A negative time clamps to zero in
    // each field.
    const struct { float t; TimeParts parts; } cases[] = {
        {0.0f, {0, 0, 0, 0}},   {3725.5f, {1, 2, 5, 500}}, {59.25f, {0, 0, 59, 250}},
        {61.0f, {0, 1, 1, 0}},  {-3.0f, {0, 0, 0, 0}},     {7200.0f, {2, 0, 0, 0}},
    };
    for (const auto& c : cases) EXPECT_EQ(splitSeconds(c.t), c.parts) << c.t;
    EXPECT_DOUBLE_EQ(secondsFromParts({0, 0, 1, 500}), 1.5);
    EXPECT_DOUBLE_EQ(secondsFromParts({1, 2, 5, 500}), 3725.5);
    // The second argument is how many units of the last field make a second: 50 / 100 adds half a
    // second, as 500 does by default.
    EXPECT_DOUBLE_EQ(secondsFromParts({0, 0, 1, 50}, 100), 1.5);
}

TEST(EditorGeometry, QuarterTurnsFollowTheTables) {
    // 360 turns like 0, while an angle outside the table, such as 45, comes back unchanged.
    const int lefts[][2] = {{0, 270}, {90, 0}, {180, 90}, {270, 180}, {360, 270}, {45, 45}};
    for (const auto& c : lefts) EXPECT_EQ(rotateLeft(c[0]), c[1]);
    const int rights[][2] = {{0, 90}, {90, 180}, {180, 270}, {270, 0}, {360, 90}, {-90, -90}};
    for (const auto& c : rights) EXPECT_EQ(rotateRight(c[0]), c[1]);
    // Negative quarter turns swap the sides too; an angle that is no quarter turn, such as 45,
    // keeps them.
    for (int a : {90, 270, -90, -270}) EXPECT_EQ(rotatedSize({1920, 1080}, a), QSizeF(1080, 1920));
    for (int a : {0, 180, 360, 45}) EXPECT_EQ(rotatedSize({1920, 1080}, a), QSizeF(1920, 1080));
}

TEST(EditorGeometry, PictureRectangleFitsInsideThePreview) {
    // The width limits the scale: 800 / 1920 makes the height 450, and the spare 150 is split into
    // 75 above and below.
    expectRectNear(aspectFitRect({1920, 1080}, {0, 0, 800, 600}), {0, 75, 800, 450});
    expectRectNear(aspectFitRect({1080, 1920}, {0, 0, 800, 450}), {273.4375, 0, 253.125, 450});
    EXPECT_EQ(aspectFitRect({0, 0}, {0, 0, 800, 450}), QRectF());
}

TEST(EditorGeometry, OverlayBoxBecomesVideoPixelsAndEvenMargins) {
    // Both axes scale by 2.4 (1920 / 800 and 1080 / 450), so x becomes 100.6 * 2.4 = 241.44.
    const auto px = overlayToVideo({100.6, 50.2, 400, 300}, {800, 450}, {1920, 1080});
    ASSERT_TRUE(px);
    expectRectNear(*px, {241.44, 120.48, 960, 720});
    // The order is left, top, right, bottom. The top margin is 1080 - 120.48 - 720 = 239.52, which
    // rounds down to 238; the bottom one is y itself, 120.48, giving 120.
    const kestrel::model::RECT m = cropMargins(*px, {1920, 1080});
    EXPECT_EQ(m, (kestrel::model::RECT{240, 238, 718, 120}));
    EXPECT_FALSE(overlayToVideo({0, 0, 1, 1}, {0, 0}, {1920, 1080}));
    // The way back starts from the unrounded rectangle; starting from the even margins would shift
    // the box.
    const auto back = videoToOverlay(*px, {1920, 1080}, {800, 450});
    ASSERT_TRUE(back);
    expectRectNear(*back, {100.6, 50.2, 400, 300});
}

TEST(EditorGeometry, MarginsRoundDownToEven) {
    // Negative values round towards zero, so -3.5 gives -2 and not -4.
    const struct { double in; int out; } cases[] = {{3.9, 2}, {4.0, 4}, {-0.5, 0}, {0, 0}, {7.99, 6}, {-3.5, -2}};
    for (const auto& c : cases) EXPECT_EQ(evenMargin(c.in), c.out) << c.in;
}

TEST(EditorGeometry, CropTypesCentreTheirBox) {
    // Type 4 is 16:9: a width of 400 gives a height of 225, and (300 - 225) / 2 = 37.5 centres it.
    expectRectNear(cropTypeRect(4, {400, 300}, {}), {0, 37.5, 400, 225});
    expectRectNear(cropTypeRect(4, {300, 400}, {}), {0, 115.625, 300, 168.75});
    expectRectNear(cropTypeRect(3, {400, 300}, {}), {50, 0, 300, 300});
    expectRectNear(cropTypeRect(1, {400, 300}, {}), {0, 0, 400, 300});
    expectRectNear(cropTypeRect(5, {400, 300}, {}), {115.625, 0, 168.75, 300});
    expectRectNear(cropTypeRect(6, {400, 300}, {}), {0, 0, 400, 300});
    expectRectNear(cropTypeRect(7, {400, 300}, {}), {87.5, 0, 225, 300});
    // An unlisted type hands back the rectangle passed as the third argument.
    const QRectF keep(1, 2, 3, 4);
    EXPECT_EQ(cropTypeRect(9, {400, 300}, keep), keep);
}

TEST(EditorGeometry, SpinStepsStayInTheirRange) {
    EXPECT_EQ(stepCropValue(0, -1, 1080), 0);
    EXPECT_EQ(stepCropValue(1920, +1, 1920), 1920);
    EXPECT_EQ(stepCropValue(0, +1, 1920), 1);
    // The last argument selects the milliseconds limit of 999 instead of 59. Steps stop at the
    // limit without wrapping or carrying.
    EXPECT_EQ(stepTimeValue(59, true, false), 59);
    EXPECT_EQ(stepTimeValue(999, true, true), 999);
    EXPECT_EQ(stepTimeValue(58, true, true), 59);
    EXPECT_EQ(stepTimeValue(0, false, false), 0);
    EXPECT_EQ(stepTimeValue(7, false, true), 6);
}

TEST(EditorGeometry, TypedCropValuesAreCheckedAgainstTheShownPicture) {
    const QSizeF landscape(1920, 1080);
    const QRectF whole(0, 0, 1920, 1080);
    EXPECT_FALSE(applyCropField(CropField::Width, 2000, whole, landscape, false));
    EXPECT_FALSE(applyCropField(CropField::Width, 0, whole, landscape, false));
    // The last argument keeps the aspect: 640 * 1080 / 1920 = 360.
    auto r = applyCropField(CropField::Width, 640, whole, landscape, true);
    ASSERT_TRUE(r);
    EXPECT_DOUBLE_EQ(r->width(), 640);
    EXPECT_DOUBLE_EQ(r->height(), 360);
    // A top or left margin of 0 is a real crop position.
    r = applyCropField(CropField::Top, 0, {0, 0, 960, 540}, landscape, false);
    ASSERT_TRUE(r);
    EXPECT_DOUBLE_EQ(r->y(), 1080 - 540);
    r = applyCropField(CropField::Left, 0, {100, 0, 960, 540}, landscape, false);
    ASSERT_TRUE(r);
    EXPECT_DOUBLE_EQ(r->x(), 0);
    // A left margin as wide as the frame would leave no picture to crop.
    EXPECT_FALSE(applyCropField(CropField::Left, 1920, whole, landscape, false));
    EXPECT_FALSE(applyCropField(CropField::Top, -1, whole, landscape, false));
    // Turned a quarter: the limits are the turned picture's.
    const QSizeF portrait(1080, 1920);
    EXPECT_FALSE(applyCropField(CropField::Width, 1500, {0, 0, 1080, 1920}, portrait, false));
    // 1900 is more than the landscape height of 1080 but fits the turned one of 1920.
    r = applyCropField(CropField::Height, 1900, {0, 0, 1080, 1920}, portrait, false);
    ASSERT_TRUE(r);
    EXPECT_DOUBLE_EQ(r->height(), 1900);
    // Left pushes the width back inside the frame.
    r = applyCropField(CropField::Left, 1000, whole, landscape, false);
    ASSERT_TRUE(r);
    EXPECT_DOUBLE_EQ(r->x() + r->width(), 1920);
}

TEST(EditorGeometry, ThumbnailsAre180High) {
    const struct { int w, h, tw; } cases[] = {{1920, 1080, 320}, {1280, 720, 320}, {720, 480, 270}, {1080, 1920, 101}};
    // The width is cut to whole pixels: 180 * 1080 / 1920 = 101.25 gives 101.
    for (const auto& c : cases) EXPECT_EQ(kestrel::session::thumbnailSize(c.w, c.h), QSize(c.tw, 180)) << c.w << "x" << c.h;
    EXPECT_EQ(kestrel::session::thumbnailSize(0, 0), QSize());
}

TEST(EditorGeometry, TypedCropsLandOnEvenMarginsAndTheWrittenSize) {
    using kestrel::model::RECT;
    const struct {
        QRectF typed;
        QSizeF frame;
        // With topTyped the top margin is fixed first and the bottom takes the remainder; without
        // it the bottom edge stays put. In the second case the top is 240 - 37 - 186 = 17, kept as
        // 16, so the bottom becomes 240 - 16 - 186 = 38.
        bool even, topTyped;
        RECT margins;
        QRectF written;
    } cases[] = {
        // 251 x 187 at the top-left of 320 x 240: sizes round down to even.
        {{0, 0, 251, 187}, {320, 240}, true, false, {0, 54, 70, 0}, {0, 0, 250, 186}},
        // The typed top edge is kept (rounded down to even), the bottom moves.
        {{32, 37, 250, 186}, {320, 240}, true, true, {32, 16, 38, 38}, {32, 38, 250, 186}},
        // An odd frame: the margins stay even and the export drops the odd column and row.
        {{5, 88, 200, 150}, {321, 241}, true, true, {4, 2, 116, 88}, {4, 89, 200, 150}},
        // An encoder that keeps any size writes the odd size as it is.
        {{4, 88, 201, 151}, {321, 241}, false, true, {4, 2, 116, 88}, {4, 88, 201, 151}},
        // Never less than two pixels.
        {{0, 0, 1, 1}, {320, 240}, true, false, {0, 238, 318, 0}, {0, 0, 2, 2}},
    };
    for (const auto& c : cases) {
        const RECT m = marginsForTypedRect(c.typed, c.frame, c.even, c.topTyped);
        EXPECT_EQ(m, c.margins) << c.typed.x() << "," << c.typed.y() << " " << c.typed.width() << "x" << c.typed.height();
        // The expected margins are not negative, so the remainders add up to zero only when each
        // margin is even.
        EXPECT_EQ(m.left % 2 + m.top % 2 + m.right % 2 + m.bottom % 2, 0);
        // The written box is anchored at the left and top. For 321 x 241 the margins leave 201 x
        // 151, written as 200 x 150, so y is 241 - 2 - 150 = 89 although the bottom margin is 88.
        EXPECT_EQ(writtenCropRect(m, c.frame, c.even), c.written);
    }
    EXPECT_EQ(writtenLength(321, true), 320);
    EXPECT_EQ(writtenLength(321, false), 321);
    EXPECT_EQ(writtenLength(1, true), 2);
}
