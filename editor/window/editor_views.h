/*
 * Gathers the editor window's widget pointers in one struct that the controller's separate source
 * files share through v_. The build functions fill the pointers, then changesize() places the
 * widgets and the tool switch shows, hides or reparents them. Every raw pointer starts null, and
 * most layout code uses them unchecked, so the window must be fully built before it is laid out.
 * The lists at the end are put together from the members on each call, and some callers rely on
 * their order.
 */
#pragma once
// The editor window's views, built in code. Names follow the outlets the panels are written
// against; the controller owns the struct, the widget tree owns the widgets.
#include <QList>
#include <QPointer>

#include "editor/window/edit_video_window_controller.h"

// Only pointers to these types are stored here, so declarations are enough. A file that calls into
// one of them has to include that class's own header.
class QLabel;
class QComboBox;
class QMenu;
class QWidget;

namespace kestrel::widgets {
class RDCutProgressView;
class RDTextField;
class VolumeProgressSlider;
class ZorButton;
class ZorImageView;
}  // namespace kestrel::widgets

namespace kestrel::editor {
class OutputFolderMenu;
}

// The raw pointers do not own their widgets and are not cleared when Qt deletes one, so a widget
// deleted before the window leaves its pointer dangling. Reset the member whenever such a widget
// is destroyed early.
struct EditVideoWindowController::Views {
    // The root, created without a parent, so no parent widget deletes it.
    QWidget* window = nullptr;
    QLabel* windowTitleLabel = nullptr;
    // Lies behind contentRightView as its sibling, 2 pixels larger on each side, and is lowered at
    // each layout so that it shows only as a rim.
    kestrel::widgets::ZorImageView* backGroundView = nullptr;
    QWidget* funItemContentView = nullptr;     // left column holding the panels
    QWidget* toolButtonsView = nullptr;
    kestrel::widgets::ZorButton* cutButton = nullptr;
    kestrel::widgets::ZorButton* cropButton = nullptr;
    kestrel::widgets::ZorButton* effectButton = nullptr;
    kestrel::widgets::ZorButton* watermarkButton = nullptr;
    kestrel::widgets::ZorButton* subtitleButton = nullptr;
    kestrel::widgets::ZorButton* addmusicButton = nullptr;
    kestrel::widgets::ZorButton* addfileButton = nullptr;
    kestrel::widgets::ZorButton* startExportBtn = nullptr;
    kestrel::editor::OutputFolderMenu* outputPathPopUpBtn = nullptr;  // exports and snapshots go there
    kestrel::widgets::ZorButton* outputOpenBtn = nullptr;             // shows that folder
    // Shares its parent with the tool buttons, so their x positions apply to it directly: under a
    // button at x 6 and 61 wide, centred on 36, the 36-pixel line starts at 18.
    QWidget* selectFunLine = nullptr;

    QWidget* contentRightView = nullptr;
    QWidget* playerBackView = nullptr;
    kestrel::widgets::ZorImageView* playerView = nullptr;
    QWidget* playerBottomView = nullptr;
    // The parent changes: switchTool() moves this row and cutProgressView to musicRightBottomView
    // for the music tool and back to playerBottomView for the others.
    QWidget* playToolView = nullptr;
    QWidget* musicRightBottomView = nullptr;  // the music tool's bar under the preview
    QLabel* mCurrentTimeLabel = nullptr;      // the position and duration, repeated there
    QLabel* mTotaldurationLabel = nullptr;
    kestrel::widgets::RDCutProgressView* cutProgressView = nullptr;
    QLabel* currentTimeLabel = nullptr;
    QLabel* totalTimeLabel = nullptr;
    kestrel::widgets::ZorButton* b_playPauseBtn = nullptr;
    kestrel::widgets::ZorButton* b_stopBtn = nullptr;
    kestrel::widgets::ZorButton* b_cameraBtn = nullptr;
    kestrel::widgets::ZorButton* b_picStyleBtn = nullptr;
    kestrel::widgets::ZorButton* b_volumeBtn = nullptr;
    // A child of contentRightView rather than of the bar, because a child widget is clipped to its
    // parent and could not reach above the bar.
    QWidget* volumeSliderContainer = nullptr;
    kestrel::widgets::VolumeProgressSlider* b_volumeSlider = nullptr;
    QMenu* coverStyleMenus = nullptr;
    QWidget* tabbarView = nullptr;             // host of the output-format bar
    exportkit::OutputFormatBar* formatBar = nullptr;

    // Panels.
    QWidget* trimView = nullptr;
    QWidget* cropView = nullptr;
    QWidget* kxfxView = nullptr;
    QWidget* waterView = nullptr;
    QWidget* captionView = nullptr;
    QWidget* musicContentView = nullptr;
    // Built as an ElidingComboBox; layoutTransportRow() casts back to that type to measure the
    // longest entry and uses a fixed width if the cast fails.
    QComboBox* audiochanelPopBtn = nullptr;

    // Trim panel.
    kestrel::widgets::RDTextField* startHourField = nullptr;
    kestrel::widgets::RDTextField* startMinuteField = nullptr;
    kestrel::widgets::RDTextField* startSecondsField = nullptr;
    kestrel::widgets::RDTextField* startMioSecondsField = nullptr;
    kestrel::widgets::RDTextField* stopHourField = nullptr;
    kestrel::widgets::RDTextField* stopMinuteField = nullptr;
    kestrel::widgets::RDTextField* stopSecondsField = nullptr;
    kestrel::widgets::RDTextField* stopMioSecondsField = nullptr;
    kestrel::widgets::ZorButton* startStepperUp = nullptr;
    kestrel::widgets::ZorButton* startStepperDown = nullptr;
    kestrel::widgets::ZorButton* stopStepperUp = nullptr;
    kestrel::widgets::ZorButton* stopStepperDown = nullptr;
    kestrel::widgets::ZorButton* setStartTrimBtn = nullptr;
    kestrel::widgets::ZorButton* setStopTrimBtn = nullptr;
    kestrel::widgets::ZorButton* resetStartTrimBtn = nullptr;
    kestrel::widgets::ZorButton* resetStopTrimBtn = nullptr;
    kestrel::widgets::ZorButton* keepTimeSelectedPart = nullptr;
    kestrel::widgets::ZorButton* removeTimeSelectedPart = nullptr;
    QLabel* cuttingTimeLabel = nullptr;
    QLabel* cuttingModelLabel = nullptr;
    QLabel* cuttingStartlabel = nullptr;
    QLabel* cuttingStopLabel = nullptr;

    // Crop panel.
    QLabel* cropTitleLabel = nullptr;
    QLabel* rotateAngleLabel = nullptr;
    QLabel* rotateDesLabel = nullptr;
    QLabel* original_SizeLabel = nullptr;
    QLabel* original_SizeValueLabel = nullptr;
    QLabel* cropAreaLabel = nullptr;
    QLabel* cropPositionLabel = nullptr;
    QLabel* topLabel = nullptr;
    QLabel* leftLabel = nullptr;
    kestrel::widgets::RDTextField* cropLeftField = nullptr;
    kestrel::widgets::RDTextField* cropTopField = nullptr;
    kestrel::widgets::RDTextField* cropWidthField = nullptr;
    kestrel::widgets::RDTextField* cropHeightField = nullptr;
    kestrel::widgets::ZorButton* cropLeftStepperUpBtn = nullptr;
    kestrel::widgets::ZorButton* cropLeftStepperDownBtn = nullptr;
    kestrel::widgets::ZorButton* cropTopStepperUpBtn = nullptr;
    kestrel::widgets::ZorButton* cropTopStepperDownBtn = nullptr;
    kestrel::widgets::ZorButton* cropWidthStepperUpBtn = nullptr;
    kestrel::widgets::ZorButton* cropWidthStepperDownBtn = nullptr;
    kestrel::widgets::ZorButton* cropHeightStepperUpBtn = nullptr;
    kestrel::widgets::ZorButton* cropHeightStepperDownBtn = nullptr;
    kestrel::widgets::ZorButton* left_ratioBtn = nullptr;
    kestrel::widgets::ZorButton* right_ratioBtn = nullptr;
    kestrel::widgets::ZorButton* horizontal_mirrorBtn = nullptr;
    kestrel::widgets::ZorButton* vertical_mirrorBtn = nullptr;
    kestrel::widgets::ZorButton* keepAspectBtn = nullptr;
    kestrel::widgets::ZorButton* resetRotateBtn = nullptr;
    // Lives on the player's view, so it goes when a new preview replaces that view.
    QPointer<kestrel::editor::RDUICliper> cliper;

    // In left-to-right order, as layoutToolButtons() places them. That method divides by the
    // list's size and uses each entry unchecked, so the list must be neither empty nor hold a
    // null. A button left out would get no place in the row and would not be deselected when
    // another tool is chosen.
    QList<kestrel::widgets::ZorButton*> toolButtons() const {
        return {cutButton, cropButton, effectButton, watermarkButton, subtitleButton, addmusicButton};
    }
    // Entries may be null until their panel is built, so callers test each one. switchTool() hides
    // all but the chosen panel through this list; a panel missing from it would stay visible over
    // the next tool's.
    QList<QWidget*> panels() const { return {trimView, cropView, kxfxView, waterView, captionView, musicContentView}; }
    // Largest unit first, from hours down.
    QList<kestrel::widgets::RDTextField*> startFields() const {
        return {startHourField, startMinuteField, startSecondsField, startMioSecondsField};
    }
    // Same order as startFields(), so an index means the same unit in both lists.
    QList<kestrel::widgets::RDTextField*> stopFields() const {
        return {stopHourField, stopMinuteField, stopSecondsField, stopMioSecondsField};
    }
    // Up and down alternate, so an even index is an up button and index / 2 gives the field: 0
    // top, 1 left, 2 width, 3 height. Index 5 is therefore width, down. Top comes before left
    // here, unlike in the member order above.
    QList<kestrel::widgets::ZorButton*> cropSteppers() const {
        return {cropTopStepperUpBtn,   cropTopStepperDownBtn,   cropLeftStepperUpBtn,   cropLeftStepperDownBtn,
                cropWidthStepperUpBtn, cropWidthStepperDownBtn, cropHeightStepperUpBtn, cropHeightStepperDownBtn};
    }
};
