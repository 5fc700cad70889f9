/*
 * Checks the button at two levels. The look tests call free functions with plain values and
 * compare the picture, colour or place they choose, without a widget. The others build a real
 * button, send it mouse, enter and leave events, and read the outcome from its state, its
 * callbacks and the pixels of a grab. None of them shows the button on screen, so sizes are set by
 * hand before positions or pixels matter.
 */
#include <gtest/gtest.h>

#include <QPainter>
#include <QTest>

#include "tests/support/user_input.h"
#include "tests/widgets/widget_test_helpers.h"
#include "widgets/zor_button.h"

using namespace kestrel::widgets;
using widgets_test::pixelAt;
using widgets_test::solidPixmap;

namespace {

// Widths 1 to 5 stand for normal, hover, pressed, selected and disabled, in the order of the
// initialisers. The expected widths in the look test depend on this order.
ZorPictures fivePictures() {
    // Distinct sizes tell the pictures apart.
    return ZorPictures{solidPixmap({1, 1}, Qt::red), solidPixmap({2, 2}, Qt::red), solidPixmap({3, 3}, Qt::red),
                       solidPixmap({4, 4}, Qt::red), solidPixmap({5, 5}, Qt::red)};
}

// A null pointer counts as width 0, which no picture of the set has, so a missing picture fails
// the comparison instead of crashing the test.
int pictureWidth(const QPixmap* p) { return p ? p->width() : 0; }

}  // namespace

// Disabled is decided first, then selected, pressed and hover, with normal last. A state whose
// picture is unset falls back to the normal picture: selected without a selected picture gives
// width 1. The state flags stand in the order enabled, hover, pressed, selected.
TEST(ZorButtonLook, ContentPictureFollowsStateWithFallbacks) {
    const ZorPictures all = fivePictures();
    ZorPictures normalOnly;
    normalOnly.normal = all.normal;
    ZorPictures noSelected = all;
    noSelected.selected = QPixmap();
    struct Case { const ZorPictures* pictures; ZorStateInput state; int width; };
    const Case cases[] = {
        {&all, {true, false, false, false}, 1},   // normal
        {&all, {true, true, false, false}, 2},    // hover
        {&all, {true, true, true, false}, 3},     // hover while pressed shows the pressed picture
        {&all, {true, false, true, false}, 3},    // pressed
        {&all, {true, false, false, true}, 4},    // selected
        {&all, {true, true, true, true}, 4},      // selected wins in every enabled state
        {&all, {false, false, false, true}, 5},   // disabled
        {&normalOnly, {true, true, true, false}, 1},
        {&normalOnly, {false, false, false, false}, 1},
        {&noSelected, {true, false, false, true}, 1},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(pictureWidth(zorContentPicture(*c.pictures, c.state)), c.width)
            << c.state.enabled << c.state.hover << c.state.pressed << c.state.selected;
    }
    // Backgrounds have no fallback.
    EXPECT_EQ(zorBackgroundPicture(normalOnly, {true, true, false, false}), nullptr);
    // Backgrounds follow the same order of states: pressed wins over hover here too.
    EXPECT_EQ(pictureWidth(zorBackgroundPicture(all, {true, true, true, false})), 3);
}

// Each step turns on one more flag, so each colour has to win over the ones before it. With
// enabled off, the disabled colour wins even though hover, pressed and selected are all set.
TEST(ZorButtonLook, TitleColourPrecedence) {
    ZorTextColors colors{Qt::white, Qt::green, Qt::blue, Qt::yellow, QColor()};
    EXPECT_EQ(zorTitleColor(colors, {true, false, false, false}), QColor(Qt::white));
    EXPECT_EQ(zorTitleColor(colors, {true, true, false, false}), QColor(Qt::green));
    EXPECT_EQ(zorTitleColor(colors, {true, true, true, false}), QColor(Qt::blue));
    EXPECT_EQ(zorTitleColor(colors, {true, true, true, true}), QColor(Qt::yellow));
    // The disabled colour is still unset at this point, so the built-in grey is expected and not
    // the normal colour, unlike the unset hover colour below.
    EXPECT_EQ(zorTitleColor(colors, {false, true, true, true}), QColor(173, 173, 173));
    colors.disable = Qt::cyan;
    EXPECT_EQ(zorTitleColor(colors, {false, false, false, false}), QColor(Qt::cyan));
    colors.on = QColor();  // unset hover colour keeps the normal one
    EXPECT_EQ(zorTitleColor(colors, {true, true, false, false}), QColor(Qt::white));
}

// Every row places a 30 x 15 text in 100 x 40 bounds. Centred across, the text starts at (100 -
// 30) / 2 = 35. Centred down, it starts at 12.5, except in the plain row without picture, icon
// space or insets, which expects a whole 12.
TEST(ZorButtonLook, TitleAndPicturePlacement) {
    const QSizeF bounds(100, 40);
    const QRectF text(0, 0, 30, 15);
    struct Case {
        const char* what;
        QSizeF picture;
        ImagePosition position;
        qint64 contentPosition;
        float leftIcon;
        std::optional<kestrel::widgets::ZorPosition> inset;
        QRectF title;
        QPointF pictureAt;
    };
    // The centred block is 20 + 30 = 50 wide, so the picture starts at 25 and the title at 45.
    // With the picture at the right edge, the title is centred in the remaining 80: (80 - 30) / 2
    // = 25. Icon space of 10 makes a block of 40 that starts at 30, which puts the text at 40. A
    // right inset of 6 gives 100 - 6 - 30 = 64.
    const Case cases[] = {
        {"centred, no picture", {}, ImagePosition::NoImage, 0, 0, std::nullopt, {35, 12, 30, 15}, {35, 20}},
        {"picture above", {20, 10}, ImagePosition::ImageAbove, 0, 0, std::nullopt, {35, 25, 30, 15}, {40, 0}},
        {"picture leading", {20, 10}, ImagePosition::ImageLeading, 0, 0, std::nullopt, {20, 12.5, 30, 15}, {0, 16}},
        {"centred block", {20, 10}, ImagePosition::NoImage, 0, 0, std::nullopt, {45, 12.5, 30, 15}, {25, 15}},
        {"picture at left edge", {20, 10}, ImagePosition::NoImage, 1, 0, std::nullopt, {20, 12.5, 30, 15}, {0, 15}},
        {"picture at right edge", {20, 10}, ImagePosition::NoImage, 2, 0, std::nullopt, {25, 12.5, 30, 15}, {80, 15}},
        {"left icon space", {}, ImagePosition::NoImage, 0, 10, std::nullopt, {40, 12.5, 30, 15}, {35, 20}},
        // A negative left icon counts as 0 in the width but still moves the text.
        {"negative left icon", {}, ImagePosition::NoImage, 0, -10, std::nullopt, {25, 12.5, 30, 15}, {35, 20}},
        {"insets left and top", {}, ImagePosition::NoImage, 0, 0, kestrel::widgets::ZorPosition(5, 8, 0, 0), {8, 5, 30, 15}, {35, 20}},
        {"inset right", {}, ImagePosition::NoImage, 0, 0, kestrel::widgets::ZorPosition(0, 0, 3, 6), {64, 12.5, 30, 15}, {35, 20}},
    };
    for (const Case& c : cases) {
        ZorLayoutInput in;
        in.bounds = bounds;
        in.text = text;
        in.picture = c.picture;
        in.imagePosition = c.position;
        in.contentImagePosition = c.contentPosition;
        in.leftIconWidth = c.leftIcon;
        in.titlePosition = c.inset;
        EXPECT_EQ(zorTitleRect(in), c.title) << c.what;
        // Rows without a picture still fill in pictureAt, but that value is not compared.
        if (!c.picture.isEmpty()) {
            EXPECT_EQ(zorPictureOrigin(in), c.pictureAt) << c.what;
        }
    }
}

// The block runs on release although its setter speaks of mouse down. A press only sets the down
// state; the release clears it, turns the on state on and passes the button itself to the block.
TEST(ZorButton, ClickRunsBlockOnceOnReleaseOverEnabledButton) {
    ZorButton button;
    button.resize(80, 30);
    int clicks = 0;
    ZorButton* sender = nullptr;
    button.setMouseDownAction([&](ZorButton* b) { ++clicks; sender = b; });

    QTest::mousePress(&button, Qt::LeftButton, {}, QPoint(10, 10));
    EXPECT_TRUE(button.isDown());
    EXPECT_FALSE(button.isOn());
    EXPECT_EQ(clicks, 0);  // nothing on press
    QTest::mouseRelease(&button, Qt::LeftButton, {}, QPoint(10, 10));
    EXPECT_FALSE(button.isDown());
    EXPECT_TRUE(button.isOn());
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(sender, &button);

    // Press, drag out, release: the press is dropped.
    QTest::mousePress(&button, Qt::LeftButton, {}, QPoint(10, 10));
    // The button is 80 wide, so x = 200 lies outside it. The release there must clear the down
    // state without a second click.
    QTest::mouseMove(&button, QPoint(200, 10));
    QTest::mouseRelease(&button, Qt::LeftButton, {}, QPoint(200, 10));
    EXPECT_FALSE(button.isDown());
    EXPECT_EQ(clicks, 1);

    // A disabled button runs nothing.
    button.setEnabled(false);
    QTest::mouseClick(&button, Qt::LeftButton, {}, QPoint(10, 10));
    EXPECT_EQ(clicks, 1);
}

// The press at x = 150 lies outside the first width of 20 and inside the new width of 200. A
// button that kept its first bounds would drop this click.
TEST(ZorButton, HoverFollowsCurrentBoundsAfterResize) {
    ZorButton button;
    button.resize(20, 20);
    int clicks = 0;
    button.setMouseDownAction([&](ZorButton*) { ++clicks; });
    button.resize(200, 20);
    // A press far beyond the first bounds, with a small drag inside the new ones, still clicks.
    QTest::mousePress(&button, Qt::LeftButton, {}, QPoint(150, 10));
    QTest::mouseMove(&button, QPoint(160, 12));
    QTest::mouseRelease(&button, Qt::LeftButton, {}, QPoint(160, 12));
    EXPECT_EQ(clicks, 1);
}

// Both blocks are counted over two rounds of enter and leave. The second round comes after
// disabling, so the counts must stay at 1.
TEST(ZorButton, EnterAndExitBlocksOnlyWhileEnabled) {
    ZorButton button;
    button.resize(50, 20);
    int entered = 0, exited = 0;
    button.setMouseEntered([&](ZorButton*) { ++entered; });
    button.setMouseExited([&](ZorButton*) { ++exited; });
    kestrel::test::sendEnter(&button);
    EXPECT_TRUE(button.isUp());
    EXPECT_TRUE(button.isCanMouseUp());
    kestrel::test::sendLeave(&button);
    EXPECT_FALSE(button.isUp());
    EXPECT_EQ(entered, 1);
    EXPECT_EQ(exited, 1);
    button.setEnabled(false);
    kestrel::test::sendEnter(&button);
    kestrel::test::sendLeave(&button);
    EXPECT_EQ(entered, 1);
    EXPECT_EQ(exited, 1);
}

// Values 0 to 4 enable the button and clear the up state; 1 then sets on, 2 down and 3 selected,
// while 0 and 4 set none of these. Each round starts from a fresh button that is disabled and up,
// so that the reset can be seen.
TEST(ZorButton, ButtonStateTable) {
    struct Case { unsigned value; bool down, on, selected; };
    const Case cases[] = {{0, false, false, false}, {1, false, true, false}, {2, true, false, false},
                          {3, false, false, true}, {4, false, false, false}};
    for (const Case& c : cases) {
        ZorButton button;
        button.setEnabled(false);
        button.setIsUp(true);
        button.setButtonState(c.value);
        EXPECT_TRUE(button.isEnabled()) << c.value;
        EXPECT_FALSE(button.isUp()) << c.value;
        EXPECT_EQ(button.isDown(), c.down) << c.value;
        EXPECT_EQ(button.isOn(), c.on) << c.value;
        EXPECT_EQ(button.selected(), c.selected) << c.value;
    }
    // A value past the table changes nothing: the button stays disabled and selected.
    ZorButton button;
    button.setEnabled(false);
    button.setSelected(true);
    button.setButtonState(5);
    EXPECT_FALSE(button.isEnabled());
    EXPECT_TRUE(button.selected());
}

TEST(ZorButton, DrawsBackgroundTitleInWhiteAndBorderOnlyWithRadius) {
    ZorButton button;
    button.resize(60, 30);
    button.setBackGroundColor(QColor(10, 20, 30));
    button.setBordColor(Qt::red);
    button.setBorderWidth(3);
    // Radius 0: no border, the corner is the fill.
    EXPECT_EQ(pixelAt(&button, {0, 0}), QColor(10, 20, 30));
    button.setCornerRadius(4);
    // The point is in the middle of the top edge, clear of the rounded corners and within the 3
    // pixel border.
    EXPECT_EQ(pixelAt(&button, {30, 1}), QColor(Qt::red));

    ZorButton titled;
    titled.resize(60, 30);
    titled.setContentTitle("Go");
    EXPECT_FALSE(titled.contentColor().isValid());
    // The title colour is unset until the first painting fills in white, so the grab has to come
    // between the two checks.
    titled.grab();
    EXPECT_EQ(titled.contentColor(), QColor(Qt::white));
    EXPECT_TRUE(titled.title().isEmpty());

    // Disabled fill colour replaces the normal one.
    button.setDisAblebackGroundColor(QColor(1, 2, 3));
    button.setEnabled(false);
    EXPECT_EQ(pixelAt(&button, {30, 15}), QColor(1, 2, 3));
}

// A check box's picture is a box with empty room on its right, where a title drawn after it
// starts. Right to left (Arabic) the title comes first: the room must lie between it and the box
// there too, never with the title touching the box.
TEST(ZorButton, CheckBoxTitleKeepsItsRoomFromTheBoxInBothDirections) {
    // The box fills the left 16 of 20 columns, which leaves 4 transparent ones as its room.
    QPixmap picture(20, 16);
    picture.fill(Qt::transparent);
    {
        // The inner scope ends the painter before the pixmap is read below.
        QPainter painter(&picture);
        painter.fillRect(QRect(0, 0, 16, 16), QColor(0, 0, 255));
    }
    EXPECT_EQ(zorEmptyWidthOnRight(picture), 4);
    // First and last columns in which the box or the text has ink; -1 means none was found.
    struct Ink { int boxLeft = -1, boxRight = -1, textLeft = -1, textRight = -1; };
    // Renders the check box in one direction and measures it by colour: the box is blue, the text
    // red and the background black, so each pixel can be told apart.
    const auto inkOf = [&](Qt::LayoutDirection direction) {
        ZorButton box;
        box.setLayoutDirection(direction);
        box.setImagePosition(ImagePosition::ImageLeading);
        box.setNormalImage(picture);
        box.setBackGroundColor(Qt::black);
        box.setContentColor(QColor(255, 0, 0));
        box.setContentTitle(QString::fromUtf8("\u0625\u0639\u0627\u062f\u0629 Re-encode"));
        // The width is the picture plus the title's advance plus 2 spare pixels. With so little
        // slack, a gap of 3 or more columns has to come from the picture's own empty room.
        box.resize(20 + QFontMetrics(box.font()).horizontalAdvance(box.contentTitle()) + 2, 20);
        const QImage shown = box.grab().toImage();
        Ink ink;
        // Columns are scanned from left to right, so the first hit is the left edge and the latest
        // hit the right edge.
        for (int x = 0; x < shown.width(); ++x)
            for (int y = 0; y < shown.height(); ++y) {
                const QColor c = shown.pixelColor(x, y);
                int& first = c.blue() > 128 ? ink.boxLeft : ink.textLeft;
                int& last = c.blue() > 128 ? ink.boxRight : ink.textRight;
                // Background and faint edges of letters are skipped before either reference is
                // written to.
                if (c.blue() <= 128 && c.red() <= 64) continue;
                if (first < 0) first = x;
                last = x;
            }
        return ink;
    };
    const Ink leftToRight = inkOf(Qt::LeftToRight);
    const Ink rightToLeft = inkOf(Qt::RightToLeft);
    // Without any text ink the gaps below would be computed from -1 and mean nothing, so the test
    // stops here.
    ASSERT_GE(leftToRight.textLeft, 0);
    ASSERT_GE(rightToLeft.textLeft, 0);
    // Counts the empty columns strictly between the two: a box ending at 15 and text starting at
    // 20 give 20 - 15 - 1 = 4.
    const int roomLeftToRight = leftToRight.textLeft - leftToRight.boxRight - 1;
    const int roomRightToLeft = rightToLeft.boxLeft - rightToLeft.textRight - 1;
    EXPECT_LT(leftToRight.boxRight, leftToRight.textLeft);
    EXPECT_LT(rightToLeft.textRight, rightToLeft.boxLeft);
    EXPECT_GE(roomLeftToRight, 3);
    EXPECT_GE(roomRightToLeft, 3) << "the title ends at " << rightToLeft.textRight << ", the box starts at " << rightToLeft.boxLeft;
    // The gap may differ by one column between the directions, since letters need not fill their
    // advance to the edge.
    EXPECT_NEAR(roomRightToLeft, roomLeftToRight, 1);
    // All 16 blue columns must be there, so the room was not gained by cutting the box.
    EXPECT_EQ(rightToLeft.boxRight, 16 + rightToLeft.boxLeft - 1) << "the whole box is drawn";
}
