// A cell's file replaced on disk, while the collage is open, by a file of another shape (a
// landscape clip or photo overwritten by an upright one of the same name): the preview, once
// played, and the export place the new picture as a newly chosen file is placed, filling the
// cell with its shape kept, never squeezed into the shape the old file had. Driven through the window's own controls; the cell's
// middle half is cut out of the export and judged against the new file put through the same fill
// by ffmpeg, so a round circle squeezed into an ellipse fails.
#include "engine/editing/preview_view.h"
#include "tests/support/ffprobe.h"
#include "tests/support/media_fixtures.h"
#include "tests/support/media_oracle.h"
#include "tests/tools_collage/collage_test_helpers.h"
#include "tools/collage/collage_cell_view.h"

#include <QImage>
#include <QPushButton>
#include <cmath>
#include <filesystem>
#include <gtest/gtest.h>

namespace kt = kestrel::test;

namespace collage_replaced_file_test {
namespace {

constexpr int kGrid = 8;  // the layout list's 2 x 2 grid

struct ReplaceCase {
    const char* name;
    const char* extension;
    bool clip;
};

const ReplaceCase kCases[] = {
    {"AClipByAnUprightClip", ".mp4", true},
    {"APhotoByAnUprightPhoto", ".jpg", false},
};

void PrintTo(const ReplaceCase& c, std::ostream* os) { *os << c.name; }

std::string number(double v) { return std::to_string(int(std::lround(v))); }

// A white circle of the given radius in the middle of a black picture of the given size: a clip
// of one second, or a photo.
std::string circle(const kt::TempDir& dir, const std::string& name, const ReplaceCase& c, int width, int height, int radius) {
    const std::string path = dir.file(name + c.extension);
    const std::string size = std::to_string(width) + "x" + std::to_string(height);
    std::string output;
    const std::string command =
        "ffmpeg -hide_banner -loglevel error -nostdin -y -f lavfi -i color=c=black:s=" + size +
        ":r=25:d=1 -vf \"format=yuv420p,geq=lum='if(lt(hypot(X-W/2\\,Y-H/2)\\," + std::to_string(radius) +
        ")\\,235\\,16)':cb=128:cr=128\" " +
        (c.clip ? std::string("-c:v libx264 -pix_fmt yuv420p ") : std::string("-frames:v 1 -q:v 2 ")) + "'" + path + "'";
    if (kt::runCommand(command, &output) != 0) throw std::runtime_error("ffmpeg could not make " + path + ": " + output);
    return path;
}

class CollageReplacedFile : public ::testing::TestWithParam<ReplaceCase> {};

// The box round the light pixels of a cell of the picture (edges in fractions), leaving out a
// margin of 4 % of its height along its sides, where the border lines are drawn.
QRect lightBox(const QImage& picture, const kestrel::session::CellEdges& e) {
    QRect box;
    const int margin = int(0.04 * (e.bottom - e.top) * picture.height()) + 1;
    const int x0 = int(e.left * picture.width()) + margin, x1 = int(e.right * picture.width()) - margin;
    const int y0 = int(e.top * picture.height()) + margin, y1 = int(e.bottom * picture.height()) - margin;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x)
            if (qGray(picture.pixel(x, y)) > 128) box |= QRect(x, y, 1, 1);
    return box;
}

TEST_P(CollageReplacedFile, TheExportFillsTheCellWithTheNewShapeUnsqueezed) {
    const ReplaceCase c = GetParam();
    kt::TempDir media, out;
    const std::string cellFile = circle(media, "cell", c, 320, 180, 20);
    const std::string upright = circle(media, "upright", c, 180, 320, 40);
    kt::CollageHarness h;
    h.chooseLayout(kGrid);
    ASSERT_EQ(h.w().cellViews().size(), 4);
    h.fillCell(0, cellFile);
    ASSERT_TRUE(h.w().cellViews()[0]->holdsFile()) << h.alerts.join(", ").toStdString();

    // Overwritten in place, as a copy over it from a file manager or a terminal does.
    std::filesystem::copy_file(upright, cellFile, std::filesystem::copy_options::overwrite_existing);

    const std::string written = h.exportTo(out.path());
    ASSERT_FALSE(written.empty()) << h.alerts.join(", ").toStdString();
    EXPECT_TRUE(kt::decodesCleanly(written));
    const kt::ProbedMedia probed = kt::ffprobe(written);
    ASSERT_NE(probed.firstOf("video"), nullptr);
    const int frameW = probed.firstOf("video")->width, frameH = probed.firstOf("video")->height;

    // The cell's middle half, clear of the border; the new file as it fills the cell: scaled by
    // the larger of the two ratios, its middle kept.
    const auto& show = h.w().cellViews()[0]->cell.show;
    const double cellW = (show.right - show.left) * frameW, cellH = (show.bottom - show.top) * frameH;
    const double partW = std::floor(cellW / 4) * 2, partH = std::floor(cellH / 4) * 2;
    const double scale = std::max(cellW / 180, cellH / 320);
    const double filledW = std::round(180 * scale), filledH = std::round(320 * scale);
    kt::FrameSource cell = kt::framesOf(written, 10, 11);
    cell.filter = "crop=" + number(partW) + ":" + number(partH) + ":" + number(show.left * frameW + (cellW - partW) / 2) +
                  ":" + number(show.top * frameH + (cellH - partH) / 2);
    kt::FrameSource wanted = kt::framesOf(upright, 0, 1);
    wanted.filter = "scale=" + number(filledW) + ":" + number(filledH) + ",crop=" + number(partW) + ":" + number(partH) + ":" +
                    number((filledW - partW) / 2) + ":" + number((filledH - partH) / 2);
    EXPECT_TRUE(kt::framesMatch(cell, wanted, kt::CompareOptions{25, 0.85, false}));
}

TEST_P(CollageReplacedFile, ThePreviewShowsTheNewShapeUnsqueezedOncePlayIsPressed) {
    const ReplaceCase c = GetParam();
    kt::TempDir media;
    const std::string cellFile = circle(media, "cell", c, 320, 180, 20);
    const std::string upright = circle(media, "upright", c, 180, 320, 40);
    kt::CollageHarness h;
    h.chooseLayout(kGrid);
    ASSERT_EQ(h.w().cellViews().size(), 4);
    h.fillCell(0, cellFile);
    ASSERT_TRUE(h.w().cellViews()[0]->holdsFile()) << h.alerts.join(", ").toStdString();
    std::filesystem::copy_file(upright, cellFile, std::filesystem::copy_options::overwrite_existing);
    kt::click(h.w().playBtn);

    // The new circle spans 80/180 of the cell's width and fits its height: it shows whole, as wide
    // as tall; squeezed into the old shape it would be 3.2 times wider than tall, and the old
    // file's circle spans 40/320 of it.
    auto* view = h.w().playerFrame()->findChild<kestrel::editing::PreviewView*>();
    ASSERT_NE(view, nullptr);
    const kestrel::session::CellEdges show = h.w().cellViews()[0]->cell.show;
    QRect box;
    double wantedW = 0;
    const bool round = kt::waitUntil(
        [&] {
            const QImage picture = view->picture();
            if (picture.isNull()) return false;
            box = lightBox(picture, show);
            wantedW = (show.right - show.left) * picture.width() * 80 / 180;
            return box.height() > 10 && std::abs(double(box.width()) / box.height() - 1.0) < 0.1 &&
                   std::abs(box.width() - wantedW) < 0.1 * wantedW;
        },
        20000);
    EXPECT_TRUE(round) << "the circle shows " << box.width() << " x " << box.height() << " px in the preview, want "
                       << std::lround(wantedW) << " px across";
}

INSTANTIATE_TEST_SUITE_P(Files, CollageReplacedFile, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<ReplaceCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace collage_replaced_file_test
