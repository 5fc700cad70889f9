/*
 * Builds the effect panel inside the window's frame and wires it to the preview through callbacks,
 * so panel changes go back through the host. A new preview is pushed into the panel by
 * playerRefreshed. An export click hands the run the current record and folder, and the run reads
 * the edits through a provider and calls back here to pause the preview or lock editing.
 */
#include "editor/export/editor_export_attachment.h"

#include "editor/effects/kxfx_view.h"
#include "widgets/zor_button.h"

#include <QEvent>

namespace kestrel::editor {

EditorExportAttachment::EditorExportAttachment(EditorExportHost& window, QObject* parent)
    : QObject(parent), window_(window), run_(new EditorExportController(window.hostWindow(), this)) {
    QWidget* frame = window.effectFrame();
    panel_ = new KxfxView(frame);
    panel_->setGeometry(frame->rect());
    frame->installEventFilter(this);
    panel_->setIsMagicEnhance(window.isMagicEnhance());
    panel_->setPreviewControl([this] { window_.pause(); }, [this] { window_.play(); });
    panel_->setPreviewApplier([this](unsigned parts) { window_.showEditStateParts(parts); });
    panel_->setVolumeResetBlock([this](double volume) { window_.showVolume(volume); });

    run_->setDelegate(this);
    // Evaluated when the run asks, so it sees the panel's values at that moment; a destroyed panel
    // reads as null, which editStateWith accepts.
    run_->setEditsProvider([this] { return window_.editStateWith(panel_); });
    window.exportButton()->setMouseDownAction([this](kestrel::widgets::ZorButton*) { startExportAction(); });
}

bool EditorExportAttachment::eventFilter(QObject* watched, QEvent* event) {
    // The panel is sized by hand to fill the frame. The event is not consumed, so the frame still
    // handles its own resize.
    if (event->type() == QEvent::Resize && panel_ && watched == panel_->parent()) panel_->setGeometry(panel_->parentWidget()->rect());
    return QObject::eventFilter(watched, event);
}

void EditorExportAttachment::playerRefreshed(double volume) {
    if (!panel_) return;
    // Volume, player and record go in before refreshPlayerView, which sends the stored values to
    // the preview. setVolume only stores, clamped: 2.5 becomes 2.0.
    panel_->setVolume(volume);
    panel_->setPlayer(window_.rdPlayer());
    panel_->setFileData(window_.fileData());
    // The file's own edits, without this panel's share: its speed is the new file's.
    panel_->refreshPlayerView(window_.editStateWith(nullptr));
}

void EditorExportAttachment::magicEnhanceAction() {
    if (panel_) panel_->magicEnhanceAction();
}

void EditorExportAttachment::enableEdit(bool enabled) {
    if (panel_) panel_->enableEdit(enabled);
}

void EditorExportAttachment::changelanguage() {
    if (panel_) panel_->changelanguage();
}

void EditorExportAttachment::startExportAction() {
    if (!window_.rdPlayer()) return;  // no file with video loaded: nothing to export
    // Set again on each click, since the open file or folder may have changed since the last
    // export.
    run_->setRecord(window_.fileData());
    run_->setOutputFolder(window_.outputPath());
    run_->startExportAction();
    // A folder chosen in the dialog is remembered there; the window's pop-up follows it.
    window_.followRememberedOutputFolder();
}

void EditorExportAttachment::exportPausePreview() {
    // Panel music plays apart from the preview, so it is stopped even when the preview is already
    // paused.
    window_.stopPanelAudio();
    if (window_.isPlaying()) window_.pause();
}

void EditorExportAttachment::exportEnableEdit(bool enabled) { window_.enableEdit(enabled); }

void EditorExportAttachment::exportDialogOpened(exportkit::ExportWindowController* dialog) {
    window_.setExportProgressWindow(dialog);
}

}  // namespace kestrel::editor
