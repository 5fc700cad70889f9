/*
 * Exercises the preview's image-loading callback and the reopening of a clip in one preview
 * object. The callback is used in two steps: a call without a buffer reports width and height,
 * then a second call fills a caller-owned buffer of four bytes a pixel. The reopening test
 * collects Qt messages while the preview lives and expects none above info level.
 */
#include <gtest/gtest.h>

#include <QString>
#include <QStringList>
#include <QtGlobal>
#include <vector>

#include "session/preview/preview_callbacks.h"
#include "session/preview/single_clip_preview.h"
#include "tests/support/media_fixtures.h"
#include "tests/support/temp_dir.h"

using namespace kestrel::test;

TEST(PreviewLoadImage, AnswersTheSizeThenFillsAnExactBuffer) {
    TempDir dir;
    const std::string path = dir.file("mark.png");
    makePicture(path, 640, 480);
    int32_t w = 0, h = 0;
    EXPECT_EQ(kestrel::session::PreviewLoadImageCallback(path.c_str(), &w, &h, 0, nullptr), 1);
    EXPECT_EQ(w, 640);
    EXPECT_EQ(h, 480);
    std::vector<uint8_t> buffer(size_t(640) * 480 * 4, 0);
    // One byte short of 640 * 480 * 4 = 1228800, so 1228799 must be refused.
    EXPECT_EQ(kestrel::session::PreviewLoadImageCallback(path.c_str(), &w, &h, int32_t(buffer.size()) - 1, buffer.data()), 0);
    EXPECT_EQ(kestrel::session::PreviewLoadImageCallback(path.c_str(), &w, &h, int32_t(buffer.size()), buffer.data()), 1);
    EXPECT_EQ(buffer[3], 255);  // opaque alpha of the first pixel
    EXPECT_EQ(kestrel::session::PreviewLoadImageCallback(nullptr, &w, &h, 0, nullptr), 0);
    EXPECT_EQ(kestrel::session::PreviewLoadImageCallback(dir.file("none.png").c_str(), &w, &h, 0, nullptr), 0);
    // The bytes FF and FE never occur in valid UTF-8; the closing 0 is needed because a brace list
    // adds no terminator.
    const char invalidUtf8[] = {'\xff', '\xfe', '.', 'p', 'n', 'g', 0};
    EXPECT_EQ(kestrel::session::PreviewLoadImageCallback(invalidUtf8, &w, &h, 0, nullptr), 0);
}

namespace {
// Qt takes a plain function pointer as handler, which cannot capture the test's local list, so it
// is reached through this pointer.
QStringList* g_warnings = nullptr;
void keepWarnings(QtMsgType type, const QMessageLogContext&, const QString& message) {
    if (g_warnings && type != QtDebugMsg && type != QtInfoMsg) g_warnings->append(message);
}
}  // namespace

// Opening one clip after another in the same preview says nothing on the console.
TEST(SingleClipPreview, OpeningFilesOneAfterAnotherIsQuiet) {
    TempDir dir;
    FixtureSpec spec;
    spec.duration_s = 1.0;
    spec.width = 160;
    spec.height = 120;
    const std::string first = dir.file("first.mp4"), second = dir.file("second.mp4");
    makeMedia(first, spec);
    makeMedia(second, spec);
    QStringList warnings;
    g_warnings = &warnings;
    const QtMessageHandler previous = qInstallMessageHandler(keepWarnings);
    {
        // The inner scope destroys the preview while the handler is still installed, so warnings
        // from its teardown count too.
        kestrel::session::SingleClipPreview preview;
        EXPECT_TRUE(preview.open(QString::fromStdString(first), false, 320, 240));
        EXPECT_TRUE(preview.open(QString::fromStdString(second), false, 320, 240));
        EXPECT_TRUE(preview.isOpen());
    }
    qInstallMessageHandler(previous);
    g_warnings = nullptr;
    EXPECT_TRUE(warnings.isEmpty()) << warnings.join("\n").toStdString();
}
