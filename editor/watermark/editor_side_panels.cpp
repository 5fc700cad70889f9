/*
 * Creates the watermark, subtitle and music panels inside the window's containers and passes the
 * window's calls on to those they concern. The panels are handed the same player, file and preview
 * callback, so their changes meet in one preview. Play and pause switch editing off and on, and
 * fillEditState gathers the panels' values when the edit is needed as a whole.
 */
#include "editor/watermark/editor_side_panels.h"

#include <QVBoxLayout>

#include "editor/music/music_panel.h"
#include "editor/subtitle/subtitle_panel.h"
#include "editor/watermark/watermark_panel.h"

namespace kestrel::editor {

namespace {

// Reuses the container's layout if it has one, since a widget can hold just one; otherwise the new
// layout installs itself. The container owns the panel as its Qt parent, so the pointers kept here
// last no longer than the containers.
template <typename Panel>
Panel* fill(QWidget* container) {
    auto* panel = new Panel(container);
    auto* layout = container->layout() ? container->layout() : new QVBoxLayout(container);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(panel);
    return panel;
}

}  // namespace

EditorSidePanels::EditorSidePanels(QWidget* waterView, QWidget* captionView, QWidget* musicView)
    : watermark_(fill<WatermarkPanel>(waterView)), subtitle_(fill<SubtitlePanel>(captionView)), music_(fill<MusicPanel>(musicView)) {}

void EditorSidePanels::setPlayer(kestrel::player::DIVuverIzizud* player, kestrel::model::SimpleDataPtr fileData) {
    watermark_->setPlayer(player, fileData);
    subtitle_->setPlayer(player, fileData);
    // The last call may take the pointer over; moving it earlier would leave the later panels with
    // an empty one.
    music_->setPlayer(player, std::move(fileData));
}

void EditorSidePanels::setPreviewApplier(const PreviewApplier& apply) {
    watermark_->setPreviewApplier(apply);
    subtitle_->setPreviewApplier(apply);
    music_->setPreviewApplier(apply);
}

void EditorSidePanels::setUserTurn(const std::function<int32_t()>& turn) {
    watermark_->setUserTurn(turn);
    subtitle_->setUserTurn(turn);
}

void EditorSidePanels::setVideoPreviewPause(std::function<void()> pause) {
    watermark_->setVideoPreviewPause(pause);
    music_->setVideoPreviewPause(std::move(pause));
}

void EditorSidePanels::setAlertPresenter(const std::function<void(const QString&)>& presenter) {
    watermark_->setAlertPresenter(presenter);
    subtitle_->setAlertPresenter(presenter);
    music_->setAlertPresenter(presenter);
}

void EditorSidePanels::previewWillPlay() {
    music_->videoWillPlay();
    watermark_->setEditingAllowed(false);
    music_->enableMusicEdit(false);
}

void EditorSidePanels::previewDidPause() {
    watermark_->setEditingAllowed(true);
    // Music editing comes back only when there is music in the list, whereas watermark editing
    // returns unconditionally.
    music_->enableMusicEdit(!music_->musicList().isEmpty());
}

void EditorSidePanels::previewPictureShown() { watermark_->previewPictureShown(); }

void EditorSidePanels::changesize() { watermark_->changesize(); }

void EditorSidePanels::enableEdit(bool enabled) {
    for (QWidget* panel : std::initializer_list<QWidget*>{watermark_, subtitle_, music_}) panel->setEnabled(enabled);
    // The overlay is switched separately from its panel and may be absent.
    if (RDWaterView* overlay = watermark_->watermarkView()) overlay->setEnabled(enabled);
}

void EditorSidePanels::changelanguage() {
    watermark_->changelanguage();
    subtitle_->changelanguage();
    music_->changelanguage();
}

// Writes these five fields and leaves the rest of the state as the caller set it.
void EditorSidePanels::fillEditState(session::EditState& state) const {
    state.watermarks = watermark_->waterMarkList();
    state.subtitle = subtitle_->subtitleParamForExport();
    state.originalVolume = music_->originalVolume();
    state.music = music_->musicList();
    state.removeOriginalSound = music_->removeOriginalMusic();
}

}  // namespace kestrel::editor
