// The collage over the media matrix: the smallest frame (540x1080) chosen in its box, the first
// layout clicked, the row put into the first cell through the panel a click on the empty cell
// opens, exported. The cell shows what a player shows of the row, filling the cell and cut to
// its shape about the middle: its middle half is judged frame by frame against the same part
// of the row's reference (upright, square pixels), so a turned or squeezed source shows.
#include "tests/support/ffprobe.h"
#include "tests/support/oracle/field_check.h"
#include "tests/support/interlaced_media.h"
#include "tests/support/media_matrix.h"
#include "tests/support/media_oracle.h"
#include "tests/tools_collage/collage_test_helpers.h"
#include "tools/collage/collage_cell_view.h"

#include <QComboBox>
#include <cmath>
#include <gtest/gtest.h>
#include <map>

namespace kt = kestrel::test;
using namespace kestrel::tools::collage;

namespace collage_matrix_journey_test {

constexpr int kSmallestFrame = 6;  // 1:2, 540x1080
constexpr int kW = 540, kH = 1080;
// The collage is written at 30 frames a second, the rows at 25: at 0.4 s and 0.8 s both have a
// frame (output frames 12 and 24 show source frames 10 and 20).
constexpr int kOutputFrames[] = {12, 24}, kSourceFrames[] = {10, 20};

std::string number(double v) { return std::to_string(int(std::lround(v))); }

// Rows a mend elsewhere is waiting for, each with the reason.
const std::map<std::string, std::string> kCollageRowsWaiting = {};

class CollageMatrixJourney : public ::testing::TestWithParam<std::string> {};

TEST_P(CollageMatrixJourney, ACellShowsTheRowAsAPlayerShowsIt) {
    const auto waiting = kCollageRowsWaiting.find(GetParam());
    if (waiting != kCollageRowsWaiting.end()) GTEST_SKIP() << waiting->second;
    const kt::MatrixRow& row = kt::matrixRow(GetParam());
    kt::TempDir media, out;
    kt::CollageHarness h;
    h.choose(h.w().aspectBox, kSmallestFrame);
    ASSERT_EQ(h.w().aspectIndex(), kSmallestFrame);
    h.chooseLayout(0);
    h.fillCell(0, kt::matrixFileIn(media, row.name));
    ASSERT_TRUE(h.alerts.isEmpty()) << h.alerts.join(", ").toStdString();
    const std::string written = h.exportTo(out.path());
    ASSERT_FALSE(written.empty()) << h.alerts.join(", ").toStdString();
    EXPECT_TRUE(kt::decodesCleanly(written));
    const kt::ProbedMedia probed = kt::ffprobe(written);
    ASSERT_NE(probed.firstOf("video"), nullptr);
    ASSERT_EQ(probed.firstOf("video")->width, kW);
    ASSERT_EQ(probed.firstOf("video")->height, kH);

    // Where the layout puts the cell in the frame; its middle half lies clear of the border.
    const auto& show = h.w().cellViews()[0]->cell.show;
    const double cellW = (show.right - show.left) * kW, cellH = (show.bottom - show.top) * kH;
    const double partW = std::floor(cellW / 4) * 2, partH = std::floor(cellH / 4) * 2;
    const std::string cellPart = "crop=" + number(partW) + ":" + number(partH) + ":" +
                                 number(show.left * kW + (cellW - partW) / 2) + ":" +
                                 number(show.top * kH + (cellH - partH) / 2);
    // The row as shown fills the cell: scaled by the larger of the two ratios, the middle kept.
    const double scale = std::max(cellW / row.display_width, cellH / row.display_height);
    const double fromW = partW / scale, fromH = partH / scale;
    const std::string rowPart = "crop=" + number(fromW) + ":" + number(fromH) + ":" +
                                number((row.display_width - fromW) / 2) + ":" + number((row.display_height - fromH) / 2) +
                                ",scale=" + number(partW) + ":" + number(partH);
    for (int i = 0; i < 2; ++i) {
        kt::FrameSource cell = kt::framesOf(written, kOutputFrames[i], kOutputFrames[i] + 1);
        const int source = row.kind == kt::RowKind::picture ? 0 : kSourceFrames[i];
        kt::FrameSource wanted = kt::framesOf(kt::matrixReference(row.name), source, source + 1);
        cell.filter = cellPart;
        wanted.filter = rowPart;
        EXPECT_TRUE(kt::framesMatch(cell, wanted, kt::CompareOptions{25, 0.85, false}));
    }
}

// A turn, a pixel shape, an EXIF photo and an odd-sized picture: the cell's fill is worked out
// from the shown size, which only these change. One EXIF orientation (both take one turn).
INSTANTIATE_TEST_SUITE_P(Rows, CollageMatrixJourney,
                         ::testing::Values("rotated_90", "anamorphic_pal", "jpeg_exif_6", "odd_size_picture"),
                         [](const auto& info) { return info.param; });

// An interlaced DVD (top field first), NTSC recording (bottom field first) and camcorder's 1080i
// H.264, their fields a field's time apart while a bar sweeps across, in the first cell: the
// collage is written at the clip's field rate and the cell shows whole pictures, one a field.
// The cell's scaling spreads a woven picture's combs beyond what idet sees, so its lines are
// judged against each other across the bar's edges, and the frames of a second of it against
// every field's moment of that second, in order.
class CollageInterlacedJourney : public ::testing::TestWithParam<std::string> {};

TEST_P(CollageInterlacedJourney, ACellShowsWholePictures) {
    const kt::InterlacedClip& clip = kt::interlacedClip(GetParam());
    kt::TempDir media, out;
    kt::CollageHarness h;
    h.choose(h.w().aspectBox, kSmallestFrame);
    ASSERT_EQ(h.w().aspectIndex(), kSmallestFrame);
    h.chooseLayout(0);
    h.fillCell(0, kt::interlacedClipIn(media, clip.name));
    ASSERT_TRUE(h.alerts.isEmpty()) << h.alerts.join(", ").toStdString();
    const std::string written = h.exportTo(out.path());
    ASSERT_FALSE(written.empty()) << h.alerts.join(", ").toStdString();
    EXPECT_TRUE(kt::decodesCleanly(written));

    const auto& show = h.w().cellViews()[0]->cell.show;
    const double cellW = (show.right - show.left) * kW, cellH = (show.bottom - show.top) * kH;
    const double partW = std::floor(cellW / 4) * 2, partH = std::floor(cellH / 4) * 2;
    const std::string cellPart = "crop=" + number(partW) + ":" + number(partH) + ":" +
                                 number(show.left * kW + (cellW - partW) / 2) + ":" +
                                 number(show.top * kH + (cellH - partH) / 2);
    kt::FrameSource cell(written);
    cell.filter = cellPart;
    const kt::CombCheck combs = kt::combsAcrossMovingEdge(cell);
    EXPECT_TRUE(combs.ok()) << combs.describe();
    const double scale = std::max(cellW / clip.display_width, cellH / clip.display_height);
    const double fromW = partW / scale, fromH = partH / scale;
    const std::string clipPart = "crop=" + number(fromW) + ":" + number(fromH) + ":" +
                                 number((clip.display_width - fromW) / 2) + ":" +
                                 number((clip.display_height - fromH) / 2) + ",scale=" + number(partW) + ":" +
                                 number(partH);
    const kt::ProbedMedia probed = kt::ffprobe(written);
    ASSERT_NE(probed.firstOf("video"), nullptr);
    EXPECT_EQ(probed.firstOf("video")->avg_frame_rate, clip.top_first ? "50/1" : "60000/1001");
    // The collage's frames from 0.5 s to 1.5 s, each the field on screen then: a field before or
    // after it would stand the bar a field's step (12 pixels) off, under 15 dB in the cell's middle;
    // the deinterlacer's own traces about a moving edge stay above 20 dB.
    const double field_rate = 2 * clip.fps;
    const int first = int(std::lround(0.5 * field_rate)), end = int(std::lround(1.5 * field_rate));
    kt::FrameSource judged = kt::framesOf(written, first, end);
    kt::FrameSource wanted = kt::framesOf(kt::interlacedClipFieldMoments(clip.name), first, end);
    judged.filter = cellPart;
    wanted.filter = clipPart;
    EXPECT_TRUE(kt::framesMatch(judged, wanted, kt::CompareOptions{20, 0.85, false}));
    // Two of them, a frame's first field each, as close to the source as before.
    for (const double at_s : {0.7, 1.5}) {
        const int field = 2 * int(std::lround(at_s * clip.fps));
        kt::FrameSource shown = kt::framesOf(written, field, field + 1);
        kt::FrameSource moment = kt::framesOf(kt::interlacedClipFieldMoments(clip.name), field, field + 1);
        shown.filter = cellPart;
        moment.filter = clipPart;
        EXPECT_TRUE(kt::framesMatch(shown, moment, kt::CompareOptions{30, 0.9, false}));
    }
}

std::vector<std::string> interlacedCellClips() {
    std::vector<std::string> names = kt::interlacedClipNames();
    names.push_back(kt::camcorderFieldClip().name);
    names.push_back(kt::hevcFieldClip().name);
    return names;
}

INSTANTIATE_TEST_SUITE_P(Clips, CollageInterlacedJourney, ::testing::ValuesIn(interlacedCellClips()),
                         [](const auto& info) { return info.param; });

}  // namespace
