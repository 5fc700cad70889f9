// The 3D converter takes a source as a player shows it: a 16:11 anamorphic clip (176 x 144
// stored, 256 x 144 shown) whose circle is round on display comes out side by side in square
// pixels, each view the clip in its display shape.
#include "tests/support/media_fixtures.h"
#include "tests/support/media_oracle.h"
#include "tests/support/temp_dir.h"
#include "tools/converter3d/ui3d_converter_window_controller.h"

#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

using namespace kestrel::test;
using converter3d::UI3DConverterWindowController;

namespace {

TEST(Converter3DShape, AnAnamorphicClipIsPackedInItsDisplayShape) {
    TempDir dir;
    const std::string clip = dir.file("anamorphic.mp4");
    std::string log;
    ASSERT_EQ(runCommand("ffmpeg -v error -y -f lavfi -i color=c=black:s=256x144:r=25:d=1,format=gray -vf "
                         "\"geq=lum='if(lt(hypot(X-128\\,Y-72)\\,60)\\,235\\,16)',format=yuv420p,scale=176:144,"
                         "setsar=16/11\" -c:v libx264 -preset veryfast " + clip, &log), 0) << log;
    UI3DConverterWindowController w;
    w.setVideoPath(QString::fromStdString(clip));
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    ASSERT_TRUE(w.exportBtn->isEnabled());
    QTest::mouseClick(w.modeButtons[1], Qt::LeftButton);  // side by side, full width
    const std::string out = dir.file("out.mp4");
    QSignalSpy ended(&w, &UI3DConverterWindowController::exportEnded);
    w.startExport(QString::fromStdString(out));
    ASSERT_TRUE(ended.wait(120000));
    auto result = ended.first().first().value<kestrel::session::JobResult>();
    ASSERT_TRUE(result.done()) << result.code;
    EXPECT_TRUE(decodesCleanly(out));
    // The left view is the picture itself; the right one is shifted by design.
    const std::string left = makeReference(dir, "left", {"-i", out, "-vf", "crop=256:144:0:0"});
    const std::string shown = makeReference(dir, "shown", {"-i", clip, "-vf", "scale=256:144,setsar=1"});
    EXPECT_TRUE(framesMatch(left, shown, CompareOptions{.min_psnr_db = 28, .min_ssim = 0.9}));
}

}  // namespace
