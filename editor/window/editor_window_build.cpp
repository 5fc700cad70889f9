// Building the editor window's views in code: the frame, the tool buttons, the preview with its
// bottom bar and transport, the lists, and the empty frames of the later panels.
#include <QComboBox>
#include <QLabel>
#include <QMenu>
#include <QScrollArea>
#include <QStyle>
#include <QTimer>

#include "editor/window/edit_video_window_controller.h"

#include <algorithm>
#include "editor/window/editor_look.h"
#include "editor/window/editor_views.h"
#include "editor/window/editor_window.h"
#include "editor/export/editor_export_attachment.h"
#include "editor/export/output_folder_menu.h"
#include "editor/music/music_panel.h"
#include "engine/player/DIVuverIzizud.h"
#include "editor/watermark/editor_side_panels.h"
#include "export/ui/output_format_bar.h"
#include "widgets/screen_fit.h"
#include "widgets/screen_scroll.h"
#include "services/language.h"
#include "session/edit/music_time_line.h"
#include "widgets/eliding_combo_box.h"
#include "widgets/rd_cut_progress_view.h"
#include "widgets/volume_progress_slider.h"
#include "widgets/zor_button.h"
#include "widgets/zor_image_view.h"

using namespace kestrel::editor::look;

void EditVideoWindowController::styleToolButton(kestrel::widgets::ZorButton* b, const QString& stem, const QString& titleKey) {
    const QString base = QStringLiteral("ZantImage/SubFun/btn%1_").arg(stem);
    b->setNormalImage(picture(base + QStringLiteral("Normal@2x.png")));
    b->setDownImage(picture(base + QStringLiteral("Down@2x.png")));
    // The selected state reuses the pressed picture, and below the pressed colour, so the current
    // tool goes on looking pressed after the mouse is released.
    b->setSelectedImage(picture(base + QStringLiteral("Down@2x.png")));
    b->setOnImage(picture(base + QStringLiteral("On@2x.png")));
    b->setDisAbleImage(picture(base + QStringLiteral("Disable@2x.png")));
    b->setContentColor(kControlText);
    b->setOnColor(Qt::white);
    b->setDownColor(kAccent);
    b->setSelectColor(kAccent);
    // A copy, so that halving the opacity leaves the shared kControlText as it is.
    QColor disabled = kControlText;
    disabled.setAlphaF(0.5);
    b->setDisableColor(disabled);
    b->setImagePosition(kestrel::widgets::ImagePosition::ImageAbove);
    b->setContentTitle(services::localized(titleKey));
    // Only a starting size: layoutToolButtons() sets the font again, trying 12 points down to 9
    // until the row fits.
    b->setFont(systemFont(12));
    b->setCornerRadius(1);
    b->setBorderWidth(0);
    b->setEnabled(true);
}

// Needs v_->window to be set, since the window's style is asked for the scroll bar's width. The
// result stays between kNarrowestWindowWidth and kWindowWidth, so a wide screen does not stretch
// the window and a very narrow one still gets the least width.
int EditVideoWindowController::widthForScreen() const {
    // A screen narrower than the window gets it narrower: the preview gives up width, the side
    // panel keeps its own. One lower than the folded window also leaves its scroll bar room.
    const QWidget* win = v_->window;
    const QSize room = kestrel::widgets::clientRoom(win);
    // The bar's width is taken off before clamping: with 1000 pixels of room and a 16-pixel bar,
    // 984 goes into the clamp. A screen high enough for the folded window loses nothing.
    const int bar = room.height() < kWindowHeight - kFoldedRowsHeight ? win->style()->pixelMetric(QStyle::PM_ScrollBarExtent) : 0;
    return std::clamp(room.width() - bar, kNarrowestWindowWidth, kWindowWidth);
}

// Changes the least width only. Qt widens a window that is narrower than its new minimum, but a
// wider one keeps its present size.
void EditVideoWindowController::fitWidthToScreen() {
    QWidget* win = v_->window;
    if (!win) return;
    const int width = widthForScreen();
    // Once the window scrolls, its content holds the layout's least size.
    if (const QScrollArea* scroller = kestrel::widgets::screenScroller(win); scroller && scroller->widget())
        kestrel::widgets::setLeastContentSize(win, QSize(width, scroller->widget()->minimumHeight()));
    else
        win->setMinimumWidth(width);
}

// Creates the widgets parents first and leaves nearly all geometry to changesize(). The order
// matters where one step uses another's result: the transport needs the bottom bar and the right
// side, and the track box needs the row that the transport creates. buildEmptyPanels() relies on
// the left column made here.
void EditVideoWindowController::buildWindow() {
    auto* win = new kestrel::editor::EditorWindow;
    // Stored before widthForScreen() is called, which reads the window through v_ and would
    // otherwise dereference null.
    v_->window = win;
    win->setObjectName(QStringLiteral("EditVideoWindowController"));
    const int width = widthForScreen();
    win->setMinimumSize(width, kWindowHeight);
    win->resize(width, kWindowHeight);
    setBackground(win, kWindowBackground);

    v_->windowTitleLabel = makeLabel(win, 16);
    // Left in every language: right-aligned it would run under the add-file button.
    v_->windowTitleLabel->setAlignment(Qt::AlignLeft | Qt::AlignAbsolute | Qt::AlignVCenter);
    v_->backGroundView = new kestrel::widgets::ZorImageView(win);
    v_->backGroundView->setBackGroundColor(kWindowBackground);
    v_->backGroundView->setCornerRadius(5);

    // Left column: tool buttons over the panel of the current tool.
    v_->funItemContentView = new QWidget(win);
    setBackground(v_->funItemContentView, kWindowBackground);
    v_->toolButtonsView = new QWidget(v_->funItemContentView);
    // The lambda itself captures by reference and is used only inside this function. The press
    // handler lives as long as the button, so it copies action and moveLine instead.
    auto makeTool = [&](const char* stem, const char* key, std::function<void()> action, bool moveLine) {
        auto* b = new kestrel::widgets::ZorButton(v_->toolButtonsView);
        styleToolButton(b, QString::fromLatin1(stem), QString::fromLatin1(key));
        b->setMouseDownAction([this, action, moveLine](kestrel::widgets::ZorButton* pressed) {
            if (moveLine) moveSelectFunLine(pressed);
            action();
        });
        return b;
    };
    // Passing false does not leave the line behind: cutAction() goes through switchTool(), which
    // moves it under the chosen button anyway. For the other tools the line is moved before the
    // action and once more by it.
    v_->cutButton = makeTool("Cut", "tool_trimItemTitle", [this] { cutAction(); }, false);
    v_->cropButton = makeTool("Crop", "tool_cropItemTitle", [this] { cropAction(); }, true);
    v_->effectButton = makeTool("Effect", "tool_effectItemTitle", [this] { effectAction(); }, true);
    v_->watermarkButton = makeTool("WaterMark", "tool_watermarkItemTitle", [this] { watermarkAction(); }, true);
    v_->subtitleButton = makeTool("Subtitle", "tool_subtitleItemTitle", [this] { subtitleAction(); }, true);
    v_->addmusicButton = makeTool("Music", "tool_musicItemTitle", [this] { audioAction(); }, true);
    v_->selectFunLine = new QWidget(v_->toolButtonsView);
    setBackground(v_->selectFunLine, kAccent);

    v_->addfileButton = new kestrel::widgets::ZorButton(win);
    v_->addfileButton->setNormalBackgroundImage(picture(QStringLiteral("ZantImage/Join/btnAddFile_Normal.png")));
    v_->addfileButton->setOnBackgroundImage(picture(QStringLiteral("ZantImage/Join/btnAddFile_On.png")));
    v_->addfileButton->setDownBackgroundImage(picture(QStringLiteral("ZantImage/Join/btnAddFile_Down.png")));
    v_->addfileButton->setCornerRadius(5);
    v_->addfileButton->setContentColor(Qt::black);
    v_->addfileButton->setFont(systemFont(13));
    v_->addfileButton->setMouseDownAction([this](kestrel::widgets::ZorButton*) { addfileAction(); });

    v_->outputPathPopUpBtn = new kestrel::editor::OutputFolderMenu(win);
    v_->outputPathPopUpBtn->setFont(systemFont(13));
    // Read once here because the signal below reports later changes only; without this,
    // outputPath_ would miss the folder the menu starts with.
    outputPath_ = v_->outputPathPopUpBtn->outputPath();
    connect(v_->outputPathPopUpBtn, &kestrel::editor::OutputFolderMenu::outputPathChanged, this,
            [this](const QString& path) { outputPath_ = path; });
    v_->outputOpenBtn = makeStateButton(win, QStringLiteral("ZantImage/Reverse/btnOpenPath"));
    // Captures the menu pointer directly. Button and menu are both children of the window, so they
    // go together.
    v_->outputOpenBtn->setMouseDownAction([menu = v_->outputPathPopUpBtn](kestrel::widgets::ZorButton*) { menu->revealFolder(); });

    // A child of the window, not of the left column it is drawn over, which is why changesize()
    // raises it after placing the panels. Those end 56 pixels above the column's foot and the
    // button starts 48 above it, leaving a gap of 8.
    v_->startExportBtn = new kestrel::widgets::ZorButton(win);
    const QString start = QStringLiteral("ZantImage/Reverse/btnStart_");
    v_->startExportBtn->setNormalBackgroundImage(picture(start + QStringLiteral("Normal@2x.png")));
    v_->startExportBtn->setOnBackgroundImage(picture(start + QStringLiteral("On@2x.png")));
    v_->startExportBtn->setDownBackgroundImage(picture(start + QStringLiteral("Down@2x.png")));
    v_->startExportBtn->setDisAbleBackgroundImage(picture(start + QStringLiteral("Disable@2x.png")));
    v_->startExportBtn->setCornerRadius(5);
    v_->startExportBtn->setContentColor(Qt::white);
    v_->startExportBtn->setFont(systemFont(13));

    // Right side: the preview, its bottom bar and the play tools.
    v_->contentRightView = new QWidget(win);
    v_->playerBackView = new QWidget(v_->contentRightView);
    v_->playerView = new kestrel::widgets::ZorImageView(v_->playerBackView);
    v_->playerView->setBackGroundColor(Qt::black);
    v_->playerBottomView = new QWidget(v_->contentRightView);
    // The rectangle is provisional; changesize() sets the real frame from the width of the right
    // side. The parent given here holds until the music tool takes the bar over.
    v_->cutProgressView = new kestrel::widgets::RDCutProgressView(QRectF(0, 0, 600, 44), v_->playerBottomView);
    v_->currentTimeLabel = makeLabel(v_->playerBottomView, 13, kTimeLabelText);
    v_->totalTimeLabel = makeLabel(v_->playerBottomView, 13, kTimeLabelText);
    v_->totalTimeLabel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // Takes the same rectangle as playerBottomView, so only one of the two may be visible; this
    // one starts hidden. It has time labels of its own because switchTool() moves the play tools
    // and the range bar between the bars, but not the labels.
    v_->musicRightBottomView = new QWidget(v_->contentRightView);
    setBackground(v_->musicRightBottomView, kWindowBackground);
    v_->mCurrentTimeLabel = makeLabel(v_->musicRightBottomView, 13, kTimeLabelText);
    v_->mTotaldurationLabel = makeLabel(v_->musicRightBottomView, 13, kTimeLabelText);
    v_->mTotaldurationLabel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    v_->musicRightBottomView->hide();
    // Has to come before the track box below, whose parent playToolView is created in there.
    buildTransport();

    // Host of the output-format bar along the bottom.
    v_->tabbarView = new QWidget(win);
    setBackground(v_->tabbarView, kPanelBackground);
    v_->formatBar = new exportkit::OutputFormatBar(exportkit::FormatBarConfig::editor(), v_->tabbarView);
    v_->formatBar->setDelegate(this);

    // Shares the row with the five buttons: they start 40 pixels apart and are 30 wide, so the
    // last ends at 190 and the box begins at 210. Its activated signal comes from a choice by the
    // user only, so filling the box or setting its index in code does not apply an edit.
    v_->audiochanelPopBtn = new kestrel::widgets::ElidingComboBox(v_->playToolView);
    v_->audiochanelPopBtn->setFont(systemFont(13));
    v_->audiochanelPopBtn->setStyleSheet(
        QStringLiteral("QComboBox{background:rgb(32,35,43);color:rgb(170,177,185);border:1px solid rgb(49,60,72);"
                       "border-radius:6px;padding:0 6px}"));
    // A track chosen is heard at once, also while the preview plays.
    connect(v_->audiochanelPopBtn, &QComboBox::activated, this,
            [this] { applyEditState(kestrel::session::kPreviewSound); });
}

// Builds the row of play buttons, the snapshot-format menu and the volume popup. Expects window,
// playerBottomView and contentRightView to exist, as they become parents here.
void EditVideoWindowController::buildTransport() {
    v_->playToolView = new QWidget(v_->playerBottomView);
    // The ending is a parameter because the pictures of btnCaptureSet are asked for without the
    // @2x part that the others have.
    auto makeTransport = [&](const QString& stem, bool enabled, const QString& ending = QStringLiteral("@2x.png")) {
        kestrel::widgets::ZorButton* b = makeStateButton(v_->playToolView, stem, ending);
        b->setEnabled(enabled);
        return b;
    };
    v_->b_playPauseBtn = makeTransport(QStringLiteral("ZantImage/GifMaker/btnPlay"), true);
    // Pause is the selected look of the play button, so selecting or deselecting the button is
    // what swaps the two pictures.
    v_->b_playPauseBtn->setSelectedImage(picture(QStringLiteral("ZantImage/GifMaker/btnPause_Normal@2x.png")));
    v_->b_stopBtn = makeTransport(QStringLiteral("ZantImage/GifMaker/btnStop"), false);
    v_->b_cameraBtn = makeTransport(QStringLiteral("ZantImage/Join/btnCapture"), true);
    v_->b_picStyleBtn = makeTransport(QStringLiteral("ZantImage/Join/btnCaptureSet"), true, QStringLiteral(".png"));
    v_->b_volumeBtn = makeTransport(QStringLiteral("ZantImage/Reverse/btnOpenVolume"), true);

    v_->b_playPauseBtn->setMouseDownAction([this](kestrel::widgets::ZorButton*) { action_playPauseBtn(); });
    v_->b_stopBtn->setMouseDownAction([this](kestrel::widgets::ZorButton*) { stop(); });
    // Without a player there is no picture to capture, so the press does nothing.
    v_->b_cameraBtn->setMouseDownAction([this](kestrel::widgets::ZorButton*) {
        if (rdPlayer_) actionCarameraBtn();
    });

    v_->coverStyleMenus = new QMenu(v_->window);
    // Fills the menu through v_->coverStyleMenus, so the menu has to be stored first.
    fillCoverStyleMenu();
    v_->b_picStyleBtn->setMouseDownAction([this](kestrel::widgets::ZorButton* b) {
        if (!rdPlayer_) return;
        // The button could be deleted between the press and the delayed call; the guarded pointer
        // then reads null and no menu is opened.
        QPointer<kestrel::widgets::ZorButton> guard = b;
        // A zero timeout opens the menu from the event loop, after the button's press handler has
        // returned. The window is the timer's context, so the call is dropped if the window is
        // destroyed first. The menu's corner goes to the button's top left, in screen coordinates
        // as popup() requires.
        QTimer::singleShot(0, v_->window, [this, guard] {
            if (guard) v_->coverStyleMenus->popup(guard->mapToGlobal(QPoint(0, 0)));
        });
    });

    // The volume slider pops up over the bar and hides again 2 s after the last press.
    v_->volumeSliderContainer = new QWidget(v_->contentRightView);
    setBackground(v_->volumeSliderContainer, kPanelBackground);
    v_->volumeSliderContainer->hide();
    v_->b_volumeSlider = new kestrel::widgets::VolumeProgressSlider(QRectF(0, 0, 24, 110), v_->volumeSliderContainer);
    // Set before the delegate, so this first value cannot call back into the controller while the
    // window is still being built.
    v_->b_volumeSlider->setProgress(0.5f);
    v_->b_volumeSlider->setDelegate(this);
    v_->b_volumeSlider->setDisable(false);
    volumeHideTimer_ = new QTimer(this);
    // Starting a running timer begins its countdown again, so several presses in a row lead to a
    // single hide.
    volumeHideTimer_->setSingleShot(true);
    connect(volumeHideTimer_, &QTimer::timeout, this, [this] { hiddenVolumeSliderView(); });
    v_->b_volumeBtn->setMouseDownAction([this](kestrel::widgets::ZorButton*) { volumeButtonPressed(); });
}

// Can be called again to refresh the titles: clear() deletes the actions the menu owns, and their
// connections go with them. The chosen format lives in coverStyle_ and is not touched by a refill.
void EditVideoWindowController::fillCoverStyleMenu() {
    QMenu* menu = v_->coverStyleMenus;
    menu->clear();
    // The handlers keep these bare pointers after the loop ends, which works because string
    // literals last for the whole program. Keys taken from a temporary string would dangle.
    for (const char* key : {"png", "jpg", "bmp"}) {
        QString title = services::localized(QString::fromLatin1(key));
        // Double quotes are dropped from the translation, so a text of "PNG" with its quotes shows
        // as PNG. A format whose title is empty after that gets no entry, as the menu would show a
        // blank line.
        title.remove(QLatin1Char('"'));
        if (title.isEmpty()) continue;
        QAction* item = menu->addAction(title);
        // The format is the key, not its translation, so every language saves what it shows.
        // The menu closes by itself; its button stays for the next choice.
        connect(item, &QAction::triggered, this, [this, key] { coverStyle_ = QString::fromLatin1(key); });
    }
}

// Runs after buildWindow(), whose left column is the parent of these frames. The frames come
// first, then the object that fills three of them, then the callbacks set on that object, and the
// layout last.
void EditVideoWindowController::buildEmptyPanels() {
    // Frames of the effect, watermark, subtitle and music panels; the last three fill theirs.
    auto makePanel = [&](const char* name) {
        auto* panel = new QWidget(v_->funItemContentView);
        panel->setObjectName(QString::fromLatin1(name));
        // Hidden until switchTool() picks one; all panels share the same rectangle and would
        // otherwise cover each other.
        panel->hide();
        return panel;
    };
    v_->kxfxView = makePanel("kxfxView");
    v_->waterView = makePanel("waterView");
    v_->captionView = makePanel("captionView");
    v_->musicContentView = makePanel("musicContentView");
    // Gets plain pointers to the frames, which stay children of the left column; the controller
    // holds the panels object itself through sidePanels_.
    sidePanels_ = std::make_unique<kestrel::editor::EditorSidePanels>(v_->waterView, v_->captionView, v_->musicContentView);
    exportAttachment_ = new kestrel::editor::EditorExportAttachment(*this, this);
    // Starting the music preview pauses the video preview the window's own way.
    sidePanels_->setVideoPreviewPause([this] {
        if (isPlaying()) pause();
    });
    // Passed as a function rather than a number, so the angle is read when it is needed and a
    // later rotation is taken into account.
    sidePanels_->setUserTurn([this] { return edits_.userAngleDegrees(); });
    sidePanels_->musicPanel()->setOutputTimeOf([this](double sourceSeconds) {
        // With no player the asked time itself serves as the length: 12.5 seconds is then
        // converted as the end of a 12.5-second source.
        const double length = rdPlayer_ ? rdPlayer_->duration().seconds() : sourceSeconds;
        return kestrel::session::outputSecondsOfSource(editState(), sourceSeconds, length);
    });
    sidePanels_->setAlertPresenter([this](const QString& message) { showAlert(message); });
    // Every panel's change reaches the preview as the window's one edit state.
    sidePanels_->setPreviewApplier(
        [this](unsigned parts, const kestrel::session::PreviewContext& context) { applyEditState(parts, context); });
    // Gives the new panels their geometry without waiting for a resize event. It goes through
    // nearly all widgets of the window, so it must stay behind the building steps. With no file or
    // crop overlay yet, it stops before the part that fits the overlays to the picture.
    changesize(LayoutReason::Request);
}
