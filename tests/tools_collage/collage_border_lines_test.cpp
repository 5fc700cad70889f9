// The border lines of an exported collage, measured on the decoded frame: every edge of every
// cell, at the frame's edge and between cells, is as thick as the width chosen.
#include "tests/support/ffprobe.h"
#include "tests/tools_collage/collage_test_helpers.h"
#include "tools/collage/collage_cell_view.h"

#include <QLabel>
#include <QPushButton>
#include <gtest/gtest.h>

using namespace kestrel::test;

namespace {

constexpr int kWidth = 1920, kHeight = 1080;

// The line's own colour: white, not softened by the cell beside it.
bool white(const std::vector<unsigned char>& rgb, int x, int y) {
    const unsigned char* p = &rgb[(size_t(y) * kWidth + x) * 3];
    return std::min({p[0], p[1], p[2]}) >= 235;
}

// White pixels across a line at `along` (x of a vertical line, y of a horizontal one), counted
// on the row or column `at`, within 40 pixels of the line.
int thickness(const std::vector<unsigned char>& rgb, bool vertical, int line, int at) {
    int count = 0;
    const int limit = vertical ? kWidth : kHeight;
    for (int i = std::max(0, line - 40); i < std::min(limit, line + 40); ++i)
        count += vertical ? white(rgb, i, at) : white(rgb, at, i);
    return count;
}

class CollageBorderLines : public ::testing::TestWithParam<int> {};

}  // namespace

// The reset width (10 points of a 540-line frame) is 10 pixels of the 1080-line export on the
// frame's edges and between cells alike; one cell holds a clip, the others stay black.
TEST_P(CollageBorderLines, EveryLineIsAsThickAsTheWidth) {
    TempDir media, out;
    CollageHarness h;
    h.chooseLayout(GetParam());
    const std::string colours[] = {"red", "lime", "blue", "magenta"};
    const std::string clip[] = {colourClip(media, "0", "red", 0.4), colourClip(media, "1", "lime", 0.4),
                                colourClip(media, "2", "blue", 0.4), colourClip(media, "3", "black", 0.4)};
    for (int i = 0; i < int(h.w().cellViews().size()); ++i) h.fillCell(i, clip[i % 4]);
    click(h.w().resetBorderWidthBtn);
    click(h.w().resetBorderColorBtn);
    ASSERT_EQ(h.w().borderWidthText->text(), "5");

    const std::string written = h.exportTo(out.path());
    ASSERT_FALSE(written.empty()) << h.alerts.join(", ").toStdString();
    const std::vector<unsigned char> frame = decodeFrameRGB(written, 0.2, kWidth, kHeight);
    ASSERT_EQ(frame.size(), size_t(kWidth) * kHeight * 3);

    const int expected = 10;
    const auto spec = h.w().spec();
    for (size_t i = 0; i < spec.cells.size(); ++i) {
        const auto& e = spec.cells[i].show;
        const int left = int(std::lround(e.left * kWidth)), right = int(std::lround(e.right * kWidth));
        const int top = int(std::lround(e.top * kHeight)), bottom = int(std::lround(e.bottom * kHeight));
        const int midX = (left + right) / 2, midY = (top + bottom) / 2;
        const std::string cell = "cell " + std::to_string(i) + " ";
        EXPECT_EQ(thickness(frame, true, left, midY), expected) << cell << "left line at x " << left;
        EXPECT_EQ(thickness(frame, true, right, midY), expected) << cell << "right line at x " << right;
        EXPECT_EQ(thickness(frame, false, top, midX), expected) << cell << "top line at y " << top;
        EXPECT_EQ(thickness(frame, false, bottom, midX), expected) << cell << "bottom line at y " << bottom;
    }
}

// A 2x2 grid (halves) and a 3x3 grid (thirds, lines between pixels).
INSTANTIATE_TEST_SUITE_P(Layouts, CollageBorderLines, ::testing::Values(8, 18));
