// Typed values, field clicks and sliders: each value control reports here, and the handler
// dispatches on the control. Out-of-range values are refused or pulled to the limit.
#include <QLabel>
#include <QTimer>

#include "editor/window/edit_video_window_controller.h"
#include "editor/window/editor_views.h"
#include "editor/effects/kxfx_view.h"
#include "editor/export/editor_export_attachment.h"
#include "engine/player/DIVuverIzizud.h"
#include "widgets/zor_button.h"

namespace {
// Compares addresses, not texts, so it tells which control reported even when two fields show the
// same number.
bool contains(const QList<kestrel::widgets::RDTextField*>& fields, const QObject* field) {
    for (const auto* f : fields)
        if (f == field) return true;
    return false;
}
}  // namespace

// Records the clicked field's number before it gets the focus; text that is no number reads as 0.
// A click in a time field also sets edittingField_, which decides what the trim spin buttons step.
// A crop field instead goes through enableCropTextField.
void EditVideoWindowController::actionMouseDownForTextFieldBlock(kestrel::widgets::RDTextField* field) {
    if (field == v_->cropTopField || field == v_->cropLeftField || field == v_->cropWidthField ||
        field == v_->cropHeightField) {
        cropEditStepperValue_ = field->text().toLongLong();
        enableCropTextField(true);
    } else if (contains(v_->startFields(), field)) {
        edittingField_ = field;
        startStepperValue_ = field->text().toLongLong();
    } else if (contains(v_->stopFields(), field)) {
        edittingField_ = field;
        stopStepperValue_ = field->text().toLongLong();
    }
    field->setFocus();
}

// Time fields are passed on as a whole box, because one part means nothing without the other
// three. A crop field is applied alone, with its kind. Reports from other objects are dropped.
void EditVideoWindowController::controlTextDidChange(QObject* field) {
    if (contains(v_->startFields(), field)) {
        applyTrimStartFromFields();
        return;
    }
    if (contains(v_->stopFields(), field)) {
        applyTrimStopFromFields();
        return;
    }
    kestrel::editor::CropField which;
    if (field == v_->cropWidthField) which = kestrel::editor::CropField::Width;
    else if (field == v_->cropHeightField) which = kestrel::editor::CropField::Height;
    else if (field == v_->cropTopField) which = kestrel::editor::CropField::Top;
    else if (field == v_->cropLeftField) which = kestrel::editor::CropField::Left;
    else return;
    // The cast relies on the comparisons above: only one of the four crop fields gets this far.
    applyCropFieldText(which, static_cast<kestrel::widgets::RDTextField*>(field));
}

void EditVideoWindowController::actionProgressForProgressSliderBlock(kestrel::widgets::VolumeProgressSlider* slider,
                                                                     float progress) {
    if (slider == v_->b_volumeSlider) setPlayerBarVolume(progress);
}

void EditVideoWindowController::actionMouseDownForProgressSliderBlock(kestrel::widgets::VolumeProgressSlider* slider,
                                                                      float progress) {
    if (slider != v_->b_volumeSlider) return;
    volumeHideTimer_->stop();  // the slider stays up while it is dragged
    setPlayerBarVolume(progress);
}

void EditVideoWindowController::actionMouseUpForProgressSliderBlock(kestrel::widgets::VolumeProgressSlider* slider,
                                                                    float progress) {
    if (slider != v_->b_volumeSlider) return;
    // The hide timer is started again for 1000 ms, counted from the release and not from the start
    // of the drag.
    volumeHideTimer_->start(1000);
    setPlayerBarVolume(progress);
}

// Press, drag and release all end here. Without an export attachment or its effect panel the value
// goes nowhere, as no copy is kept in this method.
void EditVideoWindowController::setPlayerBarVolume(float progress) {
    // The effect panel keeps the volume: it sends it to the preview and hands it to the export.
    if (kestrel::editor::KxfxView* panel = exportAttachment_ ? exportAttachment_->effectPanel() : nullptr)
        panel->action_volueSlider(progress);
}
