// The GIF maker view's controls from the widget kit, their layout and their texts: the settings
// column (mode tabs, the video's settings or the photo list) on the left, the preview with its
// cut bar, times, playback row and Export on the right.
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QRegularExpressionValidator>
#include <QTimer>
#include <QVBoxLayout>

#include "services/language.h"
#include "tools/gif/gif_photo_grid.h"
#include "tools/gif/gif_view_controller.h"
#include "tools/gif/gif_view_support.h"
#include "tools/shared/cut_range_rows.h"
#include "tools/shared/kit_controls.h"
#include "tools/shared/preview_rows.h"
#include "tools/shared/time_field_group.h"
#include "widgets/image_view.h"
#include "widgets/view_frame.h"
#include "widgets/xj_button.h"
#include "widgets/xj_graphic_button.h"
#include "widgets/zor_button.h"

namespace gif {

using kestrel::widgets::RDTextField;
using kestrel::widgets::XJGraphicButton;
using kestrel::widgets::ZorButton;
namespace kit = kestrel::tools::shared;
using namespace detail;

namespace {

// The settings column keeps this width however wide the window is. With buildViews' margins of 16
// on the left and 20 on the right, 424 pixels are left for the tabs and panels.
constexpr int kSettingsWidth = 460;

// A caption of the video information panel: a title-only kit button in the panel's caption grey,
// on the panel's own colour, whose look stays the same under the pointer and when pressed.
kestrel::widgets::XJButton* infoCaptionButton(QWidget* panel, int tag) {
    auto* caption = new kestrel::widgets::XJButton(panel);
    caption->setProperty("tag", tag);
    // A caption only looks like text, so it must not become a Tab stop or take the focus from a
    // number field when clicked.
    caption->setFocusPolicy(Qt::NoFocus);
    QFont font = caption->font();
    font.setPixelSize(13);
    caption->setFont(font);
    // The four states get identical colours, so a change of state shows nothing. A default QColor
    // is an invalid colour, not black.
    for (int state = 0; state < 4; ++state) {
        caption->titleColor[state] = QColor(204, 204, 204);
        caption->backgroundColor[state] = QColor();
    }
    caption->setCanSelected(false);
    caption->setNormalColor(QColor(204, 204, 204));
    // The colours above were written straight into the button's arrays, so state 0 is applied once
    // they are all in place.
    caption->updateButtonApperaceWithState(0);
    // Minimum makes the width of the text the smallest width the layout may give, so a longer
    // translation widens the caption instead of being cut.
    caption->setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Fixed);
    return caption;
}

// A section: a dim caption with the opened-section arrow, then a rounded panel.
QWidget* section(QWidget* parent, QLabel*& caption, QWidget*& panel, const QString& name) {
    // The box is returned for the caller to place in its own column, while the caption and the
    // panel come back through the reference parameters. The panel has no layout yet: the caller
    // gives it one. The caption stays without text until changeLanguage fills it.
    auto* box = new QWidget(parent);
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);
    auto* row = new QHBoxLayout;
    row->setContentsMargins(20, 0, 0, 0);
    row->setSpacing(6);
    // The arrow is a picture only. Nothing is connected to it, so pressing it does not fold the
    // section.
    auto* arrow = new kestrel::widgets::ImageView(box);
    arrow->setFixedSize(10, 10);
    arrow->setImageScaling(kestrel::widgets::ImageScaling::AxesIndependently);
    arrow->setImage(services::Language::pixmapWithfileName(QStringLiteral("ZantImage/Reverse/btnCombobox_Down.png")));
    caption = kit::toolLabel(box, 13, kit::kToolCaption);
    row->addWidget(arrow);
    // The stretch hands the rest of the row to the caption, which keeps the arrow at the left edge
    // beside it.
    row->addWidget(caption, 1);
    column->addLayout(row);
    panel = kit::toolPanel(box, kit::kToolPanel, 5, name);
    column->addWidget(panel);
    return box;
}

// A number field in its framed box.
RDTextField* numberField(QWidget* parent, int width, const QString& name, QWidget** boxOut = nullptr) {
    // The returned field is a child of this box, and the box is what has to go into the caller's
    // layout. A caller reaches it through boxOut or through the field's parentWidget(). The box
    // takes the field's name with "Box" added, so the two can be told apart by object name.
    QWidget* box = kit::toolPanel(parent, kit::kToolWell, 3, name + QStringLiteral("Box"), 1);
    box->setFixedSize(width, 26);
    auto* row = new QHBoxLayout(box);
    row->setContentsMargins(4, 0, 4, 0);
    auto* field = new RDTextField(box);
    field->setObjectName(name);
    // The box draws the frame, so the line edit's own frame is switched off and its background is
    // made transparent to let the box show through.
    field->setFrame(false);
    field->setAlignment(Qt::AlignCenter);
    field->setStyleSheet(QStringLiteral("QLineEdit { background: transparent; color: rgb(170,177,185); }"
                                        "QLineEdit:disabled { color: rgba(170,177,185,110); }"));
    field->setPointColor(kit::kToolText);
    kit::keepLeftToRight(field);
    row->addWidget(field);
    // boxOut is optional. Callers that place the box by way of parentWidget() leave it null.
    if (boxOut) *boxOut = box;
    return field;
}

// A spin pair (up over down, the up one tagged 10) beside a field.
QVBoxLayout* spinPair(QWidget* parent, ZorButton*& up, ZorButton*& down, const QString& name) {
    // The layout has no parent until the caller adds it to a row, so it must be added. The buttons
    // belong to the parent widget and are handed back through the references, usually straight
    // into members of the view. No action is set here: the caller does that after this call, when
    // the pointers are valid.
    auto* pair = new QVBoxLayout;
    pair->setSpacing(0);
    up = kit::pictureButton(parent, QStringLiteral("ZantImage/Reverse/btnSpinUp"), QStringLiteral("@2x.png"), name + QStringLiteral("UpBtn"));
    down = kit::pictureButton(parent, QStringLiteral("ZantImage/Reverse/btnSpinDown"), QStringLiteral("@2x.png"), name + QStringLiteral("DownBtn"));
    up->setTag(10);
    pair->addWidget(up);
    pair->addWidget(down);
    return pair;
}

// A bordered text button for the photo list in two weights. With accent true, as for the two add
// buttons, the line and text are full strength and the corner radius is 4. With false, as for
// copy, delete and clear, the line is at 0.4, the text at 0.8 and the radius is 2. The pointer,
// pressed and disabled colours are the same for both.
ZorButton* listButton(QWidget* parent, const QString& name, bool accent) {
    auto* button = new ZorButton(parent);
    button->setObjectName(name);
    // Each shade is made from its own copy of the accent colour, so changing the alpha leaves the
    // shared constant as it was.
    QColor line = kit::kToolAccent;
    line.setAlphaF(accent ? 1.0f : 0.4f);
    button->setBordColor(line);
    button->setBorderWidth(1);
    button->setCornerRadius(accent ? 4 : 2);
    QColor text = kit::kToolAccent;
    text.setAlphaF(accent ? 1.0f : 0.8f);
    button->setContentColor(text);
    button->setOnColor(kit::kToolAccent);
    QColor down = kit::kToolAccent;
    down.setAlphaF(0.5f);
    button->setDownColor(down);
    QColor off = kit::kToolAccent;
    off.setAlphaF(0.2f);
    button->setDisableColor(off);
    QFont font = button->font();
    font.setPixelSize(13);
    button->setFont(font);
    button->setFixedHeight(26);
    return button;
}

}  // namespace

// Creates the widgets and connects them, leaving nearly all texts empty. It has to run before
// changeLanguage, which writes to these members without checking them for null, and before the
// constructor touches the time field groups.
void GIFViewController::buildViews() {
    // The rule finds the view by the object name set in the constructor. A subclass of QWidget
    // paints a style sheet background only with WA_StyledBackground, which the constructor sets as
    // well.
    setStyleSheet(QStringLiteral("#gifView { background: rgb(23,26,32); }"));
    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(0, 6, 16, 12);
    root->setSpacing(6);
    titleLabel = kit::toolLabel(this, 16, kit::kToolText, QStringLiteral("titleLabel"));
    titleLabel->setAlignment(Qt::AlignCenter);
    root->addWidget(titleLabel);

    auto* body = new QHBoxLayout;
    body->setSpacing(0);
    auto* settings = new QWidget(this);
    settings->setFixedWidth(kSettingsWidth);
    auto* settingsColumn = new QVBoxLayout(settings);
    settingsColumn->setContentsMargins(16, 0, 20, 0);
    settingsColumn->setSpacing(8);
    settingsColumn->addWidget(buildTabs());
    videoSetsView = buildVideoSettings();
    photosSetsView = buildPhotoSettings();
    // The two settings views sit in one column with the same stretch. A hidden widget takes no
    // room in a layout, so whichever is visible gets the whole height below the tabs, and
    // selectMode only has to swap their visibility.
    settingsColumn->addWidget(videoSetsView, 1);
    settingsColumn->addWidget(photosSetsView, 1);
    // Without this the first layout would split the height between both views until selectMode
    // runs.
    photosSetsView->hide();
    body->addWidget(settings);
    // The settings have a fixed width, so this stretch gives all further window width to the
    // preview.
    body->addWidget(buildPreviewColumn(), 1);
    root->addLayout(body, 1);
}

// Lays the tabs out in row 0 and the marker bar in row 1 of one grid. The order of the entries
// fixes the columns: video to GIF is 0, video to pictures 1, photos to GIF 2. selectMode repeats
// these numbers when it moves the marker, so a change of order has to be made in both places.
QWidget* GIFViewController::buildTabs() {
    auto* tabs = new QWidget(this);
    auto* grid = new QGridLayout(tabs);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setHorizontalSpacing(4);
    grid->setVerticalSpacing(0);
    // Each entry holds the address of a member pointer, which lets the loop store the new button
    // in the right member.
    const struct {
        ZorButton** button;
        const char* stem;
        const char* name;
        Mode mode;
    } entries[] = {{&videotoGifBtn, "ZantImage/GifMaker/btnVideo2GIF", "videotoGifBtn", Mode::VideoToGif},
                   {&videotoJpgBtn, "ZantImage/GifMaker/btnVideo2JPG", "videotoJpgBtn", Mode::VideoToPictures},
                   {&photostoGifBtn, "ZantImage/GifMaker/btnPhoto2GIF", "photostoGifBtn", Mode::PhotosToGif}};
    int column = 0;
    for (const auto& entry : entries) {
        auto* tab = new ZorButton(tabs);
        tab->setObjectName(QString::fromLatin1(entry.name));
        kit::setStatePictures(tab, QString::fromLatin1(entry.stem), QStringLiteral("@2x.png"));
        tab->setSelectedImage(services::Language::pixmapWithfileName(QString::fromLatin1(entry.stem) + QStringLiteral("_On@2x.png")));
        tab->setImagePosition(kestrel::widgets::ImagePosition::ImageLeading);
        tab->setCornerRadius(5);
        tab->setContentColor(kit::kToolText);
        tab->setOnColor(kit::kToolAccent);
        tab->setSelectColor(kit::kToolAccent);
        QFont font = tab->font();
        font.setPixelSize(13);
        tab->setFont(font);
        tab->setFixedHeight(34);
        tab->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        // The handler outlives both the loop and the local table, so the mode is copied into it. A
        // captured reference to entry would dangle.
        const Mode mode = entry.mode;
        tab->setMouseDownAction([this, mode](ZorButton*) { selectMode(mode); });
        *entry.button = tab;
        grid->addWidget(tab, 0, column++);
    }
    // The bar starts under the first tab, in row 1 and column 0. It stays in this grid, and
    // selectMode reaches the grid through the bar's parent.
    selectTabView = kit::toolPanel(tabs, kit::kToolAccent, 0, QStringLiteral("selectTabView"));
    selectTabView->setFixedHeight(2);
    grid->addWidget(selectTabView, 1, 0);
    return tabs;
}

// These controls serve both video modes, with one set of size and frame rate fields between them.
// What differs by mode is looked up when an action runs, through mode_ or videoSize(), and not
// when the controls are built.
QWidget* GIFViewController::buildVideoSettings() {
    auto* view = new QWidget(this);
    view->setObjectName(QStringLiteral("videoSetsView"));
    auto* column = new QVBoxLayout(view);
    column->setContentsMargins(0, 4, 0, 0);
    column->setSpacing(8);

    // The video and what it holds.
    QLabel* infoCaption = nullptr;
    QWidget* info = nullptr;
    auto* infoBox = section(view, infoCaption, info, QStringLiteral("videoInfomationContentView"));
    // changeLanguage reads this caption as captions_.at(0), so it has to stay the first one in the
    // list.
    captions_ << infoCaption;
    auto* infoGrid = new QGridLayout(info);
    infoGrid->setContentsMargins(14, 8, 14, 8);
    infoGrid->setVerticalSpacing(4);
    auto* resolutionCaption = resolutionCaption_ = infoCaptionButton(info, 10);
    auto* fpsCaption = fpsCaption_ = infoCaptionButton(info, 20);
    videoSizeLabel = kit::toolLabel(info, 13, kit::kToolText, QStringLiteral("videoSizeLabel"));
    videoFpsLabel = kit::toolLabel(info, 13, kit::kToolText, QStringLiteral("videoFpsLabel"));
    videoSizeLabel->setProperty("tag", 100);
    videoFpsLabel->setProperty("tag", 200);
    addFileBtn = kit::titledButton(info, QStringLiteral("ZantImage/Reverse/btnCommon"), QStringLiteral(".png"), kit::kToolText,
                                   QStringLiteral("addFileBtn"));
    infoGrid->addWidget(resolutionCaption, 0, 0);
    infoGrid->addWidget(videoSizeLabel, 0, 1);
    infoGrid->addWidget(fpsCaption, 1, 0);
    infoGrid->addWidget(videoFpsLabel, 1, 1);
    // The button spans both rows and is centred against them, so it stands beside the resolution
    // and the frame rate together.
    infoGrid->addWidget(addFileBtn, 0, 2, 2, 1, Qt::AlignRight | Qt::AlignVCenter);
    // The value column takes the spare width, which holds the captions at the left and the button
    // at the right edge.
    infoGrid->setColumnStretch(1, 1);
    column->addWidget(infoBox);

    // The range.
    QWidget* range = nullptr;
    auto* rangeBox = section(view, cutTimeRangeLabel_, range, QStringLiteral("leftTopContentView"));
    auto* rangeGrid = new QGridLayout(range);
    rangeGrid->setContentsMargins(14, 10, 14, 10);
    rangeGrid->setHorizontalSpacing(8);
    rangeGrid->setVerticalSpacing(8);
    // The helper makes the range widgets and places them in rangeGrid. The struct it returns only
    // carries pointers, which are copied into the view's members below; nothing is added to the
    // layout again.
    const kit::CutRangeRows rows =
        kit::cutRangeRows(range, rangeGrid, {QString(), QString(), QStringLiteral("startTextBgView"), QStringLiteral("endTextBgView")});
    startLabel_ = rows.startCaption;
    endLabel_ = rows.endCaption;
    startTextBgView = rows.start;
    endTextBgView = rows.end;
    // The step buttons belong to their time groups. These members are second names for them and do
    // not own them.
    startTimeUpBtn = startTextBgView->upBtn;
    startTimeDownBtn = startTextBgView->downBtn;
    stopTimeUpBtn = endTextBgView->upBtn;
    stopTimeDownBtn = endTextBgView->downBtn;
    leftCutBtn = rows.setStart;
    rightCutBtn = rows.setEnd;
    leftResetBtn = rows.resetStart;
    rightResetBtn = rows.resetEnd;
    column->addWidget(rangeBox);

    // The output size and frame rate.
    QWidget* output = nullptr;
    auto* outputBox = section(view, outputsetsLabel_, output, QStringLiteral("leftBottomContentView"));
    auto* outputGrid = new QGridLayout(output);
    outputGrid->setContentsMargins(14, 10, 14, 10);
    outputGrid->setHorizontalSpacing(8);
    outputGrid->setVerticalSpacing(8);
    resetsizeLabel_ = kit::toolLabel(output, 13, kit::kToolText);
    pixelBtn = kit::radioButton(output, QStringLiteral("ZantImage/AntiShake"), QStringLiteral("pixelBtn"));
    proportionBtn = kit::radioButton(output, QStringLiteral("ZantImage/AntiShake"), QStringLiteral("proportionBtn"));
    // The pixel unit is the chosen one at the start. Later presses go to chooseUnit, with true for
    // this button and false for the other.
    pixelBtn->setSelected(true);
    auto* units = new QHBoxLayout;
    units->setSpacing(10);
    units->addWidget(pixelBtn);
    units->addWidget(proportionBtn);
    units->addStretch(1);
    horizontalLabel_ = kit::toolLabel(output, 13, kit::kToolText);
    verticalLabel_ = kit::toolLabel(output, 13, kit::kToolText);
    outputFrameRateLabel_ = kit::toolLabel(output, 13, kit::kToolText);
    outputSizeWidthField = numberField(output, 80, QStringLiteral("outputSizeWidthField"));
    outputSizeHeightField = numberField(output, 80, QStringLiteral("outputSizeHeightField"));
    // The frame rate box shares a row with its step buttons, so it is asked for here. The width
    // and height boxes go straight into the grid and are found by parentWidget().
    QWidget* fpsBox = nullptr;
    outputFrameRateField = numberField(output, 80, QStringLiteral("outputFrameRateField"), &fpsBox);
    linkBtn = kit::pictureButton(output, QStringLiteral("ZantImage/GifMaker/btnlinklock"), QStringLiteral("@2x.png"), QStringLiteral("linkBtn"));
    linkBtn->setSelected(true);
    auto* fpsRow = new QHBoxLayout;
    fpsRow->setSpacing(2);
    fpsRow->addWidget(fpsBox);
    // This call is what sets frameRateUpBtn and frameRateDownBtn, so it must come before their
    // actions are attached further down.
    fpsRow->addLayout(spinPair(output, frameRateUpBtn, frameRateDownBtn, QStringLiteral("frameRate")));
    fpsRow->addStretch(1);
    outputGrid->addWidget(resetsizeLabel_, 0, 0);
    outputGrid->addLayout(units, 0, 1, 1, 3);
    outputGrid->addWidget(horizontalLabel_, 1, 0);
    // The parent is the framed box from numberField. Adding the field itself would pull it out of
    // its frame.
    outputGrid->addWidget(outputSizeWidthField->parentWidget(), 1, 1);
    // The link button spans rows 1 and 2, which sets it midway between the width and height fields
    // it joins.
    outputGrid->addWidget(linkBtn, 1, 2, 2, 1, Qt::AlignVCenter);
    outputGrid->addWidget(verticalLabel_, 2, 0);
    outputGrid->addWidget(outputSizeHeightField->parentWidget(), 2, 1);
    outputGrid->addWidget(outputFrameRateLabel_, 3, 0);
    outputGrid->addLayout(fpsRow, 3, 1, 1, 3);
    // Column 3 holds no widget of its own and takes the spare width, so the fields stay close to
    // their captions. The unit and frame rate rows span columns 1 to 3 and may run into it.
    outputGrid->setColumnStretch(3, 1);
    column->addWidget(outputBox);
    // Spare height collects under the last section, so the sections keep their natural heights.
    column->addStretch(1);

    // The action opens a modal file panel. Going through debounce lets the press finish first, and
    // quick repeated presses open one panel instead of several.
    addFileBtn->setMouseDownAction([this](ZorButton*) { debounce(addFileTimer_, &GIFViewController::addFileBtnAction); });
    // In the handlers for the range, the first argument tells the ends apart: true means the start
    // and false the end. The pressed signal only passes on which group the user is in, while
    // edited leads to a change of the time.
    connect(startTextBgView, &kit::TimeFieldGroup::pressed, this, [this] { fieldPressed(startTextBgView); });
    connect(endTextBgView, &kit::TimeFieldGroup::pressed, this, [this] { fieldPressed(endTextBgView); });
    connect(startTextBgView, &kit::TimeFieldGroup::edited, this, [this] { changeTime(true, true); });
    connect(endTextBgView, &kit::TimeFieldGroup::edited, this, [this] { changeTime(false, true); });
    connect(leftCutBtn, &XJGraphicButton::clicked, this, [this] { leftCutAction(); });
    connect(rightCutBtn, &XJGraphicButton::clicked, this, [this] { rightCutAction(); });
    connect(leftResetBtn, &XJGraphicButton::clicked, this, [this] { resetRange(true); });
    connect(rightResetBtn, &XJGraphicButton::clicked, this, [this] { resetRange(false); });
    pixelBtn->setMouseDownAction([this](ZorButton*) { chooseUnit(true); });
    proportionBtn->setMouseDownAction([this](ZorButton*) { chooseUnit(false); });
    linkBtn->setMouseDownAction([this](ZorButton*) { linkAction(); });
    // The fields keep a pointer to this view, which the destructor sets back to null before the
    // base class deletes them.
    for (RDTextField* field : {outputSizeWidthField, outputSizeHeightField, outputFrameRateField}) field->setMouseDelegate(this);
    // textEdited comes only from the user's typing and not from setText, so filling a field from
    // code does not come back here as if a size had been typed.
    connect(outputSizeWidthField, &QLineEdit::textEdited, this, [this] { sizeTyped(true); });
    connect(outputSizeHeightField, &QLineEdit::textEdited, this, [this] { sizeTyped(false); });
    // editingFinished comes on Enter and when the field loses the focus. That second case is what
    // endEditing relies on to commit a half-finished entry.
    connect(outputSizeWidthField, &QLineEdit::editingFinished, this, [this] { commitSizeField(true); });
    connect(outputSizeHeightField, &QLineEdit::editingFinished, this, [this] { commitSizeField(false); });
    // mode_ is read when the signal arrives, so the rate goes to the mode that is current at that
    // moment.
    connect(outputFrameRateField, &QLineEdit::editingFinished, this, [this] { commitFpsField(outputFrameRateField, mode_); });
    // The first argument of stepFps picks the fields: false for the video settings, true for the
    // photo settings.
    frameRateUpBtn->setMouseDownAction([this](ZorButton*) { stepFps(false, +1); });
    frameRateDownBtn->setMouseDownAction([this](ZorButton*) { stepFps(false, -1); });
    return view;
}

// Stacks the photo list, its buttons and the output settings. Only the list has a stretch in this
// column, so it alone grows with the window and the rest keeps its height.
QWidget* GIFViewController::buildPhotoSettings() {
    auto* view = new QWidget(this);
    view->setObjectName(QStringLiteral("photosSetsView"));
    auto* column = new QVBoxLayout(view);
    column->setContentsMargins(0, 4, 0, 0);
    column->setSpacing(8);
    QWidget* listFrame = kit::toolPanel(view, QColor(26, 30, 37), 0, QStringLiteral("photosContentView"), 1);
    auto* listStack = new QGridLayout(listFrame);
    listStack->setContentsMargins(1, 1, 1, 1);
    photoListView = new kestrel::tools::gif::GifPhotoGrid(listFrame);
    // Created after the grid as its sibling, the hint lies above it and covers it while visible.
    // selectMode shows it only in photo mode and only when files_ is empty.
    fileShowMessageView = kit::toolPanel(listFrame, QColor(23, 26, 32), 0, QStringLiteral("fileShowMessageView"));
    auto* hintLayout = new QVBoxLayout(fileShowMessageView);
    photoHintLabel_ = kit::toolLabel(fileShowMessageView, 13, kit::kToolText);
    photoHintLabel_->setProperty("tag", 10);
    photoHintLabel_->setWordWrap(true);
    photoHintLabel_->setAlignment(Qt::AlignCenter);
    hintLayout->addWidget(photoHintLabel_);
    // The list and the hint share cell 0, 0, so both fill the frame and either can be seen without
    // the layout moving.
    listStack->addWidget(photoListView, 0, 0);
    listStack->addWidget(fileShowMessageView, 0, 0);
    // The hint is only to be read: mouse events go through it to the grid below, so the empty list
    // still answers the mouse.
    fileShowMessageView->setAttribute(Qt::WA_TransparentForMouseEvents);
    column->addWidget(listFrame, 1);

    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(6);
    addPhotosBtn = listButton(view, QStringLiteral("addPhotosBtn"), true);
    addFolderBtn = listButton(view, QStringLiteral("addFolderBtn"), true);
    buttons->addWidget(addPhotosBtn);
    buttons->addWidget(addFolderBtn);
    buttons->addStretch(1);
    column->addLayout(buttons);
    auto* edits = new QHBoxLayout;
    QWidget* editGroup = kit::toolPanel(view, Qt::transparent, 5, QStringLiteral("photoEditButtons"));
    auto* editRow = new QHBoxLayout(editGroup);
    editRow->setContentsMargins(0, 0, 0, 0);
    // With no spacing or margins the three edit buttons touch and look like one strip.
    editRow->setSpacing(0);
    pastePhotosBtn = listButton(editGroup, QStringLiteral("pastePhotosBtn"), false);
    deletePhotosBtn = listButton(editGroup, QStringLiteral("deletePhotosBtn"), false);
    clearPhotosBtn = listButton(editGroup, QStringLiteral("clearPhotosBtn"), false);
    for (ZorButton* b : {pastePhotosBtn, deletePhotosBtn, clearPhotosBtn}) {
        editRow->addWidget(b);
        // There is no photo to copy, delete or clear yet, so the three start disabled.
        b->setEnabled(false);
    }
    edits->addWidget(editGroup);
    edits->addStretch(1);
    column->addLayout(edits);

    QWidget* settings = kit::toolPanel(view, kit::kToolPanel, 5, QStringLiteral("photostoGif_ContentView"));
    auto* grid = new QGridLayout(settings);
    grid->setContentsMargins(14, 10, 14, 10);
    grid->setHorizontalSpacing(8);
    grid->setVerticalSpacing(8);
    photoSizeLabel_ = kit::toolLabel(settings, 13, kit::kToolText);
    photoFrameRateLabel_ = kit::toolLabel(settings, 13, kit::kToolText);
    photostoGif_SizeWidthField = numberField(settings, 70, QStringLiteral("photostoGif_SizeWidthField"));
    photostoGif_SizeHeightField = numberField(settings, 70, QStringLiteral("photostoGif_SizeHeightField"));
    QWidget* fpsBox = nullptr;
    photostoGif_FrameRateField = numberField(settings, 70, QStringLiteral("photostoGif_FrameRateField"), &fpsBox);
    auto* sizeRow = new QHBoxLayout;
    sizeRow->setSpacing(6);
    sizeRow->addWidget(photostoGif_SizeWidthField->parentWidget());
    QLabel* times = kit::toolLabel(settings, 13, kit::kToolText);
    // The multiplication sign is the same in each language, so it is set once here and
    // changeLanguage leaves it alone.
    times->setText(QStringLiteral("×"));
    sizeRow->addWidget(times);
    sizeRow->addWidget(photostoGif_SizeHeightField->parentWidget());
    sizeRow->addStretch(1);
    auto* fpsRow = new QHBoxLayout;
    fpsRow->setSpacing(2);
    fpsRow->addWidget(fpsBox);
    // As in the video settings, the step buttons exist only after this call, and their actions are
    // attached later.
    fpsRow->addLayout(spinPair(settings, photostoGif_frameRateUpBtn, photostoGif_frameRateDownBtn, QStringLiteral("photostoGif_frameRate")));
    fpsRow->addStretch(1);
    grid->addWidget(photoSizeLabel_, 0, 0);
    grid->addLayout(sizeRow, 0, 1);
    grid->addWidget(photoFrameRateLabel_, 1, 0);
    grid->addLayout(fpsRow, 1, 1);
    grid->setColumnStretch(1, 1);
    column->addWidget(settings);

    // Each debounced action has a timer of its own, so a press here does not restart or swallow
    // one on another button. Adding a folder is started directly from the press.
    addPhotosBtn->setMouseDownAction([this](ZorButton*) { debounce(addPhotosTimer_, &GIFViewController::addPhotosAction); });
    addFolderBtn->setMouseDownAction([this](ZorButton*) { addFolderAction(); });
    // In spite of the member's name this button copies: it runs copyPhotosAction, and
    // changeLanguage gives it the copy text.
    pastePhotosBtn->setMouseDownAction([this](ZorButton*) { copyPhotosAction(); });
    deletePhotosBtn->setMouseDownAction([this](ZorButton*) { deletePhotosAction(); });
    clearPhotosBtn->setMouseDownAction([this](ZorButton*) { clearPhotosAction(); });
    connect(photoListView, &kestrel::tools::gif::GifPhotoGrid::photoPressed, this, [this](int index) { photoPressed(index); });
    connect(photoListView, &kestrel::tools::gif::GifPhotoGrid::photoMoved, this, [this](int from, int to) { photoMoved(from, to); });
    for (RDTextField* field : {photostoGif_SizeWidthField, photostoGif_SizeHeightField, photostoGif_FrameRateField})
        field->setMouseDelegate(this);
    // Photo sizes are taken over only when editing finishes. Unlike the video size fields, these
    // have no handler that follows each keystroke.
    connect(photostoGif_SizeWidthField, &QLineEdit::editingFinished, this, [this] { commitPhotoSizeField(true); });
    connect(photostoGif_SizeHeightField, &QLineEdit::editingFinished, this, [this] { commitPhotoSizeField(false); });
    // This field serves one mode, so the mode is fixed here instead of being read from mode_. Its
    // rate lands in the photo setting whatever mode is current when the signal arrives.
    connect(photostoGif_FrameRateField, &QLineEdit::editingFinished, this,
            [this] { commitFpsField(photostoGif_FrameRateField, Mode::PhotosToGif); });
    photostoGif_frameRateUpBtn->setMouseDownAction([this](ZorButton*) { stepFps(true, +1); });
    photostoGif_frameRateDownBtn->setMouseDownAction([this](ZorButton*) { stepFps(true, -1); });
    return view;
}

// Stacks the preview, the bars, the times, the playback row and Export. The cut bar and the GIF
// player bar are both built here, and selectMode shows the first for the video modes and the
// second for photos.
QWidget* GIFViewController::buildPreviewColumn() {
    auto* right = new QWidget(this);
    right->setObjectName(QStringLiteral("rightContentView"));
    auto* column = new QVBoxLayout(right);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(6);
    const kit::PreviewArea preview = kit::previewArea(right, column, QSize(420, 240), this);
    playBgView = preview.panel;
    cutTimeSlider = preview.cutBar;
    // The 600 by 20 rectangle is only a starting geometry. The column sets the real width, and the
    // fixed height keeps it from stretching the bar downwards.
    gifPlayerSlider = new kestrel::widgets::VolumeProgressSlider(QRectF(0, 0, 600, 20), right);
    gifPlayerSlider->setObjectName(QStringLiteral("gifPlayerSlider"));
    gifPlayerSlider->setFixedHeight(20);
    // Its track spans the bar at whatever width the column gives it.
    gifPlayerSlider->setBarsAutoresizingMask(kestrel::widgets::kViewMinXMargin | kestrel::widgets::kViewWidthSizable |
                                             kestrel::widgets::kViewMaxXMargin | kestrel::widgets::kViewMinYMargin |
                                             kestrel::widgets::kViewHeightSizable | kestrel::widgets::kViewMaxYMargin);
    gifPlayerSlider->setTickrefresh(true);
    gifPlayerSlider->setDelegate(this);
    // Hidden from the start, so that the two bars are not both on view before the first
    // selectMode.
    gifPlayerSlider->hide();
    column->addWidget(gifPlayerSlider);
    const kit::TimeLabelRow times = kit::timeLabelRow(right);
    leftTimeTextField = times.left;
    middleTimeTextField = times.middle;
    rightTimeTextField = times.right;
    column->addLayout(times.layout);

    const kit::PlaybackRow playback = kit::playbackRow(
        right, {QStringLiteral("ZantImage/GifMaker/btnPlay"), QStringLiteral("playSelectBtn"), 1.0f},
        [this](QWidget* parent) {
            // The row helper is given this function so that the stop button is made with the right
            // parent at its place in the row. The assignment inside the return also stores it in
            // the member, which has to be set before its action is attached below.
            return stopBtn = kit::pictureButton(parent, QStringLiteral("ZantImage/GifMaker/btnStop"), QStringLiteral("@2x.png"),
                                                QStringLiteral("stopBtn"));
        },
        this);
    playBtn = playback.play;
    playSelectBtn = playback.playRange;
    volumeBtn = playback.mute;
    volumeSlider = playback.volume;
    exportBtn = kit::titledButton(right, QStringLiteral("ZantImage/Reverse/btnStart"), QStringLiteral("@2x.png"), Qt::white,
                                  QStringLiteral("exportBtn"));
    exportBtn->setFixedHeight(32);
    column->addLayout(playback.layout);
    auto* exportRow = new QHBoxLayout;
    exportRow->addStretch(1);
    exportRow->addWidget(exportBtn);
    column->addLayout(exportRow);

    playBtn->setMouseDownAction([this](ZorButton*) { playAction(false); });
    // playAction takes true for the chosen range and false for ordinary playback.
    playSelectBtn->setMouseDownAction([this](ZorButton*) { playAction(true); });
    stopBtn->setMouseDownAction([this](ZorButton*) { stopAction(); });
    volumeBtn->setMouseDownAction([this](ZorButton*) { volumeAction(); });
    // A burst of presses on Export starts one export, after the last of them.
    exportBtn->setMouseDownAction([this](ZorButton*) { debounce(exportTimer_, &GIFViewController::exportBtnAction); });
    return right;
}

// The tool the window was opened as, then the product's name and version, as the other tools.
void GIFViewController::showTitle() {
    // The title follows the tool the window was opened as, not the current tab: -1 gives the video
    // to pictures title and other values the GIF title. Passing the three texts to one arg call
    // fills them in a single pass, so a percent sign inside a text is not taken for a placeholder.
    titleLabel->setText(QStringLiteral("%1 %2 %3").arg(tr_(tabState_ == -1 ? "VideoToPic_Title" : "MakeGIF_Title"), tr_("Title"),
                                                       services::Language::getCurrentVersion()));
}

// Runs once after buildViews and again at each language notification, so it has to be repeatable.
// A new control with a translated text needs its line here; a text set only in a builder would
// stay in the old language.
void GIFViewController::changeLanguage() {
    showTitle();
    kit::setButtonTitle(videotoGifBtn, tr_("gif_miker_VideotoGIF"));
    kit::setButtonTitle(videotoJpgBtn, tr_("gif_miker_VideotoJPG"));
    kit::setButtonTitle(photostoGifBtn, tr_("gif_miker_PhotostoGIF"));
    // Zero removes an explicit minimum width, so a long title in one language cannot keep its tab
    // wide in the next.
    for (ZorButton* tab : {videotoGifBtn, videotoJpgBtn, photostoGifBtn}) tab->setMinimumWidth(0);
    kit::setButtonTitle(exportBtn, tr_("gif_miker_Export"));
    kit::setButtonTitle(addFileBtn, tr_("gif_miker_AddFile"));
    kit::setButtonTitle(addPhotosBtn, tr_("gif_miker_AddPhotos"));
    kit::setButtonTitle(addFolderBtn, tr_("gif_miker_AddFolder"));
    kit::setButtonTitle(pastePhotosBtn, tr_("gif_miker_Copy"));
    kit::setButtonTitle(deletePhotosBtn, tr_("gif_miker_Delete"));
    kit::setButtonTitle(clearPhotosBtn, tr_("gif_miker_Clear"));
    kit::setButtonTitle(pixelBtn, tr_("gif_miker_Pixel"));
    kit::setButtonTitle(proportionBtn, tr_("gif_miker_Proportion"));
    captions_.at(0)->setText(tr_("gif_miker_infomation"));
    resolutionCaption_->setText(tr_("gif_miker_infomationResolution"));
    fpsCaption_->setText(tr_("gif_miker_infomationFramerate"));
    // The captions sit at the side their language reads from, as the labels' texts do.
    const Qt::Alignment side = (services::Language::isalaboLanguage() ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter;
    for (QWidget* caption : {static_cast<QWidget*>(resolutionCaption_), static_cast<QWidget*>(fpsCaption_)}) {
        // The new text changes the size the caption wants, and this makes the layout ask for it
        // again.
        caption->updateGeometry();
        // With an alignment set, the grid keeps the caption at its own size and puts it at that
        // side of the cell instead of stretching it across.
        if (QLayout* grid = caption->parentWidget()->layout()) grid->setAlignment(caption, side);
    }
    cutTimeRangeLabel_->setText(tr_("gif_miker_CuttingTime"));
    startLabel_->setText(tr_("gif_miker_StartTime"));
    endLabel_->setText(tr_("gif_miker_EndTime"));
    outputsetsLabel_->setText(tr_("gif_miker_Output"));
    resetsizeLabel_->setText(tr_("gif_miker_ResetSizelabel"));
    horizontalLabel_->setText(tr_("gif_miker_Horizontal"));
    verticalLabel_->setText(tr_("gif_miker_Vertical"));
    outputFrameRateLabel_->setText(tr_("gif_miker_FrameRate"));
    photoFrameRateLabel_->setText(tr_("gif_miker_FrameRate"));
    photoSizeLabel_->setText(tr_("gif_miker_OutputSize"));
    photoHintLabel_->setText(tr_("gif_miker_PhotoHint"));
    linkBtn->setToolTip(tr_("gif_miker_Link"));
    leftCutBtn->setToolTip(tr_("gif_miker_SetStart"));
    rightCutBtn->setToolTip(tr_("gif_miker_SetEnd"));
    leftResetBtn->setToolTip(tr_("gif_miker_Reset"));
    rightResetBtn->setToolTip(tr_("gif_miker_Reset"));
    playSelectBtn->setToolTip(tr_("gif_miker_PlaySelection"));
    stopBtn->setToolTip(tr_("gif_miker_StopPreview"));
    volumeBtn->setToolTip(tr_("gif_miker_Mute"));
    refreshPlayButtons();
    resetTextFields();
    // This comes last, when the texts are in place. It deals with the direction of text only: the
    // constructor pins the layout itself to left to right.
    kit::applyToolTextDirection(this);
}

}  // namespace gif
