// The trim panel: two time boxes with spin buttons, set-from-play-head, resets, keep or remove,
// and the range bar under the preview. The window keeps the range in microseconds (doubles),
// the job record in int64 microseconds, the bar in fractions of the duration.
#include <QLabel>

#include "editor/window/edit_video_window_controller.h"
#include "editor/window/editor_look.h"
#include "editor/trim_crop/editor_value_field.h"
#include "editor/window/editor_views.h"
#include "engine/player/DIVuverIzizud.h"
#include "services/help_class.h"
#include "services/language.h"

#include <algorithm>
#include "widgets/zor_button.h"

using namespace kestrel::editor::look;
using kestrel::widgets::RDTextField;
using kestrel::widgets::ZorButton;

void EditVideoWindowController::setStepperUpBtnImage(ZorButton* b, std::function<void(ZorButton*)> action) {
    styleSpinButton(b, true, std::move(action));
}

void EditVideoWindowController::setStepperDownBtnImage(ZorButton* b, std::function<void(ZorButton*)> action) {
    styleSpinButton(b, false, std::move(action));
}

// Builds the widgets under one panel and stores them in v_, where the other trim methods find
// them. It must run before anything writes the time fields or hides the panel, which is why
// initTrimView calls it first.
void EditVideoWindowController::buildTrimView() {
    auto* panel = new QWidget(v_->funItemContentView);
    v_->trimView = panel;
    v_->cuttingTimeLabel = makeLabel(panel, 13, QColor::fromRgbF(0.8, 0.8, 0.8, 0.6));
    v_->cuttingModelLabel = makeLabel(panel, 13, QColor::fromRgbF(0.8, 0.8, 0.8, 0.6));
    v_->cuttingStartlabel = makeLabel(panel, 13);
    v_->cuttingStopLabel = makeLabel(panel, 13);
    auto* startBox = new QWidget(panel);
    auto* stopBox = new QWidget(panel);
    for (QWidget* box : {startBox, stopBox}) {
        box->setStyleSheet(QStringLiteral("background:rgb(32,35,43);border:1px solid rgb(49,60,72)"));
    }
    // Holds the addresses of the pointers in v_, not the pointers themselves, so the loop below
    // can create each field and store it in its member.
    RDTextField** start[] = {&v_->startHourField, &v_->startMinuteField, &v_->startSecondsField,
                             &v_->startMioSecondsField};
    RDTextField** stop[] = {&v_->stopHourField, &v_->stopMinuteField, &v_->stopSecondsField,
                            &v_->stopMioSecondsField};
    // The last field is wider as it holds up to three digits. With a gap of 6 the fields start at
    // 4, 38, 72 and 106 and end at 144, inside the 150 wide box.
    const int widths[] = {28, 28, 28, 38};
    // The Start's four fields made before the End's: Tab follows the order fields are made in,
    // and walks one time's fields before the other's.
    for (RDTextField*** row : {start, stop}) {
        QWidget* box = row == start ? startBox : stopBox;
        for (int i = 0, x = 4; i < 4; x += widths[i] + 6, ++i) {
            *row[i] = kestrel::editor::makeValueField(box, this, kControlText, true);
            (*row[i])->setGeometry(x, 4, widths[i], 24);
        }
    }
    v_->startStepperUp = new ZorButton(panel);
    v_->startStepperDown = new ZorButton(panel);
    v_->stopStepperUp = new ZorButton(panel);
    v_->stopStepperDown = new ZorButton(panel);
    // The pressed button is stored before the step runs, because stepEdittingField compares it
    // with the up button to find the direction. Both time boxes share this one member, so each
    // action must set it anew.
    auto startStep = [this](ZorButton* b) {
        editStartStepper_ = b;
        touchUpTrimStartStepper();
    };
    auto stopStep = [this](ZorButton* b) {
        editStartStepper_ = b;
        touchUpTrimStopStepper();
    };
    setStepperUpBtnImage(v_->startStepperUp, startStep);
    setStepperDownBtnImage(v_->startStepperDown, startStep);
    setStepperUpBtnImage(v_->stopStepperUp, stopStep);
    setStepperDownBtnImage(v_->stopStepperDown, stopStep);
    // The trim spin buttons stay usable; the other panels enable theirs on a field click.
    for (ZorButton* b : {v_->startStepperUp, v_->startStepperDown, v_->stopStepperUp, v_->stopStepperDown})
        b->setEnabled(true);

    v_->setStartTrimBtn = makeStateButton(panel, QStringLiteral("ZantImage/Join/btnSetStart"));
    v_->setStopTrimBtn = makeStateButton(panel, QStringLiteral("ZantImage/Join/btnSetEnd"));
    v_->resetStartTrimBtn = makeStateButton(panel, QStringLiteral("ZantImage/Cut/btnReset"));
    v_->resetStopTrimBtn = makeStateButton(panel, QStringLiteral("ZantImage/Cut/btnReset"));
    v_->setStartTrimBtn->setMouseDownAction([this](ZorButton*) { setStartTrimBtnTouchUp(); });
    v_->setStopTrimBtn->setMouseDownAction([this](ZorButton*) { setStopTrimBtnTouchUp(); });
    v_->resetStartTrimBtn->setMouseDownAction([this](ZorButton*) { resetStartTrim(); });
    v_->resetStopTrimBtn->setMouseDownAction([this](ZorButton*) { resetStopTrim(); });
    v_->keepTimeSelectedPart = makeCheckButton(panel, QStringLiteral("Join"));
    v_->removeTimeSelectedPart = makeCheckButton(panel, QStringLiteral("Join"));
    v_->keepTimeSelectedPart->setMouseDownAction([this](ZorButton*) { keepSelectedPartAction(); });
    v_->removeTimeSelectedPart->setMouseDownAction([this](ZorButton*) { removeSelectedPartAction(); });

    // Layout inside the panel (top-left coordinates).
    v_->cuttingTimeLabel->setGeometry(16, 8, 370, 20);
    v_->cuttingStartlabel->setGeometry(16, 40, 90, 32);
    startBox->setGeometry(106, 40, 150, 32);
    // The two 16 pixel buttons stack to the 32 pixel height of the box beside them; a change to
    // the row height has to move all of these together.
    v_->startStepperUp->setGeometry(258, 40, 16, 16);
    v_->startStepperDown->setGeometry(258, 56, 16, 16);
    v_->setStartTrimBtn->setGeometry(284, 40, 32, 32);
    v_->resetStartTrimBtn->setGeometry(322, 40, 32, 32);
    v_->cuttingStopLabel->setGeometry(16, 84, 90, 32);
    stopBox->setGeometry(106, 84, 150, 32);
    v_->stopStepperUp->setGeometry(258, 84, 16, 16);
    v_->stopStepperDown->setGeometry(258, 100, 16, 16);
    v_->setStopTrimBtn->setGeometry(284, 84, 32, 32);
    v_->resetStopTrimBtn->setGeometry(322, 84, 32, 32);
    v_->cuttingModelLabel->setGeometry(16, 136, 370, 20);
    v_->keepTimeSelectedPart->setGeometry(16, 162, 370, 28);
    v_->removeTimeSelectedPart->setGeometry(16, 194, 370, 28);
}

// Starts with the whole file selected: fields from 0 to the duration, bar from 0 to 1. The panel
// stays hidden until it is asked for, and the seek is skipped while there is no player.
void EditVideoWindowController::initTrimView() {
    buildTrimView();
    v_->trimView->hide();
    writeTimeFields(true, 0);
    v_->cutProgressView->setLowerValue(0.0f);
    writeTimeFields(false, playerDurationSeconds());
    if (rdPlayer_) rdPlayer_->seekTime(platform::MediaTime::zero());
    v_->cutProgressView->setUpperValue(1.0f);
}

// ---- Spin steps ----

void EditVideoWindowController::stepEdittingField(kestrel::widgets::ZorButton* upButton, bool start) {
    // A spin button steps the field of its own time box last clicked, else that box's seconds.
    const auto group = start ? v_->startFields() : v_->stopFields();
    // edittingField_ is shared by both boxes, so it counts only if it belongs to the box being
    // stepped. After a click in the End's minutes, the Start's buttons still step the Start's
    // seconds.
    RDTextField* field = group.contains(edittingField_) ? edittingField_ : group[2];
    editStartStepperValue_ = field->text().toLongLong();
    const bool millis = field == v_->startMioSecondsField || field == v_->stopMioSecondsField;
    // Any button other than upButton counts as down. The millisecond fields run to 999, the others
    // to 59.
    editStartStepperValue_ = kestrel::editor::stepTimeValue(editStartStepperValue_, editStartStepper_ == upButton, millis);
    field->setText(QString::number(editStartStepperValue_));
}

// Reads both boxes and updates the window's range and the bar from them. A start that is not
// before the end leaves range and bar as they were, and the typed text stays in the fields; the
// play head display is refreshed in either case.
void EditVideoWindowController::applyTrimStartFromFields() {
    const double d = playerDurationSeconds();
    const float start = float(fieldsSeconds(true));
    const float stop = float(fieldsSeconds(false));
    // A start is taken only while it lies before the end.
    if (stop > start && start >= 0) {
        // Seconds become microseconds for the range and a fraction for the bar: 2.5 s of a 10 s
        // file is 2500000 and 0.25. The bar is left alone while the duration is 0, which would be
        // the divisor.
        cutTimeRange_start_ = double(start) * 1000000.0;
        if (d > 0) v_->cutProgressView->setLowerValue(float(start / d));
    }
    showPlayheadAtPlayer();
}

void EditVideoWindowController::applyTrimStopFromFields() {
    const double d = playerDurationSeconds();
    const float start = float(fieldsSeconds(true));
    const float stop = float(fieldsSeconds(false));
    // Checked before the comparison with the start, so too large an end is pulled in instead of
    // refused: 12 s typed for a 10 s file rewrites the fields to 10 and puts the bar at 1. An
    // unknown duration skips this limit.
    if (d > 0 && stop > d) {
        // The end never lies after the end of the file.
        writeTimeFields(false, d);
        cutTimeRange_stop_ = d * 1000000.0;
        v_->cutProgressView->setUpperValue(1.0f);
    } else if (stop > start) {
        cutTimeRange_stop_ = double(stop) * 1000000.0;
        if (d > 0) v_->cutProgressView->setUpperValue(float(stop / d));
    }
    showPlayheadAtPlayer();
}

// The step is made in the fields first, since fieldsSeconds reads its numbers from them, and is
// undone from the saved texts if the result is not allowed. With the end at 10 s, stepping a start
// of 9 s up gives 10 and goes back to 9.
void EditVideoWindowController::touchUpTrimStartStepper() {
    QStringList before;
    for (const RDTextField* f : v_->startFields()) before << f->text();
    stepEdittingField(v_->startStepperUp, true);
    // A step that would put the start at or after the end (or before 0) is not taken.
    if (fieldsSeconds(true) < 0 || fieldsSeconds(true) >= fieldsSeconds(false)) {
        const auto fields = v_->startFields();
        // Texts are put back by position, so startFields() must list the fields in the same order
        // on both calls.
        for (int i = 0; i < fields.size(); ++i) fields[i]->setText(before[i]);
        return;
    }
    applyTrimStartFromFields();
}

// Same try and undo as for the start, but only the lower side is tested here. A step beyond the
// end of the file passes this test and is pulled back to the duration by applyTrimStopFromFields.
void EditVideoWindowController::touchUpTrimStopStepper() {
    QStringList before;
    for (const RDTextField* f : v_->stopFields()) before << f->text();
    stepEdittingField(v_->stopStepperUp, false);
    // A step that would put the end at or before the start is not taken.
    if (fieldsSeconds(false) <= fieldsSeconds(true)) {
        const auto fields = v_->stopFields();
        for (int i = 0; i < fields.size(); ++i) fields[i]->setText(before[i]);
        return;
    }
    applyTrimStopFromFields();
}

// ---- From the play head ----

void EditVideoWindowController::setStartTrimBtnTouchUp() {
    if (!rdPlayer_) return;
    const double t = playerCurrentSeconds();
    const double d = playerDurationSeconds();
    if (d <= 0) return;
    writeTimeFields(true, t);
    cutTimeRange_start_ = t * 1000000.0;
    // A start set behind the end opens the range up to the end of the file: with an end at 20 s in
    // a 60 s file, a play head at 30 s gives 30 to 60. A stored end of 0 does not count as an end,
    // so it is left as it is.
    if (cutTimeRange_start_ > cutTimeRange_stop_ && cutTimeRange_stop_ != 0) {
        // The upper handle is raised first, so the lower value is not set above the old end.
        v_->cutProgressView->setUpperValue(1.0f);
        v_->cutProgressView->setLowerValue(float(t / d));
        writeTimeFields(false, d);
        cutTimeRange_stop_ = d * 1000000.0;
    } else {
        v_->cutProgressView->setLowerValue(float(t / d));
    }
    if (fileData_) {
        // The record takes whole microseconds, so the conversion drops any fraction. Both ends are
        // copied because the branch above may have moved the end too.
        fileData_->cutTimeRange_start = int64_t(cutTimeRange_start_);
        fileData_->cutTimeRange_stop = int64_t(cutTimeRange_stop_);
    }
    v_->cutProgressView->setProgress(float(t / d));
}

void EditVideoWindowController::setStopTrimBtnTouchUp() {
    if (!rdPlayer_) return;
    const double t = playerCurrentSeconds();
    const double d = playerDurationSeconds();
    if (d <= 0) return;
    // The mirror case of setStartTrimBtnTouchUp: a start behind the play head falls back to 0.
    // With a start at 30 s and the play head at 20 s the range becomes 0 to 20. The range is in
    // microseconds, hence the division before comparing.
    if (cutTimeRange_start_ / 1000000.0 > t) {
        cutTimeRange_start_ = 0;
        if (fileData_) fileData_->cutTimeRange_start = 0;
        v_->cutProgressView->setLowerValue(0.0f);
        writeTimeFields(true, 0);
    }
    v_->cutProgressView->setUpperValue(float(t / d));
    writeTimeFields(false, t);
    cutTimeRange_stop_ = t * 1000000.0;
    if (fileData_) fileData_->cutTimeRange_stop = int64_t(cutTimeRange_stop_);
}

// Follows the same rules as setStartTrimBtnTouchUp, but takes the time from the caller and moves
// the player there. It changes the window's range and leaves fileData_ alone.
void EditVideoWindowController::changeCureentTime(float t) {
    const double d = playerDurationSeconds();
    if (d <= 0) return;
    writeTimeFields(true, t);
    cutTimeRange_start_ = double(t) * 1000000.0;
    if (cutTimeRange_start_ > cutTimeRange_stop_ && cutTimeRange_stop_ != 0) {
        v_->cutProgressView->setUpperValue(1.0f);
        v_->cutProgressView->setLowerValue(float(t / d));
        writeTimeFields(false, d);
        cutTimeRange_stop_ = d * 1000000.0;
    } else {
        v_->cutProgressView->setLowerValue(float(t / d));
    }
    seekSeconds(t);
    v_->cutProgressView->setProgress(float(t / d));
}

// ---- Keep or remove, play, resets ----

void EditVideoWindowController::keepSelectedPartAction() {
    v_->keepTimeSelectedPart->setSelected(true);
    v_->removeTimeSelectedPart->setSelected(false);
    v_->cutProgressView->setIsFanxuan(false);
    isTrimFanxuan_ = false;
    play();
    v_->cutProgressView->setProgress(v_->cutProgressView->lowerValue());
    // The bar holds a fraction, so it is scaled by the duration: a lower value of 0.25 in a 40 s
    // file seeks to 10 s. The seek follows play(), so playback goes on from the start of the
    // range.
    seekSeconds(double(v_->cutProgressView->lowerValue()) * playerDurationSeconds());
}

// Goes to the beginning of the file instead of the range's start, and unlike
// keepSelectedPartAction it does not call play().
void EditVideoWindowController::removeSelectedPartAction() {
    v_->keepTimeSelectedPart->setSelected(false);
    v_->removeTimeSelectedPart->setSelected(true);
    v_->cutProgressView->setIsFanxuan(true);
    isTrimFanxuan_ = true;
    v_->cutProgressView->setProgress(0.0f);
    seekSeconds(0);
}

void EditVideoWindowController::playTrimBtnTouchUp() { action_playPauseBtn(); }

// Only the start goes back to 0; the end and the player's position are kept.
void EditVideoWindowController::resetStartTrim() {
    writeTimeFields(true, 0);
    v_->cutProgressView->setLowerValue(0.0f);
    showPlayheadAtPlayer();
}

void EditVideoWindowController::resetStopTrim() {
    writeTimeFields(false, playerDurationSeconds());
    // Unlike resetStartTrim, this also sends the player to the beginning. The seek comes before
    // showPlayheadAtPlayer, which is called last.
    seekSeconds(0);
    v_->cutProgressView->setUpperValue(1.0f);
    showPlayheadAtPlayer();
}

// Both resets in one, with a single seek and one refresh of the play head.
void EditVideoWindowController::resetTrimBtnTouchUp() {
    writeTimeFields(true, 0);
    writeTimeFields(false, playerDurationSeconds());
    seekSeconds(0);
    v_->cutProgressView->setUpperValue(1.0f);
    v_->cutProgressView->setLowerValue(0.0f);
    showPlayheadAtPlayer();
}

// ---- Range bar ----

void EditVideoWindowController::actionMouseDownForCutProgressViewBlock(kestrel::widgets::RDCutProgressView* view, float) {
    if (view != v_->cutProgressView) return;
    // The preview holds still under the drag and plays on once the bar is let go.
    resumeAfterRangeDrag_ = isPlaying();
    // The flag remembers whether the preview was playing, so a paused preview is not started when
    // the bar is let go.
    if (resumeAfterRangeDrag_) pause();
}

void EditVideoWindowController::actionMouseUpForCutProgressViewBlock(kestrel::widgets::RDCutProgressView* view, float) {
    if (view != v_->cutProgressView) return;
    if (resumeAfterRangeDrag_) {
        // Cleared before playing, so another release without a new press does not start the
        // preview again.
        resumeAfterRangeDrag_ = false;
        play();
    }
}

// Both ends of the range are recomputed on each move, while only the dragged handle seeks the
// preview and rewrites its own time fields. Other handle types change just the range and the
// labels.
void EditVideoWindowController::actionMouseMovedForCutProgressViewBlock(kestrel::widgets::RDCutProgressView* view,
                                                                        float startvalue, float stopvalue,
                                                                        int64_t handleType) {
    if (view != v_->cutProgressView) return;
    const float d = float(playerDurationSeconds());
    // The bar reports fractions of the duration: 0.25 of a 40 s file is 10 s, stored as 10000000.
    cutTimeRange_start_ = double(startvalue) * d * 1000000.0;
    cutTimeRange_stop_ = double(stopvalue) * d * 1000000.0;
    if (handleType == kestrel::widgets::RDCutProgressView::kRightHandle) {
        seekSeconds(double(stopvalue) * d);
        writeTimeFields(false, double(stopvalue) * d);
    } else if (handleType == kestrel::widgets::RDCutProgressView::kLeftHandle) {
        seekSeconds(double(startvalue) * d);
        writeTimeFields(true, double(startvalue) * d);
    }
    updateTimeLabels();
}

void EditVideoWindowController::actionSeekToTimeForCutProgressViewBlock(kestrel::widgets::RDCutProgressView* view,
                                                                        float progress) {
    if (view != v_->cutProgressView) return;
    // Progress outside 0 to 1 is pulled to the nearer end, so the seek target stays within the
    // file: 1.2 in a 40 s file gives 40 s. The trim range is not touched by this seek.
    const double t = double(std::clamp(progress, 0.0f, 1.0f)) * playerDurationSeconds();
    seekSeconds(t);
    updateTimeLabels();
}
