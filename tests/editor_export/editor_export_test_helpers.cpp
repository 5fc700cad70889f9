/*
 * Prepares the settings, sample clip and export run that the editor export tests share, and reads
 * back the files and frames they check. A listener clears the user defaults before each test, so
 * what setEditorChoice stores does not outlive the test that stored it. The harness hands its
 * record and edits to the export controller and gathers failure alerts; start comes first, then
 * pressStop if wanted, then waitForEnd.
 */
#include "tests/editor_export/editor_export_test_helpers.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QThread>

#include "export/profiles/profile_choice.h"
#include "export/ui/export_session.h"
#include "platform/user_defaults.h"
#include "tests/support/media_fixtures.h"
#include "tests/support/temp_dir.h"

namespace kestrel::test {

namespace {

// Each test starts with the settings of a fresh install: a choice stored by one test (a codec
// without its format, an output folder) is never the next one's, whatever their order.
class FreshSettingsForEachTest : public ::testing::EmptyTestEventListener {
    void OnTestStart(const ::testing::TestInfo&) override {
        auto& defaults = platform::UserDefaults::standard();
        for (const QString& key : defaults.allKeys()) defaults.removeObjectForKey(key);
    }
};

// Runs during static initialisation, so the listener is in place before the first test starts.
// GoogleTest takes ownership of it on Append.
[[maybe_unused]] const bool kFreshSettings = [] {
    ::testing::UnitTest::GetInstance()->listeners().Append(new FreshSettingsForEachTest);
    return true;
}();

}  // namespace

// Both statics are built on the first call, and the folder lives until the program ends, so later
// tests reuse the same clip.
const std::string& standardClip() {
    static TempDir dir;
    static const std::string path = [] {
        const std::string p = dir.file("clip.mp4");
        FixtureSpec spec;
        spec.gop = 12;
        makeMedia(p, spec);
        return p;
    }();
    return path;
}

void setEditorChoice(const std::map<QString, QString>& titles) {
    // The removals come first; otherwise they would wipe the titles written at the end.
    exportkit::removeStoredChoice(exportkit::ChoiceKeys::editor());
    auto& defaults = platform::UserDefaults::standard();
    defaults.removeObjectForKey(exportkit::kCustomWidthKey);
    defaults.removeObjectForKey(exportkit::kCustomHeightKey);
    for (const auto& [key, value] : titles) defaults.setString(key, value);
}

ExportHarness::ExportHarness(const std::string& input) : record(kestrel::model::makeSimpleData()), run(&window) {
    record->path = QString::fromStdString(input);
    record->name = QDir(record->path).dirName();
    record->targetData.extension = QStringLiteral("mp4");
    record->sourceData.width = 320;
    record->sourceData.height = 240;
    run.setRecord(record);
    // Reads the member at each call, so edits changed after construction are still picked up.
    run.setEditsProvider([this] { return edits; });
    exportkit::ExportSession::setFailureAlert([this](QWidget*, const QString& text) { alerts.append(text); });
}

ExportHarness::~ExportHarness() {
    // The callbacks capture this harness, so jobs must finish and the static alert hook be cleared
    // before its members go.
    waitUntil([this] { return run.pendingJobs() == 0; });
    exportkit::ExportSession::setFailureAlert(nullptr);
}

void ExportHarness::start(const std::string& folder) {
    exportkit::ExportWindowController* dialog = run.prepareExportDialog();
    dialog->setOutputPath(QString::fromStdString(folder));
    dialog->setStopConfirmer([](const QString&) { return true; });
    dialog->startExport();
}

void ExportHarness::pressStop() { run.exportProgressWindow()->startExport(); }

bool ExportHarness::waitForEnd() {
    return waitUntil([this] { return !run.exporting() && run.pendingJobs() == 0; });
}

QStringList filesIn(const std::string& folder) {
    QStringList names = QDir(QString::fromStdString(folder)).entryList(QDir::Files | QDir::Hidden | QDir::System);
    names.sort();
    return names;
}

std::vector<unsigned char> snapshotRGB(player::DIVuverIzizud& p, int* width, int* height) {
    int32_t w = p.frameWidth(), h = p.frameHeight();
    std::vector<uint8_t> bgra(size_t(w) * h * 4);
    if (p.Snapshot(&w, &h, bgra.data()) != 1) return {};
    std::vector<unsigned char> rgb(size_t(w) * h * 3);
    // Swaps BGRA to RGB and drops alpha: bytes 10, 20, 30, 255 become 30, 20, 10. A failed
    // snapshot has already returned an empty vector, leaving width and height untouched.
    for (size_t i = 0; i < size_t(w) * h; ++i) {
        rgb[i * 3] = bgra[i * 4 + 2];
        rgb[i * 3 + 1] = bgra[i * 4 + 1];
        rgb[i * 3 + 2] = bgra[i * 4];
    }
    *width = w;
    *height = h;
    return rgb;
}

}  // namespace kestrel::test
