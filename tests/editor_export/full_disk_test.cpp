// The editor's export on a full disk ends in the dialog's failed state saying so and leaves no
// file; and no job ever changes the files it reads.
#include <gtest/gtest.h>

#include <QCryptographicHash>
#include <QCoreApplication>
#include <QEvent>
#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <filesystem>
#include <sys/stat.h>

#include "editor/window/edit_video_window_controller.h"
#include "engine/editing/rdve.h"
#include "engine/mediacore/media_core.h"
#include "engine/mediacore/media_join.h"
#include "export/profiles/profile_choice.h"
#include "export/ui/export_window_controller.h"
#include "services/language.h"
#include "session/export/output_choice.h"
#include "tests/editor_export/editor_export_test_helpers.h"
#include "tests/support/file_size_limit.h"
#include "tests/support/media_fixtures.h"
#include "tests/support/temp_dir.h"
#include "widgets/zor_button.h"

namespace kestrel::test {
namespace full_disk_test {

// Runs export, snapshot and file jobs against real files in temporary folders and checks what is
// left on disk. The first two tests stand in for a full disk with a scoped cap on file size, run
// the work inside that scope, and look at alerts, paths and folders once it is lifted. The last
// test records hash and modification time of two inputs, runs four jobs that read them, and
// compares again. Editor choices are set before the export harness is built.
const auto& keys() { return exportkit::ChoiceKeys::editor(); }

TEST(EditorExportFullDisk, EndsFailedSayingTheDiskIsFullAndLeavesNoFile) {
    const std::string& clip = standardClip();  // made before the disk fills
    for (bool removePart : {false, true}) {
        SCOPED_TRACE(removePart ? "remove a part" : "keep a part");
        TempDir out;
        setEditorChoice({{keys().vcodec, "mpeg4"}, {keys().acodec, "aac"}});
        ExportHarness h(clip);
        h.edits.removeSelectedPart = removePart;
        // Trim points are in microseconds: 0 s + 520 ms gives 520000 and 1 s + 200 ms gives
        // 1200000, a selection of 0.68 s. The flag above decides whether that stretch is kept or
        // cut out.
        h.edits.trimStart_us = (0) * 1000000LL + (520) * 1000LL;
        h.edits.trimStop_us = (1) * 1000000LL + (200) * 1000LL;
        {
            // The wait for the end belongs inside this scope: if the limit were lifted right after
            // the start, the job could go on to write its file with room to spare.
            ScopedFileSizeLimit full(16 * 1024);
            h.start(out.path());
            ASSERT_TRUE(h.waitForEnd());
        }
        ASSERT_EQ(h.alerts.size(), 1);
        // Named after the output it could not write (the source's name first), which is gone.
        EXPECT_TRUE(h.alerts[0].startsWith(QFileInfo(QString::fromStdString(clip)).completeBaseName() + QLatin1Char('_')))
            << h.alerts[0].toStdString();
        EXPECT_TRUE(h.alerts[0].endsWith(QStringLiteral(": ") + services::localized(QStringLiteral("FailureDiskFull"))))
            << h.alerts[0].toStdString();
        // Only the translated reason may reach the user, not a raw error line.
        EXPECT_FALSE(h.alerts[0].contains(QStringLiteral("error:"))) << h.alerts[0].toStdString();
        EXPECT_TRUE(filesIn(out.path()).isEmpty()) << filesIn(out.path()).join(", ").toStdString();
        auto* dialog = h.run.exportProgressWindow();
        EXPECT_FALSE(dialog->exporting());
        EXPECT_EQ(dialog->startBtn->contentTitle(), services::localized("Start"));
        EXPECT_TRUE(dialog->openBtn->isHidden());
        EXPECT_EQ(h.run.currentPhase(), -1);
    }
}

TEST(EditorSnapshotFullDisk, SnapshotsAndSavedPicturesLeaveNoCutOffFile) {
    TempDir out;
    QPointer<::EditVideoWindowController> editor = new ::EditVideoWindowController(1);
    editor->setFilePath(QString::fromStdString(standardClip()));
    editor->showWindow(QStringLiteral("Editor"));
    editor->setOutputPath(QString::fromStdString(out.path()));
    const QString saved = QString::fromStdString(out.file("mark.png"));
    QImage picture(320, 240, QImage::Format_RGB32);
    // Colours that change from pixel to pixel compress poorly, so the picture outgrows the
    // 1024-byte cap below. For example x = 7, y = 3 gives red 259 % 256 = 3, green 273 % 256 = 17
    // and blue 21.
    for (int y = 0; y < 240; ++y)
        for (int x = 0; x < 320; ++x) picture.setPixel(x, y, qRgb(x * 37 % 256, y * 91 % 256, (x * y) % 256));
    for (const char* style : {"png", "jpg", "bmp"}) {
        SCOPED_TRACE(style);
        editor->setCoverStyle(QString::fromLatin1(style));
        {
            ScopedFileSizeLimit full(1024);
            editor->actionCarameraBtn();
            EXPECT_FALSE(editor->saveImage(picture, saved));
        }
        // The failing rounds come before any successful snapshot, so an empty path and folder
        // cannot be upset by an earlier success.
        EXPECT_TRUE(editor->lastSnapshotPath().isEmpty()) << editor->lastSnapshotPath().toStdString();
        EXPECT_TRUE(filesIn(out.path()).isEmpty()) << filesIn(out.path()).join(", ").toStdString();
    }
    // With room the same calls write whole pictures.
    editor->actionCarameraBtn();
    EXPECT_EQ(QImage(editor->lastSnapshotPath()).size(), QSize(320, 240));
    EXPECT_TRUE(editor->saveImage(picture, saved));
    // PNG is lossless, so the reloaded picture must match pixel for pixel; the snapshot above is
    // checked by size only.
    EXPECT_EQ(QImage(saved), picture);
    editor->closeAction();
    // Deferred deletions wait for an event loop, which does not run here, so they are delivered by
    // hand. The QPointer then turns null if the window was really destroyed.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(editor.isNull());
}

// The two fields cover each other: the time shows a rewrite with identical bytes, the hash shows
// changed bytes under an unchanged time.
struct FileState {
    QByteArray sha256;
    timespec mtime{};
    bool operator==(const FileState& o) const {
        return sha256 == o.sha256 && mtime.tv_sec == o.mtime.tv_sec && mtime.tv_nsec == o.mtime.tv_nsec;
    }
};

// A file that is gone yields an empty hash and a zero time, which differs from the state taken
// while it existed, so a deleted input fails the comparison too.
FileState stateOf(const std::string& path) {
    FileState state;
    QFile file(QString::fromStdString(path));
    if (file.open(QIODevice::ReadOnly)) state.sha256 = QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha256);
    struct stat info {};
    if (::stat(path.c_str(), &info) == 0) state.mtime = info.st_mtim;
    return state;
}

TEST(InputsUntouched, ConvertJoinReverseAndEditorExportLeaveTheirInputsAsTheyWere) {
    TempDir in, out;
    const std::string first = in.file("first.mp4"), second = in.file("second.mkv");
    makeMedia(first);
    FixtureSpec other;
    other.duration_s = 1.0;
    makeMedia(second, other);
    // Old times, so a rewrite within the same clock tick would still show.
    for (const std::string& path : {first, second})
        std::filesystem::last_write_time(path, std::filesystem::last_write_time(path) - std::chrono::hours(24));
    // Taken after the times were moved back, since that move itself changes the state, and before
    // the first job opens either file.
    const FileState firstBefore = stateOf(first), secondBefore = stateOf(second);

    void* convert = apiMediaConvertCreate();
    apiMediaConvertSetInputMedia(convert, first.c_str());
    apiMediaConvertSetVcodec(convert, "h264");
    apiMediaConvertSetOutputPath(convert, out.file("converted.mp4").c_str());
    EXPECT_EQ(apiMediaConvertStart(convert), 1);
    apiMediaConvertClose(convert);

    void* join = apiMediaJoinCreate();
    apiMediaJoinAddMediaClip(join, first.c_str(), 0, 0);
    apiMediaJoinAddMediaClip(join, second.c_str(), 0, 0);
    apiMediaJoinSetOutputPath(join, out.file("joined.mp4").c_str());
    EXPECT_EQ(apiMediaJoinStart(join), 1);
    apiMediaJoinClose(join);

    void* reverse = rdVEMediaReverseCreate();
    rdVEMediaReverseSetInputFile(reverse, second.c_str());
    rdVEMediaReverseSetOutputPath(reverse, out.file("reversed.mp4").c_str());
    rdVEMediaReverseSetAudioMode(reverse, 2);
    EXPECT_EQ(rdVEMediaReverseEncode(reverse), 1);
    rdVEMediaReverseClose(reverse);

    setEditorChoice({});
    {
        ExportHarness h(first);
        h.edits.trimStart_us = (0) * 1000000LL + (400) * 1000LL;
        h.edits.trimStop_us = (1) * 1000000LL + (600) * 1000LL;
        h.start(out.path());
        ASSERT_TRUE(h.waitForEnd());
        EXPECT_TRUE(h.alerts.isEmpty()) << h.alerts.join(", ").toStdString();
    }
    // One file per job: converted, joined, reversed and the editor's export.
    EXPECT_EQ(filesIn(out.path()).size(), 4) << filesIn(out.path()).join(", ").toStdString();
    EXPECT_TRUE(stateOf(first) == firstBefore);
    EXPECT_TRUE(stateOf(second) == secondBefore);
    // The exact list also catches a stray file left beside the inputs.
    EXPECT_EQ(filesIn(in.path()), (QStringList{"first.mp4", "second.mkv"}));
}

}  // namespace
}  // namespace kestrel::test
