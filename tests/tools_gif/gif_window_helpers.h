#pragma once
// What the GIF maker's window tests share: the window opened as the home screen opens it, the
// clips they load, and the export dialog answered as a person answers it.
#include <gtest/gtest.h>

#include <QString>
#include <QStringList>
#include <memory>
#include <string>

#include "tests/support/temp_dir.h"
#include "tools/gif/gif_view_controller.h"

namespace exportkit {
class StartExportWindowController;
}

namespace kestrel::test {

// A clip of testsrc2 with a tone, w x h at 25 frames a second.
std::string makeGifClip(const TempDir& dir, const std::string& name, double seconds, int w = 320, int h = 240);

// The window as the home screen hands it over: the video, then the tab, before the first show;
// shown at 1200 x 700 and active.
std::unique_ptr<::gif::GIFViewController> openGifWindow(const std::string& video, qint64 tab);

// A test that exports from the window: the output folder is "out" in the test's own folder,
// remembered as the last one used; the dialog's failure alerts are collected; the dialog, once
// Export opens it, is shown with that folder and its Start pressed (and pressed again, titled
// Stop by then, when stopAtOnce_). A stop is confirmed and the written file is not revealed.
class GifExportTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    std::string clip(const std::string& name, double seconds, int w = 320, int h = 240) {
        return makeGifClip(dir_, name, seconds, w, h);
    }
    std::unique_ptr<::gif::GIFViewController> open(const std::string& video, qint64 tab) { return openGifWindow(video, tab); }
    // Export clicked (the last dialog closed first, as a person must: it is modal); the new
    // dialog once it has left its running state, null when none opened.
    exportkit::StartExportWindowController* exportAndWait(::gif::GIFViewController& view);

    TempDir dir_;
    QString out_;
    QStringList alerts_;
    QStringList messages_;  // the window's own messages (a file refused)
    bool stopAtOnce_ = false;
};

}  // namespace kestrel::test
