/*
 * Drives the editor window through an export as a user would, and builds the clips, filter graphs
 * and tolerances for judging the result. An EditorJourney starts from cleared settings, opens a
 * clip and gathers alerts from both the window and the export session. An export then goes from
 * the format profile through the export button to the modal dialog, and ends in the path of the
 * written file. The open panel's answer and the failure alert are shared hooks, set on
 * construction and cleared on destruction, so two objects of one kind should not overlap.
 */
#include "tests/journeys/editor_journey_helpers.h"
#include "tests/journeys/journey_helpers.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <algorithm>
#include <QFileInfo>
#include <QScrollArea>
#include <QTimer>

#include "editor/export/editor_export_attachment.h"
#include "editor/export/export_controller.h"
#include "export/ui/export_session.h"
#include "export/ui/export_window_controller.h"
#include "export/ui/output_format_bar.h"
#include "platform/user_defaults.h"
#include "services/language.h"
#include "session/edit/watermark_records.h"
#include "tests/support/user_input.h"
#include "widgets/dialogs/open_panel.h"
#include "widgets/rd_text_field.h"
#include "widgets/zor_button.h"

namespace kestrel::test {

std::string makeJourneyClip(const TempDir& dir, const std::string& name, double seconds, int width, int height,
                            bool withSound) {
    FixtureSpec spec;
    spec.duration_s = seconds;
    spec.width = width;
    spec.height = height;
    spec.frame_rate = "25";
    // At 25 frames a second this asks for a key frame about once a second.
    spec.gop = 25;
    spec.audio_streams = withSound ? 1 : 0;
    const std::string path = dir.file(name);
    makeMedia(path, spec);
    return path;
}

// The path is captured by value, so the answer outlives the argument; every request gets the same
// file until this object goes.
OpenPanelAnswer::OpenPanelAnswer(const std::string& path) {
    kestrel::widgets::setOpenPanelRunner(
        [path](const kestrel::widgets::OpenPanelRequest&) { return QStringList{QString::fromStdString(path)}; });
}

OpenPanelAnswer::~OpenPanelAnswer() { kestrel::widgets::setOpenPanelRunner({}); }

OutputBox outputBoxOf(const kestrel::model::WaterParam& mark, int clip_width, int clip_height, int scale) {
    const kestrel::session::PixelEdges e =
        kestrel::session::pixelEdgesFromFractions(mark.waterPercentClipRect, clip_width, clip_height);
    // Width and height are differences of edges, so the box ends exactly on the scaled right and
    // bottom edges: edges 10 and 30 at scale 2 give x 20 and width 40.
    return {e.left * scale, e.top * scale, (e.right - e.left) * scale, (e.bottom - e.top) * scale};
}

std::string overlayGraph(const OutputBox& box, double opacity, const char* eofAction, bool in640x360) {
    // The conversion to rgba comes first so that there is an alpha channel for the opacity to
    // multiply.
    const std::string layer = "[1:v]scale=" + std::to_string(box.w) + ":" + std::to_string(box.h) +
                              ",format=rgba,colorchannelmixer=aa=" + std::to_string(opacity) + "[layer]";
    // The layer is laid on after the fit step but before the pad step, so the box counts from the
    // corner of the fitted picture, not of the padded frame.
    return "[0:v]" + std::string(in640x360 ? kFitTo640x360 : kFitToProfile) + "[main];" + layer +
           ";[main][layer]overlay=x=" + std::to_string(box.x) + ":y=" + std::to_string(box.y) + ":eof_action=" + eofAction +
           "," + (in640x360 ? kPadTo640x360 : kPadToProfile);
}

CompareOptions journeyTolerance() {
    CompareOptions options;
    options.min_psnr_db = 25;
    options.min_ssim = 0.90;
    return options;
}

// Only the PSNR floor changes; the SSIM floor stays at 0.90.
CompareOptions cropTolerance(double min_psnr_db) {
    CompareOptions options = journeyTolerance();
    options.min_psnr_db = min_psnr_db;
    return options;
}

EditorJourney::EditorJourney(int64_t tool, const std::string& clip, bool magicEnhance) {
    // A new user: no remembered choice of an earlier run.
    auto& defaults = platform::UserDefaults::standard();
    for (const QString& key : defaults.allKeys()) defaults.removeObjectForKey(key);
    // Comes after the settings are cleared, as does the window, so that neither starts from an old
    // value.
    services::Language::setLanguage();
    window_ = new EditVideoWindowController(tool);
    window_->setIsMagicEnhance(magicEnhance);
    window_->setFilePath(QString::fromStdString(clip));
    window_->setAlertPresenter([this](const QString& message) { alerts_ << message; });
    // This hook belongs to no window and its lambda holds this object, so the destructor has to
    // take it back.
    exportkit::ExportSession::setFailureAlert([this](QWidget*, const QString& text) { alerts_ << text; });
    window_->showWindow(QStringLiteral("Editor"));
    activate(window_->window());
    // The opening tool's fields are shown disabled until the window has settled after its load,
    // and a person waits for them.
    auto& v = views();
    const QList<kestrel::widgets::RDTextField*> opening = v.startFields() + v.stopFields() +
        QList<kestrel::widgets::RDTextField*>{v.cropTopField, v.cropLeftField, v.cropWidthField, v.cropHeightField};
    waitUntil([&] {
        return std::none_of(opening.begin(), opening.end(), [](auto* f) { return !f->isEnabled(); });
    }, 5000);
}

// Pending jobs are waited for while the failure alert is still set, so a late failure still
// reaches alerts_. The alert is dropped next, then the window closed, and deletions put off until
// the event loop are carried out at once instead of during the next test.
EditorJourney::~EditorJourney() {
    if (window_ && window_->exportAttachment()) {
        kestrel::editor::EditorExportController* run = window_->exportAttachment()->exportRun();
        waitUntil([run] { return !run || run->pendingJobs() == 0; });
    }
    exportkit::ExportSession::setFailureAlert(nullptr);
    if (window_) window_->closeAction();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

bool EditorJourney::clickProfile(const QString& name) {
    exportkit::OutputFormatBar* bar = views().formatBar;
    const qsizetype at = bar->functionItemChilds().indexOf(name);
    if (at < 0) return false;
    // The names and the buttons are parallel lists: the index found in one picks from the other.
    kestrel::widgets::ZorButton* profile = bar->functionItemButtons()[size_t(at)];
    bar->functionItemScrollview()->ensureWidgetVisible(profile);
    click(profile);
    return true;
}

std::string EditorJourney::exportWithButton(const TempDir& folder) {
    kestrel::editor::EditorExportController* run = window_->exportAttachment()->exportRun();
    bool finished = false;
    // The dialog is modal: it is answered from inside its own loop, once it is up.
    auto* answer = new QTimer;
    answer->setInterval(20);
    QObject::connect(answer, &QTimer::timeout, [&, answer] {
        exportkit::ExportWindowController* dialog = run->exportProgressWindow();
        if (!dialog || !dialog->isVisible()) return;
        // Stopped before the long wait below, so that a later tick cannot start the export a
        // second time.
        answer->stop();
        dialog->setOutputPath(QString::fromStdString(folder.path()));
        dialog->startExport();
        // Both have to hold, the dialog idle and no job pending; after five minutes the wait gives
        // up and the caller gets an empty string.
        finished = waitUntil([&] { return !dialog->exporting() && run->pendingJobs() == 0; }, 300000);
        dialog->closeWindowAction();
    });
    answer->start();
    click(views().startExportBtn);
    // The dialog may never have shown, and a timer still running would use locals of this call
    // after it returns.
    answer->stop();
    delete answer;
    if (!finished) return {};
    // The path comes from the window's file data, not from the folder, and counts only if the file
    // exists.
    const QString written = window_->fileData()->exportPath;
    return QFileInfo::exists(written) ? written.toStdString() : std::string();
}

std::string EditorJourney::exportCleanMp4(const TempDir& folder, const QString& frameSize) {
    if (!clickProfile(QStringLiteral("MP4"))) {
        ADD_FAILURE() << "no MP4 profile in the format bar";
        return {};
    }
    // An empty size leaves the profile's frame size as it stands.
    if (!frameSize.isEmpty()) {
        const ::testing::AssertionResult picked = journey::chooseFrameSize(views().formatBar, QStringLiteral("MP4"), frameSize);
        if (!picked) {
            ADD_FAILURE() << picked.message();
            return {};
        }
    }
    const std::string out = exportWithButton(folder);
    const std::string alerts = alerts_.join("; ").toStdString();
    if (out.empty()) {
        ADD_FAILURE() << "nothing written; alerts: " << alerts;
        return {};
    }
    // An alert or a decoding error fails the test without ending it, so the path is still returned
    // for further checks.
    EXPECT_TRUE(alerts_.isEmpty()) << alerts;
    EXPECT_TRUE(decodesCleanly(out));
    return out;
}

}  // namespace kestrel::test
