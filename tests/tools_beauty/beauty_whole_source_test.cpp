// Face beauty writes what its source holds: with every value at 0 a detailed camera recording of
// 405 lines (which the H.264 output rounds to 404) comes out as it came, within what the encoder's
// rate allows; and a WebM whose header is damaged (no length, a track of no kind) comes out with
// every picture ffmpeg decodes of it, the first one held over the undecodable stretch after it.
// Both exported through the window's export button and its dialog, judged frame by frame.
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
#include <QSlider>
#include <QSpinBox>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include <sstream>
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
// Coded on one thread: at a steady rate with this small buffer the coder's pictures differ with
// its thread count, and coded on two, FFmpeg's own decoder gave 23 of the 25 pictures.
std::string cameraClip(const TempDir& dir) {
    const std::string command =
        "ffmpeg -hide_banner -v error -nostdin -y -f lavfi -i "
        "\"testsrc2=s=1440x812:r=25:d=1,scale=720:406:flags=lanczos,noise=alls=4:allf=t,format=yuv420p\" "
        "-c:v mpeg2video -threads 1 -b:v 5M -maxrate 5M -bufsize 1835008 -g 12 -bf 0 -an -output_ts_offset 0.54 -f vob";
    const std::string recipe = command + " # then every sequence header states 405 lines";
    const std::string cached = cachedFixture(recipe, "mpg", [&](const std::string& path) {
        runOrThrow(command + " '" + path + "'");
        stateMpeg2Height(path, 405);
    });
    const std::string path = dir.file("camera.mpg");
    copyCachedFixture(cached, path);
    return path;
}

// Where each picture of a file's video stream lies and whether it is a key frame.
struct StoredPicture {
    long position = 0;  // of its block's data in the file
    bool key = false;
};

std::vector<StoredPicture> storedPictures(const std::string& path) {
    std::string printed;
    if (runCommand("ffprobe -v error -select_streams v -show_entries packet=pos,flags -of csv=p=0 '" + path + "'", &printed) != 0)
        throw std::runtime_error("ffprobe " + path + ": " + printed);
    std::vector<StoredPicture> pictures;
    std::istringstream lines(printed);
    for (std::string line; std::getline(lines, line);) {
        const size_t comma = line.find(',');
        if (comma == std::string::npos) continue;
        pictures.push_back(StoredPicture{std::stol(line.substr(0, comma)), line.find('K', comma) != std::string::npos});
    }
    return pictures;
}

// The damage of a WebM found broken, made again on a small VP9 + Opus WebM of 5 s at 30 frames a
// second with key frames 128 pictures apart:
// - its pictures between the first key frame and the second cannot be decoded (each block's frame
//   marker broken), so ffmpeg decodes the first picture and then nothing until 4.27 s;
// - its header is garbled: the segment's and the segment information's element IDs (the length
//   goes with the information), the video track's UID (its tags then name no track), the sound
//   track's kind and codec name, so ffmpeg finds one video stream and no length.
std::string damagedWebm(const TempDir& dir) {
    const std::string command =
        "ffmpeg -hide_banner -v error -nostdin -y -f lavfi -i testsrc2=s=160x90:r=30:d=5 -f lavfi -i sine=d=5 "
        "-c:v libvpx-vp9 -b:v 300k -g 128 -auto-alt-ref 0 -lag-in-frames 0 -deadline realtime -cpu-used 8 -c:a libopus";
    const std::string recipe = command + " # then the pictures of the first group after its key frame and the header damaged";
    const std::string cached = cachedFixture(recipe, "webm", [&](const std::string& path) {
        runOrThrow(command + " '" + path + "'");
        const std::vector<StoredPicture> pictures = storedPictures(path);
        std::string bytes = readBytes(path);
        // A block's data starts with its track number, time and flags (4 bytes), then the frame.
        for (size_t i = 1; i < pictures.size() && !pictures[i].key; ++i) {
            const size_t frame = size_t(pictures[i].position) + 4;
            if (frame >= bytes.size() || (uint8_t(bytes[frame]) & 0xc0) != 0x80)
                throw std::runtime_error("no VP9 frame marker where picture " + std::to_string(i) + " lies in " + path);
            bytes[frame] = char(uint8_t(bytes[frame]) & 0x3f);
        }
        const size_t cluster = bytes.find("\x1f\x43\xb6\x75");
        // An element, not the seek entry naming it (which its ID follows "53 AB 84").
        auto element = [&](const std::string& id) {
            size_t at = bytes.find(id);
            while (at != std::string::npos && at >= 3 && bytes.compare(at - 3, 3, "\x53\xab\x84") == 0) at = bytes.find(id, at + 1);
            if (at == std::string::npos || at >= cluster) throw std::runtime_error("no header element to garble in " + path);
            return at;
        };
        auto after = [&](const std::string& what, size_t from) {
            const size_t at = bytes.find(what, from);
            if (at == std::string::npos || at >= cluster) throw std::runtime_error("nothing to garble in the tracks of " + path);
            return at;
        };
        bytes[element("\x18\x53\x80\x67") + 1] = '\x54';
        bytes[element(std::string("\x15\x49\xa9\x66", 4)) + 2] = '\xef';
        const size_t uid = after("\x73\xc5\x88", element("\x16\x54\xae\x6b"));
        bytes[uid + 3] = char(~uint8_t(bytes[uid + 3]));
        const size_t opus = after("A_OPUS", 0);
        bytes[opus] = '\x05';
        bytes[after(std::string("\x83\x81\x02", 3), opus)] = '\xeb';
        writeBytes(path, bytes);
    });
    const std::string path = dir.file("damaged.webm");
    copyCachedFixture(cached, path);
    return path;
}

// The window's export button, a new folder "out" set in the dialog it opens, Start, and the
// dialog closed once the export ended; the file written there, or "" when the export did not end
// done.
std::string exportThroughTheDialog(BeautyWindowController& w, const TempDir& dir, session::JobResult* result) {
    const std::string folder = dir.file("out");
    QDir().mkpath(QString::fromStdString(folder));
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

// Exported through the dialog, then the window closed (it must close once the export ended).
std::string exportedAndClosed(BeautyWindowController& w, const TempDir& dir) {
    session::JobResult result;
    const std::string out = exportThroughTheDialog(w, dir, &result);
    EXPECT_FALSE(out.empty()) << "export ended with " << result.code;
    EXPECT_TRUE(closeWindow(&w));
    return out;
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
    const std::string out = exportedAndClosed(w, dir);
    ASSERT_FALSE(out.empty());
    EXPECT_TRUE(decodesCleanly(out));
    const FrameMapping mapping = mapFrames(out, clip);
    EXPECT_TRUE(showsSourceFrames(mapping, 0, 25)) << mapping.describe();
    EXPECT_TRUE(framesMatch(out, clip, CompareOptions{.min_psnr_db = 38, .min_ssim = 0.96, .scale_reference = true}));
}

// Smoothing and brightening typed in (the pattern has no face, so nothing is retouched): the 150
// frames of the 5 s show the first picture until the second key frame's picture is due (128
// frames), then each of the 22 pictures from there once.
TEST(BeautyWholeSource, AWebmWithADamagedHeaderGivesEveryPictureItDecodes) {
    TempDir dir;
    const std::string webm = damagedWebm(dir);
    BeautyWindowController w;
    openIn(w, webm);
    if (HasFatalFailure()) return;
    typeInto(w.fields[0], QStringLiteral("60"), Commit::Tab);
    typeInto(w.fields[1], QStringLiteral("60"), Commit::Tab);
    ASSERT_EQ(w.sliders[0]->value(), 60);
    ASSERT_EQ(w.sliders[1]->value(), 60);
    const std::string out = exportedAndClosed(w, dir);
    ASSERT_FALSE(out.empty());
    EXPECT_TRUE(decodesCleanly(out));
    // The pictures ffmpeg decodes of it, as a clean file the oracle can read (ffmpeg ends with a
    // failure when most pictures do not decode, unless told that they may not).
    const std::string pictures = makeReference(dir, "pictures", {"-max_error_rate", "1", "-i", webm});
    std::vector<int> shown(128, 0);
    for (int picture = 1; picture <= 22; ++picture) shown.push_back(picture);
    const FrameMapping mapping = mapFrames(out, pictures);
    ASSERT_EQ(mapping.source_frames, 23) << "ffmpeg decodes the first picture and the 22 from the second key frame";
    EXPECT_TRUE(showsSourceSequence(mapping, shown)) << mapping.describe();
    // The same frames as pictures: the first one repeated 127 times more.
    const std::string wanted = makeReference(dir, "shown", {"-i", pictures, "-vf", "loop=loop=127:size=1:start=0"});
    EXPECT_TRUE(framesMatch(out, wanted, CompareOptions{.min_psnr_db = 30, .min_ssim = 0.9}));
}

}  // namespace
}  // namespace beauty_whole_source_test
}  // namespace kestrel::test
