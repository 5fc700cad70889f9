// Face beauty writes what its source holds: with every value at 0 a detailed camera recording of
// 405 lines (which the H.264 output rounds to 404) comes out as it came, within what the encoder's
// rate allows. Exported through the window's export button and its dialog, judged frame by frame.
#include "export/ui/export_window_controller.h"
#include "tests/support/media_fixtures.h"
#include "tests/support/media_oracle.h"
#include "tests/support/recipe_cache.h"
#include "tests/support/temp_dir.h"
#include "tests/support/user_input.h"
#include "tools/beauty/beauty_window_controller.h"
#include "widgets/zor_button.h"

#include <QDir>
#include <QPushButton>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include <stdexcept>

namespace kestrel::test {
namespace beauty_whole_source_test {
namespace {

using beauty::BeautyWindowController;

void runOrThrow(const std::string& command) {
    std::string printed;
    if (runCommand(command, &printed) != 0) throw std::runtime_error(command + ": " + printed);
}

// Every sequence header's 12-bit height set to `height`: FFmpeg's encoder writes even heights
// only, and 405 lines code the same macroblock rows as the 406 it wrote.
void stateMpeg2Height(const std::string& path, int height) {
    std::string bytes = readBytes(path);
    int headers = 0;
    for (size_t at = bytes.find(std::string("\0\0\1\xb3", 4)); at != std::string::npos && at + 7 <= bytes.size();
         at = bytes.find(std::string("\0\0\1\xb3", 4), at + 4), ++headers) {
        // After the start code: 12 bits of width, then 12 of height.
        bytes[at + 5] = char((uint8_t(bytes[at + 5]) & 0xf0) | (height >> 8));
        bytes[at + 6] = char(height & 0xff);
    }
    if (headers == 0) throw std::runtime_error("no sequence header in " + path);
    writeBytes(path, bytes);
}

// A camera's MPEG-2 recording as it comes off the card: 720x405, 25 frames a second, I and P
// pictures in groups of 12 at about 5 Mbit/s, in a program stream whose clock starts at 0.54 s;
// fine detail everywhere (the pattern drawn at twice the size and brought down, with grain).
std::string cameraClip(const TempDir& dir) {
    const std::string command =
        "ffmpeg -hide_banner -v error -nostdin -y -f lavfi -i "
        "\"testsrc2=s=1440x812:r=25:d=1,scale=720:406:flags=lanczos,noise=alls=4:allf=t,format=yuv420p\" "
        "-c:v mpeg2video -b:v 5M -maxrate 5M -bufsize 1835008 -g 12 -bf 0 -an -output_ts_offset 0.54 -f vob";
    const std::string recipe = command + " # then every sequence header states 405 lines";
    const std::string cached = cachedFixture(recipe, "mpg", [&](const std::string& path) {
        runOrThrow(command + " '" + path + "'");
        stateMpeg2Height(path, 405);
    });
    const std::string path = dir.file("camera.mpg");
    copyCachedFixture(cached, path);
    return path;
}

// The window's export button, the folder set in the dialog it opens, Start, and the dialog closed
// once the export ended; the file written there, or "" when the export did not end done.
std::string exportThroughTheDialog(BeautyWindowController& w, const std::string& folder, session::JobResult* result) {
    QTimer poll;
    poll.setInterval(20);
    QObject::connect(&poll, &QTimer::timeout, &w, [&] {
        exportkit::ExportWindowController* dialog = w.exportDialog();
        if (!dialog || !dialog->isVisible()) return;
        poll.stop();
        dialog->setOutputPath(QString::fromStdString(folder));
        QSignalSpy ended(&w, &BeautyWindowController::exportEnded);
        click(dialog->startBtn);
        EXPECT_TRUE(waitUntil([&] { return !ended.isEmpty(); }));
        if (!ended.isEmpty()) *result = ended.first().first().value<session::JobResult>();
        dialog->close();
    });
    poll.start();
    click(w.exportBtn);
    const QStringList written = QDir(QString::fromStdString(folder)).entryList(QDir::Files);
    if (!result->done() || written.size() != 1) return {};
    return folder + "/" + written.first().toStdString();
}

void openIn(BeautyWindowController& w, const std::string& source) {
    w.setVideoPath(QString::fromStdString(source));
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    activate(&w);
    QTRY_VERIFY_WITH_TIMEOUT(w.faceModelSettled(), 60000);
    ASSERT_TRUE(w.exportBtn->isEnabled());
}

// Nothing retouched: each of the 25 frames against the source frame it shows, brought to the
// output's 404 lines. The 3D converter writes this clip at 36.5 dB and more a frame; a picture
// squeezed in width as well (718 of 720 columns, between black edges) gave 24 dB.
TEST(BeautyWholeSource, ADetailedCameraClipOfOddHeightComesOutAsItCame) {
    TempDir dir;
    const std::string clip = cameraClip(dir);
    BeautyWindowController w;
    openIn(w, clip);
    if (HasFatalFailure()) return;
    const std::string folder = dir.file("out");
    QDir().mkpath(QString::fromStdString(folder));
    session::JobResult result;
    const std::string out = exportThroughTheDialog(w, folder, &result);
    ASSERT_FALSE(out.empty()) << "export ended with " << result.code;
    EXPECT_TRUE(closeWindow(&w));
    EXPECT_TRUE(decodesCleanly(out));
    const FrameMapping mapping = mapFrames(out, clip);
    EXPECT_TRUE(showsSourceFrames(mapping, 0, 25)) << mapping.describe();
    EXPECT_TRUE(framesMatch(out, clip, CompareOptions{.min_psnr_db = 38, .min_ssim = 0.96, .scale_reference = true}));
}

}  // namespace
}  // namespace beauty_whole_source_test
}  // namespace kestrel::test
