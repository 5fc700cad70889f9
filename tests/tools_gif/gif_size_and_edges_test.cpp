// The GIF maker's size fields and the edges of what it writes: a typed width stays as typed when
// the focus passes through the height field, a picture fills its GIF to the last row and column
// (the sizes offered are whole pixels, the source's shape mostly is not), and the photo list
// shows photos stored turned as a viewer shows them.
#include "export/ui/start_export_window_controller.h"
#include "tests/support/ffprobe.h"
#include "tests/support/media_fixtures.h"
#include "tests/support/media_oracle.h"
#include "tests/support/temp_dir.h"
#include "tests/support/user_input.h"
#include "tests/tools_gif/gif_window_helpers.h"
#include "tools/gif/gif_photo_grid.h"
#include "tools/gif/gif_view_controller.h"
#include "widgets/dialogs/open_panel.h"
#include "widgets/image_view.h"
#include "widgets/material_collection_item.h"
#include "widgets/rd_text_field.h"
#include "widgets/zor_button.h"

#include <QApplication>
#include <QDir>
#include <QTest>
#include <gtest/gtest.h>

namespace gif_size_and_edges_test {
namespace {

namespace kt = kestrel::test;
using gif::GIFViewController;

class GifSizeAndEdges : public kt::GifExportTest {
protected:
    // A silent clip of 1 s, stored w x h with the rotation tag given.
    std::string silentClip(const std::string& name, int w, int h, int rotation = 0, const std::string& source = "testsrc2") {
        std::string path = dir_.file(name);
        kt::FixtureSpec spec;
        spec.duration_s = 1;
        spec.width = w;
        spec.height = h;
        spec.frame_rate = "25";
        spec.rotation_deg = rotation;
        spec.video_source = source;
        spec.audio_streams = 0;
        kt::makeMedia(path, spec);
        return path;
    }
    // Export pressed, the dialog's Start pressed; the GIF written.
    std::string exportGif(GIFViewController& view) {
        if (!exportAndWait(view)) return {};
        const QStringList gifs = QDir(out_).entryList({"*.gif"}, QDir::Files);
        EXPECT_EQ(gifs.size(), 1) << alerts_.join("; ").toStdString();
        return gifs.isEmpty() ? std::string() : (out_ + "/" + gifs.first()).toStdString();
    }
};

// Mean of one row or column of an RGB24 picture.
double meanOfLine(const std::vector<unsigned char>& rgb, int width, int height, bool row, int at) {
    double sum = 0;
    const int n = row ? width : height;
    for (int i = 0; i < n; ++i) {
        const size_t pixel = row ? size_t(at) * width + i : size_t(i) * width + at;
        for (int c = 0; c < 3; ++c) sum += rgb[pixel * 3 + c];
    }
    return sum / (3.0 * n);
}

// A width typed and committed with Tab puts the focus in the height field; leaving that field
// untouched (a click on the frame rate) keeps the typed width, and the GIF is written at it.
TEST_F(GifSizeAndEdges, ATypedWidthStaysWhenTheHeightFieldIsLeftUntouched) {
    const struct Case {
        int sourceWidth, sourceHeight;
        const char* typed;
        int height;  // the linked height, whole pixels
    } cases[] = {{640, 360, "250", 140}, {640, 360, "643", 361}, {640, 480, "250", 187}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        auto view = open(silentClip("wide" + std::to_string(c.sourceHeight) + ".mp4", c.sourceWidth, c.sourceHeight), 0);
        kt::typeInto(view->outputSizeWidthField, c.typed, kt::Commit::Tab);
        kt::click(view->outputSizeHeightField);  // in the height field, nothing typed
        kt::click(view->outputFrameRateField);   // and out of it
        EXPECT_EQ(view->outputSizeWidthField->text(), QString::fromLatin1(c.typed));
        EXPECT_EQ(view->outputSizeHeightField->text(), QString::number(c.height));
        EXPECT_EQ(view->gifSize().width, QString::fromLatin1(c.typed).toInt());
        EXPECT_EQ(view->gifSize().height, c.height);
    }
    // Written at the typed size, each frame the clip's frame at its time (one in five).
    const std::string source = silentClip("wide360.mp4", 640, 360);
    auto view = open(source, 0);
    kt::typeInto(view->outputSizeWidthField, "250", kt::Commit::Tab);
    kt::typeInto(view->outputFrameRateField, "5", kt::Commit::Tab);
    const std::string gif = exportGif(*view);
    ASSERT_FALSE(gif.empty());
    EXPECT_TRUE(kt::decodesCleanly(gif));
    const kt::ProbedMedia probed = kt::ffprobe(gif, true);
    ASSERT_NE(probed.firstOf("video"), nullptr);
    EXPECT_EQ(probed.firstOf("video")->width, 250);
    EXPECT_EQ(probed.firstOf("video")->height, 140);
    const kt::FrameMapping mapped = kt::mapFrames(gif, source);
    ASSERT_EQ(mapped.outputFrames(), 5) << mapped.describe();
    for (int k = 0; k < 5; ++k)
        EXPECT_NEAR(mapped.frames[size_t(k)].source_frame, 5 * k, 1.01) << "GIF frame " << k << ": " << mapped.describe();
}

// A white clip, upright or stored turned, at the size the maker offers (168 x 300 for a shown
// 360 x 640, 300 x 168 for 640 x 360): white to its last row and column, no black edge.
TEST_F(GifSizeAndEdges, APictureFillsItsGifToTheLastRowAndColumn) {
    const struct Case {
        const char* name;
        int storedWidth, storedHeight, rotation;
        int gifWidth, gifHeight;
    } cases[] = {{"portrait.mp4", 640, 360, 90, 168, 300}, {"landscape.mp4", 640, 360, 0, 300, 168}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (const QString& old : QDir(out_).entryList({"*.gif"}, QDir::Files)) QFile::remove(out_ + "/" + old);
        auto view = open(silentClip(c.name, c.storedWidth, c.storedHeight, c.rotation, "color=c=white"), 0);
        ASSERT_EQ(view->gifSize().width, c.gifWidth);
        ASSERT_EQ(view->gifSize().height, c.gifHeight);
        kt::typeInto(view->outputFrameRateField, "5", kt::Commit::Tab);
        const std::string gif = exportGif(*view);
        ASSERT_FALSE(gif.empty());
        EXPECT_TRUE(kt::decodesCleanly(gif));
        const std::vector<unsigned char> frame = kt::decodeFrameRGB(gif, 0.5, c.gifWidth, c.gifHeight);
        ASSERT_EQ(frame.size(), size_t(c.gifWidth) * c.gifHeight * 3);
        EXPECT_GT(meanOfLine(frame, c.gifWidth, c.gifHeight, true, c.gifHeight - 1), 200) << "last row";
        EXPECT_GT(meanOfLine(frame, c.gifWidth, c.gifHeight, false, c.gifWidth - 1), 200) << "last column";
        EXPECT_GT(meanOfLine(frame, c.gifWidth, c.gifHeight, true, 0), 200) << "first row";
        EXPECT_GT(meanOfLine(frame, c.gifWidth, c.gifHeight, false, 0), 200) << "first column";
    }
}

// Red over blue as a viewer shows it, stored turned with the EXIF orientation that turns it
// back: the photo list's thumbnail stands upright, red on top.
TEST_F(GifSizeAndEdges, ThumbnailsOfPhotosStoredTurnedStandUpright) {
    auto view = open(silentClip("any.mp4", 160, 120), 1);
    ASSERT_EQ(view->mode(), GIFViewController::Mode::PhotosToGif);
    QStringList photos;
    for (int orientation : {6, 8}) {
        const std::string photo = dir_.file("turned" + std::to_string(orientation) + ".jpg");
        const std::string turn = orientation == 6 ? "transpose=cclock" : "transpose=clock";
        std::string log;
        ASSERT_EQ(kt::runCommand("ffmpeg -v error -y -f lavfi -i color=c=red:s=300x200 -f lavfi -i color=c=blue:s=300x200 "
                                 "-filter_complex \"[0][1]vstack," + turn + "\" -frames:v 1 -q:v 2 " + photo, &log), 0)
            << log;
        kt::tagJpegOrientation(photo, orientation);
        photos << QString::fromStdString(photo);
    }
    kestrel::widgets::setOpenPanelRunner([&](const kestrel::widgets::OpenPanelRequest&) { return photos; });
    kt::click(view->addPhotosBtn);
    ASSERT_TRUE(QTest::qWaitFor([&] { return view->photos().size() == 2; }, 5000));
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(photos[i].toStdString());
        const QImage thumb = view->photoListView->cell(i)->coverView()->image().toImage();
        ASSERT_FALSE(thumb.isNull());
        EXPECT_GT(thumb.height(), thumb.width()) << "shown 300 x 400, stands";
        const QColor top = thumb.pixelColor(thumb.width() / 2, thumb.height() / 4);
        const QColor bottom = thumb.pixelColor(thumb.width() / 2, thumb.height() * 3 / 4);
        EXPECT_GT(top.red(), 200);
        EXPECT_LT(top.blue(), 60);
        EXPECT_LT(bottom.red(), 60);
        EXPECT_GT(bottom.blue(), 200);
    }
}

}  // namespace
}  // namespace gif_size_and_edges_test
