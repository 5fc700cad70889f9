// Bringing the window and the job record into step after a load, and the crop overlay laid
// exactly over the picture.
#include <QComboBox>
#include <QLabel>

#include "editor/window/edit_video_window_controller.h"
#include "editor/export/editor_export_attachment.h"
#include "editor/window/editor_views.h"
#include "editor/watermark/editor_side_panels.h"
#include "editor/window/window_edit_state.h"
#include "engine/player/DIVuverIzizud.h"
#include "platform/frame.h"
#include "services/help_class.h"
#include "session/edit/edit_bindings.h"
#include "session/media/audio_track_names.h"
#include "widgets/zor_button.h"
#include "widgets/zor_image_view.h"

// Carries the trim fields into the job record, reads the record back into the window, then
// rebuilds the preview, overlay and panels from it. Without a record nothing happens. A player may
// still be missing after initPlayer(), so the later steps check for one.
void EditVideoWindowController::refreshPlayerView() {
    if (!fileData_) return;
    kestrel::model::SimpleData& r = *fileData_;
    // The range is held in microseconds while the fields give seconds: 2.5 s becomes 2500000.
    cutTimeRange_start_ = fieldsSeconds(true) * 1000000.0;
    cutTimeRange_stop_ = fieldsSeconds(false) * 1000000.0;
    // The colour values and the volume start over with every refresh.
    writeEditsToJob(r);
    // Has to follow writeEditsToJob(), which has just stored the current volume. The level runs
    // from 0 to 2, so 1.0 puts the slider at 0.5.
    r.volume = 1.0;

    filePath_ = r.path;
    cutTimeRange_start_ = double(r.cutTimeRange_start);
    cutTimeRange_stop_ = double(r.cutTimeRange_stop);
    edits_.keepAspectRatio = r.keepAspectratio;
    isTrimFanxuan_ = r.isTrimFanxuan;

    // The player comes first: the overlay is made as a child of its view, and the panels are
    // handed the new player.
    initPlayer();
    initPlayerCliper();
    if (sidePanels_) sidePanels_->setPlayer(rdPlayer_.get(), fileData_);
    // The player-bar slider shows the record's volume; the panel sends it to the new preview.
    v_->b_volumeSlider->setProgress(float(r.volume / 2.0));
    if (exportAttachment_) exportAttachment_->playerRefreshed(r.volume);

    v_->cutProgressView->setIsFanxuan(isTrimFanxuan_);
    v_->keepTimeSelectedPart->setSelected(!isTrimFanxuan_);
    v_->removeTimeSelectedPart->setSelected(isTrimFanxuan_);
    const double d = playerDurationSeconds();
    // A stop of 0 means no range was set, as after a load that zeroed the fields. The whole length
    // is taken: 90 s gives 0 to 90000000.
    if (cutTimeRange_stop_ == 0) {
        cutTimeRange_stop_ = d * 1000000.0;
        cutTimeRange_start_ = 0;
    }
    const float start = float(cutTimeRange_start_ / 1000000.0);
    const float stop = float(cutTimeRange_stop_ / 1000000.0);
    // The bar takes fractions of the length, so an unknown length must not be divided by. In a 60
    // s file, 15 s to 45 s gives 0.25 and 0.75.
    if (d > 0) {
        v_->cutProgressView->setUpperValue(float(stop / d));
        v_->cutProgressView->setLowerValue(float(start / d));
    }
    writeTimeFields(true, start);
    writeTimeFields(false, stop);
    updateTimeLabels();

    if (rdPlayer_) {
        // The new preview takes the whole edit state (the music mix is rebuilt when it plays).
        applyEditState(kestrel::session::kPreviewAll & ~kestrel::session::kPreviewMusic);
        // The preview opens on the first picture of the range, not of the file.
        rdPlayer_->seekTime(platform::MediaTime::fromSeconds(start, 1000000000));
        if (d > 0) v_->cutProgressView->setProgress(float(start / d));
    }

    // The tracks come from the record, so the box is filled even when no player could be made.
    fillAudioTrackBox();
}

// Replaces the crop overlay with a new one that spans the whole picture as the user has turned it.
// Without a player it lies over the empty player view and fills it.
void EditVideoWindowController::initPlayerCliper() {
    if (!fileData_) return;
    videoSize_ = kestrel::editor::rotatedSize(sourceSize(), edits_.userAngleDegrees());
    const QRectF picture = videoRect();
    editVideoClipRect_ = QRectF(QPointF(0, 0), videoSize_);
    // The old overlay goes first so that two never lie over each other; on a first call the
    // pointer is null and delete does nothing.
    delete v_->cliper.data();
    QWidget* host = rdPlayer_ ? rdPlayer_->view() : static_cast<QWidget*>(v_->playerView);
    const QRectF frame = rdPlayer_ ? picture : QRectF(QPointF(0, 0), QSizeF(v_->playerView->size()));
    auto* cliper = new kestrel::editor::RDUICliper(frame, host);
    v_->cliper = cliper;
    cliper->setVideoSize(videoSize_);
    cliper->setFrameRect(frame);
    cliper->setDelegate(this);
    // Pixels are converted to overlay coordinates; when no conversion is possible, the clip
    // rectangle is not set here.
    if (auto box = kestrel::editor::videoToOverlay(editVideoClipRect_, videoSize_, frame.size())) cliper->setClipRect(*box);
    cliper->setVisible(toolItemType_ == kToolCrop);
}

// Row i stands for audio stream i. The box is cleared before the record is checked, so without a
// record it ends up empty.
void EditVideoWindowController::fillAudioTrackBox() {
    QComboBox* box = v_->audiochanelPopBtn;
    box->clear();
    if (!fileData_) return;
    const QList<kestrel::model::AudioStreamInfo>& streams = fileData_->audioStreamInfos;
    for (int i = 0; i < streams.size(); ++i) {
        box->addItem(kestrel::session::audioTrackName(streams[i], i));
        // A track's own title, where the file gives one, stays within reach.
        const QString full = streams[i].title.isEmpty() ? box->itemText(i) : box->itemText(i) + " (" + streams[i].title + ")";
        // A track shown as "English" with the title "Commentary" gets the tooltip "English
        // (Commentary)".
        box->setItemData(i, full, Qt::ToolTipRole);
    }
    // New entries can change the width the box needs, so the row is laid out again.
    layoutTransportRow();
}

// Takes the range from the members, not the fields, so callers update those first. The casts drop
// fractions of a microsecond, and the remove mode is read from the range bar.
void EditVideoWindowController::writeEditsToJob(kestrel::model::SimpleData& r) const {
    r.cutTimeRange_start = int64_t(cutTimeRange_start_);
    r.cutTimeRange_stop = int64_t(cutTimeRange_stop_);
    r.keepAspectratio = edits_.keepAspectRatio;
    r.volume = volume();
    r.isTrimFanxuan = v_->cutProgressView->isFanxuan();
}

// Returns false, leaving members and record untouched, when there is no record or the stop is not
// after the start: 5 s to 5 s is refused.
bool EditVideoWindowController::commitEditsToJob() {
    if (!fileData_) return false;
    const double start = fieldsSeconds(true) * 1000000.0;
    const double stop = fieldsSeconds(false) * 1000000.0;
    if (!(stop > start)) return false;
    cutTimeRange_start_ = start;
    cutTimeRange_stop_ = stop;
    writeEditsToJob(*fileData_);
    return true;
}
