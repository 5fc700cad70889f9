// The collage window's composition, transport, filter and music menus, and export.
#include "export/ui/export_session.h"
#include "export/ui/export_window_controller.h"
#include "services/language.h"
#include "services/output_name.h"
#include "session/export/collage/collage_export_job.h"
#include "session/jobs/failure_reasons.h"
#include "session/media/sound_probe.h"
#include "session/preview/collage_preview.h"
#include "tools/collage/collage_aspects.h"
#include "tools/collage/collage_cell_view.h"
#include "tools/collage/collage_window_controller.h"
#include "widgets/dialogs/file_kinds.h"
#include "widgets/dialogs/open_panel.h"

#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QPushButton>
#include <QSlider>
#include <QTimer>

namespace kestrel::tools::collage {

namespace {

using services::localized;

// Negative times count as zero and fractions of a second are cut off, not rounded: 3,725,900,000
// µs becomes 3725 s and shows as 01:02:05. The hour field is padded to two digits but grows wider
// past 99.
QString timeText(int64_t us) {
    const int64_t s = std::max<int64_t>(0, us) / 1000000;
    return QStringLiteral("%1:%2:%3")
        .arg(s / 3600, 2, 10, QLatin1Char('0'))
        .arg(s / 60 % 60, 2, 10, QLatin1Char('0'))
        .arg(s % 60, 2, 10, QLatin1Char('0'));
}

}  // namespace

// Builds a fresh description from the window's current state on each call; both the preview and
// the export job get theirs here, so a new setting that should reach both belongs in it. The
// playback volume is not carried.
session::CollageSpec CollageWindowController::spec() const {
    session::CollageSpec spec;
    for (const CollageCellView* view : cells_) spec.cells.push_back(view->cell);
    spec.sequential = sequential_;
    spec.lookupPath = lookupPath_;
    spec.borderPath = borderPath_;
    // Music switched off in the menu stays in music_ but is left out here, so neither preview nor
    // export receives it.
    if (musicOn_) spec.music = music_;
    return spec;
}

// The preview object is made once and kept, so playFinished is connected a single time; later
// calls only renew its engine view at the size for the current aspect. The border, the cell
// positions and the composition are then redone on top of it.
void CollageWindowController::recreatePreview() {
    if (!preview_) {
        preview_ = std::make_unique<session::CollagePreview>();
        connect(preview_.get(), &session::CollagePreview::playFinished, this, [this] {
            // The end of the collage: back to the start, paused.
            playTimer_->stop();
            preview_->seek(0);
            showPosition(0);
            setPlaying(false);
        });
    }
    const session::FrameSize size = collagePreviewSize(aspectIndex_);
    auto* view = static_cast<QWidget*>(preview_->recreate(size.width, size.height));
    engineView_ = view;
    if (view) {
        // Qt hides a widget when its parent changes, so show() must come after setParent().
        // lower() puts the view beneath the frame's other children.
        view->setParent(playerFrame_);
        view->setObjectName(QStringLiteral("collageEngineView"));
        view->show();
        view->lower();
    }
    redrawBorder();
    placeCells();
    rebuildPreview();
}

// Starting a running QTimer begins its interval again, so a burst of edits keeps pushing the
// timeout back instead of each causing its own rebuild.
void CollageWindowController::scheduleRebuild() { rebuildTimer_->start(); }

// Play state and position are read before the rebuild and restored after it. A direct call also
// cancels a pending scheduled one, since it covers the same edits.
void CollageWindowController::rebuildPreview() {
    rebuildTimer_->stop();
    if (!preview_) return;
    refitChangedFiles();
    // An edit made while the preview plays shows in it as it goes on from where it was.
    const bool wasPlaying = preview_->playing();
    const int64_t at = preview_->positionUs();
    preview_->rebuild(spec());
    const int64_t total = preview_->totalUs();
    // The new composition may be shorter: at 9 s, with the total cut to 6 s, the position becomes
    // 6 s and play does not resume. The inner max keeps the upper bound from falling below the
    // lower one, which std::clamp requires.
    const int64_t position = std::clamp<int64_t>(at, 0, std::max<int64_t>(0, total));
    preview_->seek(position);
    if (wasPlaying && position < total) {
        preview_->play();
    } else {
        playTimer_->stop();
    }
    setPlaying(preview_->playing());
    showPosition(position);
    for (CollageCellView* cell : cells_) cell->update();
}

// Derives the enabled state of the controls from the cells, selection, music and export state, so
// it has to be called after any of these change.
void CollageWindowController::updateEnabling() {
    bool any = false;
    for (const CollageCellView* cell : cells_) any = any || cell->cell.holdsMedia();
    // value() gives a null pointer when selected_ is outside the list, and the tests below rely on
    // that.
    const CollageCellView* selected = cells_.value(selected_);
    const bool filled = selected && selected->holdsFile();
    for (QPushButton* b : {rotateBtn, mirrorHorizontalBtn, mirrorVerticalBtn, deleteBtn}) b->setEnabled(filled);
    trimBtn->setEnabled(filled);
    // Replace needs only a selected cell, not a filled one, because it can also put the first file
    // into an empty cell.
    replaceBtn->setEnabled(selected != nullptr);
    exportBtn->setEnabled(any && !exporting());
    filterBox->setEnabled(any);
    musicBox->setEnabled(any);
    cutMusicBtn->setEnabled(any && music_.has_value() && musicOn_);
    playBtn->setEnabled(any);
    // Stop has something to do only once play started and until it is stopped.
    stopBtn->setEnabled(any && playedSinceStop_);
    volumeBtn->setEnabled(any);
    volumeSlider->setEnabled(any);
    positionSlider->setDisable(!any);
    positionSlider->setEnabled(any);
    previousCellBtn->setEnabled(selected_ > 0);
    // With four cells, Next is enabled for selections 0 to 2. With no cells both step buttons are
    // off, since 0 is not below -1.
    nextCellBtn->setEnabled(selected_ < cells_.size() - 1);
}

// Changes only what is shown on the button and the cells; starting or pausing the preview is up to
// the caller. Callers that cannot be sure play began pass preview_->playing().
void CollageWindowController::setPlaying(bool playing) {
    playBtn->setText(playing ? QStringLiteral("\u275A\u275A") : QStringLiteral("\u25B6"));
    playBtn->setToolTip(localized(playing ? QStringLiteral("Collage_Pause") : QStringLiteral("Collage_Play")));
    for (CollageCellView* cell : cells_) cell->setPlaying(playing);
}

// Pausing leaves playedSinceStop_ set, so Stop can still return a paused collage to its start.
void CollageWindowController::togglePlay() {
    if (!preview_) return;
    if (preview_->playing()) {
        preview_->pause();
        playTimer_->stop();
        setPlaying(false);
        return;
    }
    // Rebuilding only when a file changed keeps an ordinary play press cheap. It comes before the
    // length checks because a rebuild can change the total.
    if (refitChangedFiles()) rebuildPreview();
    if (preview_->totalUs() <= 0) return;
    // Play pressed at the very end starts over from the beginning.
    if (preview_->positionUs() >= preview_->totalUs()) preview_->seek(0);
    preview_->play();
    playTimer_->start();
    playedSinceStop_ = preview_->playing();
    setPlaying(preview_->playing());
    updateEnabling();
}

void CollageWindowController::stopPlay() {
    if (!preview_) return;
    preview_->pause();
    playTimer_->stop();
    preview_->seek(0);
    showPosition(0);
    setPlaying(false);
    playedSinceStop_ = false;
    updateEnabling();
}

// Skipped while the position slider is held, otherwise the playback position would pull the knob
// away from the mouse.
void CollageWindowController::tick() {
    if (!preview_ || draggingPosition_) return;
    const int64_t total = preview_->totalUs();
    const int64_t position = preview_->positionUs();
    showPosition(position);
    // Without the total > 0 test an empty collage, at position 0 of 0, would count as finished on
    // every tick.
    if (total > 0 && position >= total) stopPlay();
}

// Moves the knob as well as the time text, with the knob at zero when the total is zero, which
// also avoids a division by zero.
void CollageWindowController::showPosition(int64_t position_us) {
    const int64_t total = preview_ ? preview_->totalUs() : 0;
    positionSlider->setProgress(total > 0 ? float(std::clamp(double(position_us) / double(total), 0.0, 1.0)) : 0.0f);
    showTime(position_us);
}

// The time under the knob is cut down to a whole second: halfway through 12.5 s is 6.25 s, so the
// preview goes to 6 s, and the far right gives 12 s. Only the time text is updated, leaving the
// knob where the user holds it.
void CollageWindowController::seekToWholeSecond(double fraction) {
    if (!preview_) return;
    const int64_t total = preview_->totalUs();
    const int64_t second_us = int64_t(std::clamp(fraction, 0.0, 1.0) * double(total) / 1e6) * 1'000'000;
    const int64_t position = std::min(second_us, total);
    preview_->seek(position);
    showTime(position);
}

void CollageWindowController::actionMouseDownForProgressSliderBlock(widgets::VolumeProgressSlider*, float) {
    draggingPosition_ = true;
    // The state is remembered before pausing so that letting go can resume. setPlaying() is not
    // called, so the play button keeps its look during the drag.
    playAfterDrag_ = preview_ && preview_->playing();
    if (playAfterDrag_) preview_->pause();
}

void CollageWindowController::actionProgressForProgressSliderBlock(widgets::VolumeProgressSlider*, float progress) {
    seekToWholeSecond(progress);
}

// The final seek comes before play() so that playback goes on from the chosen second. Clearing the
// flag first lets tick() follow the position again.
void CollageWindowController::actionMouseUpForProgressSliderBlock(widgets::VolumeProgressSlider*, float progress) {
    draggingPosition_ = false;
    seekToWholeSecond(progress);
    if (playAfterDrag_ && preview_) preview_->play();
    playAfterDrag_ = false;
}

void CollageWindowController::showTime(int64_t position_us) {
    timeLabel->setText(timeText(position_us) + QStringLiteral(" / ") + timeText(preview_ ? preview_->totalUs() : 0));
}

void CollageWindowController::setVolume(float volume) {
    // The chosen level is stored even while muted: 0.6 with mute on sends 0 to the preview but
    // keeps 0.6 for when the mute ends.
    volume_ = std::clamp(volume, 0.0f, 1.0f);
    const float effective = muted_ ? 0.0f : volume_;
    if (preview_) preview_->setVolume(effective);
    volumeBtn->setText(effective > 0 ? QStringLiteral("\U0001F50A") : QStringLiteral("\U0001F507"));
}

// Filter menu: none, the chosen filter, more filters (the filter window).
void CollageWindowController::fillFilterBox() {
    filterBox->clear();
    filterBox->addItem(localized(QStringLiteral("Collage_NoFilter")));
    if (!lookupPath_.isEmpty()) filterBox->addItem(lookupName_);
    filterBox->addItem(localized(QStringLiteral("Collage_MoreFilters")));
    filterBox->setCurrentIndex(lookupPath_.isEmpty() ? 0 : 1);
}

void CollageWindowController::filterChosen(int index) {
    // The last entry opens the filter window, whether the menu has two entries or three. Index 1
    // of three is the filter already in use, so choosing it needs no action.
    if (index == filterBox->count() - 1) {
        fillFilterBox();  // the menu shows the current choice until the window returns one
        openFilterWindow();
        return;
    }
    if (index == 0 && !lookupPath_.isEmpty()) applyFilter(QString(), QString());
}

void CollageWindowController::applyFilter(const QString& lookupPath, const QString& name) {
    lookupPath_ = lookupPath;
    // The name is dropped along with the path, so an empty path always means no filter and no
    // leftover name.
    lookupName_ = lookupPath.isEmpty() ? QString() : name;
    fillFilterBox();
    rebuildPreview();
}

// Music menu: none, the chosen music, add music (open panel). "None" switches the music off;
// the file stays listed and choosing it switches it on again.
void CollageWindowController::fillMusicBox() {
    musicBox->clear();
    musicBox->addItem(localized(QStringLiteral("Collage_NoMusic")));
    if (music_) musicBox->addItem(QFileInfo(music_->path).fileName());
    musicBox->addItem(localized(QStringLiteral("Collage_AddMusic")));
    musicBox->setCurrentIndex(music_ && musicOn_ ? 1 : 0);
    // The entry shows only the file name, so the full path goes into its tooltip. Index 1 is the
    // music only when music_ is set; otherwise it is the add entry.
    if (music_) musicBox->setItemData(1, music_->path, Qt::ToolTipRole);
}

void CollageWindowController::musicChosen(int index) {
    if (index == musicBox->count() - 1) {
        // Playback is paused before the open panel takes over.
        if (preview_ && preview_->playing()) togglePlay();
        widgets::OpenPanelRequest request = widgets::standardOpenPanelRequest();
        request.allowedFileTypes = widgets::audioFileTypes() + widgets::videoFileTypes();
        const QStringList chosen = widgets::runOpenPanel(request);
        if (!chosen.isEmpty()) {
            // Music must sound: a file without sound is refused now, not by every export.
            if (session::hasSound(chosen.first())) {
                setMusic(chosen.first(), 0, 0);
            } else if (alert_) {
                alert_(this, localized(QStringLiteral("Collage_MusicWithoutSound")).arg(QFileInfo(chosen.first()).fileName()));
            }
        }
        // Refilled after a cancel or a refusal too, so the menu returns from the add entry to the
        // current choice.
        fillMusicBox();
        return;
    }
    // The add entry was handled above, so index 1 here can only be the stored music.
    const bool on = index == 1 && music_.has_value();
    if (on == musicOn_) return;
    musicOn_ = on;
    fillMusicBox();
    rebuildPreview();
    updateEnabling();
}

// Replaces the stored music together with its trim, and switches it on. Negative times become 0,
// which for the duration means up to the end of the file. Whether the file has sound is not
// checked here; musicChosen() does that beforehand.
void CollageWindowController::setMusic(const QString& path, int64_t start_us, int64_t duration_us) {
    session::CollageMusic music;
    music.path = path;
    music.sourceStart_us = std::max<int64_t>(0, start_us);
    music.sourceDuration_us = std::max<int64_t>(0, duration_us);
    music_ = music;
    musicOn_ = true;
    fillMusicBox();
    rebuildPreview();
    updateEnabling();
}

void CollageWindowController::exportAction() {
    if (exporting()) return;
    if (preview_ && preview_->playing()) togglePlay();
    // The session was built on the old dialog, so it goes before that dialog is released.
    session_.reset();
    if (dialog_) dialog_->deleteLater();
    dialog_ = new exportkit::ExportWindowController(this);
    dialog_->setInputFileName(QStringLiteral("collage.mp4"));
    dialog_->setHiddenMergeAllIntoOne(true);
    // The engine renders with fixed settings: nothing to copy, no encoder to choose.
    dialog_->setHiddenEncodingOptions(true);
    dialog_->setStartExportCallbackBlock([this](const QString& path) { startExport(path); });
    // The session must exist before the dialog runs, because startExport() does nothing without
    // one.
    session_ = std::make_unique<exportkit::ExportSession>(dialog_);
    dialog_->runModal(this);
}

void CollageWindowController::startExport(const QString& proposedPath) {
    if (!dialog_ || !session_) return;
    // The dialog's start callback also serves as its stop: called while a job runs, it ends that
    // job and starts no second one.
    if (job_ && job_->running()) {
        job_->stop();  // finished() follows with the stopped outcome
        return;
    }
    // What is exported is what the preview shows: a file changed on disk since is placed again first.
    if (refitChangedFiles()) rebuildPreview();
    const QFileInfo proposed(proposedPath);
    const QString folder = proposed.path();
    if (!QDir().mkpath(folder)) {
        session_->finishFailed(localized(QStringLiteral("Collage_FolderUnusable")));
        return;
    }
    // Only the last suffix is replaced: a proposed collage.v2.mov keeps the base name collage.v2
    // and gets mp4.
    const QString output = services::uniqueOutputPath(folder, proposed.completeBaseName(), QStringLiteral("mp4"));
    lastOutput_ = output;
    auto* job = new session::CollageExportJob(spec(), session::collageExportSize(aspectIndex_), output, this);
    job_ = job;
    connect(job, &session::Job::progressChanged, this, [this](double f) {
        if (session_) session_->setProgress(f);
    });
    // The job is still emitting this signal, so it is released with deleteLater() rather than
    // deleted on the spot, and only after the result has been used. Both connections are made
    // before start() so that an early finish is not missed.
    connect(job, &session::Job::finished, this, [this, job](const session::JobResult& result) {
        exportFinished(result);
        job->deleteLater();
    });
    session_->begin();
    exportBtn->setEnabled(false);
    job->start();
}

QString CollageWindowController::failureText(const session::JobResult& result) const {
    // A collage reads many files: the one that is gone or unreadable is named, else the output.
    const session::CollageSpec used = spec();
    QStringList sources;
    for (const session::CollageCell& cell : used.cells)
        if (cell.holdsMedia()) sources << cell.path;
    if (used.music) sources << used.music->path;
    const QString folder = QFileInfo(lastOutput_).path();
    // The first missing or unreadable source is named, cells in order and then the music. If all
    // can be read, the message falls back to the output file.
    for (const QString& source : sources) {
        const QFileInfo info(source);
        if (!info.exists() || !info.isReadable())
            return session::failureLine(info.fileName(), session::failureReason(result, {source, folder, 0}));
    }
    return session::failureLine(QFileInfo(lastOutput_).fileName(), session::failureReason(result, {{}, folder, 0}));
}

void CollageWindowController::exportFinished(const session::JobResult& result) {
    if (session_) {
        if (result.done()) {
            // Only a successful export changes lastWritten_; a stopped or failed one leaves the
            // earlier path. value(0) gives an empty string when no output is listed.
            lastWritten_ = result.outputs.value(0);
            session_->finishSucceeded(lastWritten_);
        } else if (result.stopped()) {
            session_->finishStopped();
        } else {
            session_->finishFailed(failureText(result));
        }
    }
    updateEnabling();
}

}  // namespace kestrel::tools::collage
