/*
 * Builds the collage window, wires its controls to the methods that change the collage, and looks
 * after language, closing and full screen. The constructor creates the widgets and their texts;
 * windowDidLoad must follow, as it reads the layouts, makes the cells and creates the preview.
 * Controls that code also moves are guarded by updatingControls_, so that a change made by code is
 * not taken for the user's. One timer calls tick during playback, another runs a single delayed
 * rebuildPreview. Entering full screen saves geometry and size limits, which changeEvent puts
 * back.
 */
#include "tools/collage/collage_window_controller.h"

#include "export/ui/export_session.h"
#include "export/ui/export_window_controller.h"
#include "platform/notification_center.h"
#include "services/language.h"
#include "session/export/collage/collage_export_job.h"
#include "session/preview/collage_preview.h"
#include "tools/collage/collage_aspects.h"
#include "tools/collage/collage_cell_view.h"
#include "tools/collage/stretching_slider.h"
#include "widgets/dialogs/dark_look.h"
#include "widgets/screen_fit.h"

#include <QBoxLayout>
#include <QDir>
#include <QCloseEvent>
#include <QColorDialog>
#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QLabel>
#include <QListWidget>
#include <QMessageBox>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QTimer>
#include <algorithm>

namespace kestrel::tools::collage {

namespace {

using services::localized;

// The width reset goes to the middle of the slider, not to the width the window starts with.
constexpr float kResetBorderWidth = 10.0f;

// Applied to the whole window in buildViews. The # rules match object names and the caption rule
// matches a property set in caption(), so renaming either there silently loses the look.
const char* kStyle = R"(
QWidget#collageLeftPanel { background: rgb(28, 32, 39); }
QLabel { color: rgb(205, 214, 221); font-size: 13px; }
QLabel[caption="true"] { color: rgb(170, 177, 185); font-weight: bold; }
QPushButton { color: rgb(205, 214, 221); background: rgb(34, 39, 48); border: 1px solid rgb(58, 65, 77);
              border-radius: 6px; padding: 4px 8px; font-size: 13px; }
QPushButton:hover { background: rgb(44, 50, 61); color: rgb(96, 222, 208); }
QPushButton:pressed { background: rgb(28, 32, 39); }
QPushButton:disabled { color: rgb(90, 97, 107); border-color: rgb(44, 50, 61); }
QPushButton#collageExport { background: rgb(33, 176, 235); color: white; border: none; font-weight: bold; }
QPushButton#collageExport:disabled { background: rgb(44, 50, 61); color: rgb(90, 97, 107); }
QComboBox { color: rgb(205, 214, 221); background: rgb(34, 39, 48); border: 1px solid rgb(58, 65, 77);
            border-radius: 6px; padding: 3px 6px; font-size: 13px; }
QComboBox:disabled { color: rgb(90, 97, 107); }
QComboBox QAbstractItemView { color: rgb(205, 214, 221); background: rgb(34, 39, 48);
                              selection-background-color: rgb(63, 179, 167); }
QRadioButton { color: rgb(205, 214, 221); font-size: 13px; }
QListWidget { background: rgb(26, 30, 37); border: 1px solid rgb(58, 65, 77); border-radius: 3px; }
QListWidget::item:selected { background: rgb(44, 50, 61); border: 1px solid rgb(96, 222, 208); }
QSlider::groove:horizontal { height: 4px; background: rgb(58, 65, 77); border-radius: 2px; }
QSlider::sub-page:horizontal { background: rgb(96, 222, 208); border-radius: 2px; }
QSlider::handle:horizontal { width: 12px; margin: -5px 0; border-radius: 6px; background: rgb(205, 214, 221); }
QLabel#collageTitle { color: rgb(170, 177, 185); font-size: 16px; }
QSlider::sub-page:horizontal:disabled { background: rgb(58, 65, 77); }
)";

// The least width of the window's wide layout in the longest language (German), its frame
// counted: a screen that gives less takes the narrow one.
constexpr int kWideLayoutWidth = 1200;

// The label gets no text here. It carries its language key as a property and joins the captions
// list, from which changeLanguage fills and sizes it; a label left out of the list would stay
// blank.
QLabel* caption(QWidget* parent, QList<QLabel*>* captions, const char* key) {
    auto* label = new QLabel(parent);
    label->setMaximumWidth(130);
    label->setProperty("caption", true);
    label->setProperty("key", QString::fromLatin1(key));
    label->setWordWrap(true);
    captions->append(label);
    return label;
}

// Without a focus policy a click leaves the keyboard focus where it was. The text is set later, by
// the caller or by changeLanguage.
QPushButton* button(QWidget* parent, const char* name) {
    auto* b = new QPushButton(parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setFocusPolicy(Qt::NoFocus);
    return b;
}

}  // namespace

// The order matters: narrow_ is read while the views are built, and changeLanguage writes to
// widgets that buildViews creates. The observer is registered under this, the key the destructor
// removes it by.
CollageWindowController::CollageWindowController(QWidget* parent) : widgets::ToolWindow(parent) {
    resize(1370, 770);
    // No larger than a small screen holds (its layout decides there, scrolling where it must).
    const QSize room = widgets::clientRoom(this);
    // A room 1024 wide gives the narrow layout, 1280 the wide one. An empty room counts as unknown
    // and gives the wide one.
    narrow_ = !room.isEmpty() && room.width() < kWideLayoutWidth;
    // Each side is limited by itself: a room of 1280 x 600 gives a minimum of 1100 x 600.
    setMinimumSize(room.isEmpty() ? QSize(1100, 640) : QSize(1100, 640).boundedTo(room));
    setLayoutDirection(Qt::LeftToRight);  // Arabic reads right to left inside the controls only
    colorChooser_ = [this](const QColor& current) { 
        // The border may be translucent: the chooser offers the colour's opacity too.
        return QColorDialog::getColor(current, this, QString(), QColorDialog::ShowAlphaChannel);
    };
    // Held as a replaceable function, like the colour chooser; callers test it before the call, so
    // it may be empty.
    alert_ = [](QWidget* parent, const QString& text) {
        QMessageBox::warning(parent, localized(QStringLiteral("Collage_Title")), text);
    };
    buildViews();
    changeLanguage();
    platform::NotificationCenter::defaultCenter().addObserver(
        platform::kChangeLanguageNotification, [this](const platform::Notification&) { changeLanguage(); }, this);
}

// Child widgets outlive this body, as the QWidget base destroys them afterwards. The slider
// therefore lets go of its delegate here, or it could call into a window that is already gone, and
// the preview is released while the widgets still exist.
CollageWindowController::~CollageWindowController() {
    // A running export stops; its job removes the unfinished file by itself.
    platform::NotificationCenter::defaultCenter().removeObserversOf(this);
    positionSlider->setDelegate(nullptr);
    if (job_ && job_->running()) job_->stop();
    preview_.reset();
}

void CollageWindowController::buildViews() {
    setStyleSheet(QString::fromLatin1(kStyle));
    auto* root = new QHBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->setSpacing(0);
    root->addWidget(buildLeftPanel());
    root->addWidget(buildCentre(), 1);

    playTimer_ = new QTimer(this);
    // While it runs, tick is called about five times a second.
    playTimer_->setInterval(200);
    connect(playTimer_, &QTimer::timeout, this, [this] { tick(); });
    rebuildTimer_ = new QTimer(this);
    // One start gives one rebuildPreview 60 ms later, and starting a QTimer that is still waiting
    // begins the 60 ms again, so a quick run of changes can share one rebuild.
    rebuildTimer_->setSingleShot(true);
    rebuildTimer_->setInterval(60);
    connect(rebuildTimer_, &QTimer::timeout, this, [this] { rebuildPreview(); });
}

// Creates the controls in their starting state and connects them; the layout, filter and music
// lists stay empty until windowDidLoad fills them. Captions go into captions_ for changeLanguage.
QWidget* CollageWindowController::buildLeftPanel() {
    auto* panel = new QWidget(this);
    panel->setObjectName(QStringLiteral("collageLeftPanel"));
    panel->setAttribute(Qt::WA_StyledBackground);
    panel->setFixedWidth(narrow_ ? 330 : 370);
    auto* v = new QVBoxLayout(panel);
    v->setContentsMargins(14, 14, 14, 14);
    v->setSpacing(8);

    v->addWidget(caption(panel, &captions_, "Collage_Layout"));
    layoutList = new QListWidget(panel);
    layoutList->setObjectName(QStringLiteral("collageLayouts"));
    layoutList->setViewMode(QListView::IconMode);
    layoutList->setMovement(QListView::Static);
    layoutList->setResizeMode(QListView::Adjust);
    layoutList->setSpacing(4);
    layoutList->setMinimumHeight(200);
    // Row -1 means no selection, as after clear(), and is no choice of a layout.
    connect(layoutList, &QListWidget::currentRowChanged, this, [this](int row) {
        if (!updatingControls_ && row >= 0) chooseLayout(row);
    });
    v->addWidget(layoutList, 1);

    auto* grid = new QGridLayout();
    grid->setHorizontalSpacing(8);
    grid->setVerticalSpacing(8);
    grid->setColumnStretch(1, 1);
    int row = 0;
    grid->addWidget(caption(panel, &captions_, "Collage_Aspect"), row, 0);
    aspectBox = new QComboBox(panel);
    aspectBox->setObjectName(QStringLiteral("collageAspect"));
    for (int i = 0; i < kAspectCount; ++i) aspectBox->addItem(aspectText(i));
    // Connected after the entries are added: the first entry put into an empty box makes it
    // current and would otherwise call chooseAspect during construction. The entries hold
    // untranslated keys until changeLanguage replaces them.
    connect(aspectBox, &QComboBox::currentIndexChanged, this, [this](int i) {
        if (!updatingControls_) chooseAspect(i);
    });
    grid->addWidget(aspectBox, row++, 1, 1, 3);

    grid->addWidget(caption(panel, &captions_, "Collage_BorderWidth"), row, 0);
    borderWidthSlider = new QSlider(Qt::Horizontal, panel);
    borderWidthSlider->setRange(0, 20);
    // Set before the connection, so setBorderWidth does not run yet. The field beside it starts at
    // 2, half of this 4, as setBorderWidth would show it.
    borderWidthSlider->setValue(4);
    connect(borderWidthSlider, &QSlider::valueChanged, this, [this](int value) {
        if (!updatingControls_) setBorderWidth(float(value));
    });
    borderWidthText = new QLabel(QStringLiteral("2"), panel);
    borderWidthText->setMinimumWidth(22);
    borderWidthText->setAlignment(Qt::AlignCenter);
    resetBorderWidthBtn = button(panel, "collageResetBorderWidth");
    connect(resetBorderWidthBtn, &QPushButton::clicked, this, [this] { setBorderWidth(kResetBorderWidth); });
    grid->addWidget(borderWidthSlider, row, 1);
    grid->addWidget(borderWidthText, row, 2);
    grid->addWidget(resetBorderWidthBtn, row++, 3);

    grid->addWidget(caption(panel, &captions_, "Collage_BorderColor"), row, 0);
    borderColorBtn = button(panel, "collageBorderColor");
    borderColorBtn->setMinimumHeight(24);
    connect(borderColorBtn, &QPushButton::clicked, this, [this] {
        const QColor chosen = colorChooser_ ? colorChooser_(borderColor_) : QColor();
        // A cancelled colour dialog returns an invalid colour, and the border keeps its own.
        if (chosen.isValid()) setBorderColor(chosen);
    });
    resetBorderColorBtn = button(panel, "collageResetBorderColor");
    connect(resetBorderColorBtn, &QPushButton::clicked, this, [this] { setBorderColor(Qt::white); });
    grid->addWidget(borderColorBtn, row, 1, 1, 2);
    grid->addWidget(resetBorderColorBtn, row++, 3);

    grid->addWidget(caption(panel, &captions_, "Collage_Order"), row, 0);
    simultaneousBtn = new QRadioButton(panel);
    sequentialBtn = new QRadioButton(panel);
    simultaneousBtn->setChecked(true);
    // One connection serves both buttons: radio buttons with the same parent exclude each other,
    // so picking simultaneous switches this one off and arrives here with false.
    connect(sequentialBtn, &QRadioButton::toggled, this, [this](bool on) {
        if (sequential_ == on) return;
        sequential_ = on;
        stopPlay();
        rebuildPreview();
    });
    grid->addWidget(simultaneousBtn, row++, 1, 1, 3);
    grid->addWidget(sequentialBtn, row++, 1, 1, 3);

    grid->addWidget(caption(panel, &captions_, "Collage_Filter"), row, 0);
    filterBox = new QComboBox(panel);
    filterBox->setObjectName(QStringLiteral("collageFilter"));
    // activated is sent for the user's choice and not for changes made by code, so refilling the
    // box needs no updatingControls_ guard. It also comes when the current entry is picked again.
    connect(filterBox, &QComboBox::activated, this, [this](int i) { filterChosen(i); });
    grid->addWidget(filterBox, row++, 1, 1, 3);

    grid->addWidget(caption(panel, &captions_, "Collage_Music"), row, 0);
    musicBox = new QComboBox(panel);
    musicBox->setObjectName(QStringLiteral("collageMusic"));
    connect(musicBox, &QComboBox::activated, this, [this](int i) { musicChosen(i); });
    cutMusicBtn = button(panel, "collageTrimMusic");
    connect(cutMusicBtn, &QPushButton::clicked, this, [this] { openMusicTrimWindow(); });
    grid->addWidget(musicBox, row++, 1, 1, 3);
    grid->addWidget(cutMusicBtn, row++, 1, 1, 3);
    v->addLayout(grid);
    return panel;
}

// Stacks title, cell tools, player and transport. The player area alone stretches in height, so it
// takes the room the other rows leave.
QWidget* CollageWindowController::buildCentre() {
    auto* centre = new QWidget(this);
    auto* v = new QVBoxLayout(centre);
    v->setContentsMargins(14, 14, 14, 14);
    v->setSpacing(10);

    titleLabel = new QLabel(centre);
    titleLabel->setObjectName(QStringLiteral("collageTitle"));
    v->addWidget(titleLabel);

    auto* tools = new QHBoxLayout();
    tools->setSpacing(8);
    rotateBtn = button(centre, "collageRotate");
    mirrorHorizontalBtn = button(centre, "collageMirrorH");
    mirrorVerticalBtn = button(centre, "collageMirrorV");
    trimBtn = button(centre, "collageTrim");
    replaceBtn = button(centre, "collageReplace");
    deleteBtn = button(centre, "collageDelete");
    for (QPushButton* b : {rotateBtn, mirrorHorizontalBtn, mirrorVerticalBtn})
        tools->addWidget(b);
    // Narrow: trim, replace and delete on a row of their own below.
    QHBoxLayout* secondTools = tools;
    // The stretch keeps the first row's buttons to the left. In the wide layout secondTools is the
    // same row as tools, which is why it is added below only when it differs.
    if (narrow_) {
        tools->addStretch(1);
        secondTools = new QHBoxLayout();
        secondTools->setSpacing(8);
    }
    for (QPushButton* b : {trimBtn, replaceBtn, deleteBtn})
        secondTools->addWidget(b);
    secondTools->addStretch(1);
    connect(rotateBtn, &QPushButton::clicked, this, [this] { rotateCell(); });
    connect(mirrorHorizontalBtn, &QPushButton::clicked, this, [this] { mirrorCell(true); });
    connect(mirrorVerticalBtn, &QPushButton::clicked, this, [this] { mirrorCell(false); });
    connect(trimBtn, &QPushButton::clicked, this, [this] { openTrimWindow(); });
    connect(replaceBtn, &QPushButton::clicked, this, [this] { openPanelForCell(selected_); });
    connect(deleteBtn, &QPushButton::clicked, this, [this] { deleteCell(); });
    v->addLayout(tools);
    if (secondTools != tools) v->addLayout(secondTools);

    playerArea_ = new QWidget(centre);
    playerArea_->setObjectName(QStringLiteral("collagePlayerArea"));
    widgets::setBackgroundColor(playerArea_, QColor(17, 17, 17));
    // Sits in no layout: placeCells sets its geometry, so code that changes the aspect or the area
    // has to call that.
    playerFrame_ = new QWidget(playerArea_);
    playerFrame_->setObjectName(QStringLiteral("collagePlayerFrame"));
    widgets::setBackgroundColor(playerFrame_, QColor(0, 0, 0));
    v->addWidget(playerArea_, 1);

    auto* transport = new QHBoxLayout();
    transport->setSpacing(8);
    previousCellBtn = button(centre, "collagePrevious");
    playBtn = button(centre, "collagePlay");
    stopBtn = button(centre, "collageStop");
    nextCellBtn = button(centre, "collageNext");
    previousCellBtn->setText(QStringLiteral("\u25C0"));
    nextCellBtn->setText(QStringLiteral("\u25B6\u25B6"));
    stopBtn->setText(QStringLiteral("\u25A0"));
    connect(previousCellBtn, &QPushButton::clicked, this, [this] { stepCell(-1); });
    connect(nextCellBtn, &QPushButton::clicked, this, [this] { stepCell(1); });
    connect(playBtn, &QPushButton::clicked, this, [this] { togglePlay(); });
    connect(stopBtn, &QPushButton::clicked, this, [this] { stopPlay(); });
    positionSlider = new StretchingSlider(QRectF(0, 0, 300, 20), centre);
    positionSlider->setObjectName(QStringLiteral("collagePosition"));
    positionSlider->setFixedHeight(20);
    positionSlider->setMinimumWidth(narrow_ ? 60 : 120);
    positionSlider->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    positionSlider->setTickrefresh(true);
    // The slider reports to this window through a plain delegate, which the destructor clears.
    positionSlider->setDelegate(this);
    timeLabel = new QLabel(centre);
    timeLabel->setObjectName(QStringLiteral("collageTime"));
    timeLabel->setMinimumWidth(150);
    if (narrow_) {
        // As wide as its longest time, in the font it is drawn with.
        timeLabel->ensurePolished();
        // At most 150, so the label does not ask for more here than in the wide layout; the 6 is
        // spare room.
        timeLabel->setMinimumWidth(std::min(150, timeLabel->fontMetrics().horizontalAdvance(QStringLiteral("00:00:00 / 00:00:00")) + 6));
    }
    volumeBtn = button(centre, "collageVolume");
    volumeBtn->setText(QStringLiteral("\U0001F50A"));
    // Muting leaves volume_ and the slider alone and applies the same volume again, so a second
    // click brings the old loudness back.
    connect(volumeBtn, &QPushButton::clicked, this, [this] {
        muted_ = !muted_;
        setVolume(volume_);
    });
    volumeSlider = new QSlider(Qt::Horizontal, centre);
    volumeSlider->setRange(0, 100);
    volumeSlider->setValue(100);
    volumeSlider->setFixedWidth(narrow_ ? 70 : 90);
    // Moving the slider ends a mute. Its 0 to 100 becomes 0 to 1, so 70 gives 0.7.
    connect(volumeSlider, &QSlider::valueChanged, this, [this](int v) {
        muted_ = false;
        setVolume(v / 100.0f);
    });
    zoomBtn = button(centre, "collageZoom");
    connect(zoomBtn, &QPushButton::clicked, this, [this] { toggleFullScreen(); });
    exportBtn = button(centre, "collageExport");
    exportBtn->setMinimumWidth(110);
    connect(exportBtn, &QPushButton::clicked, this, [this] { exportAction(); });
    for (QWidget* w : std::initializer_list<QWidget*>{previousCellBtn, playBtn, stopBtn, nextCellBtn})
        transport->addWidget(w);
    transport->addWidget(positionSlider, 1);
    transport->addWidget(timeLabel);
    transport->addWidget(volumeBtn);
    transport->addWidget(volumeSlider);
    transport->addWidget(zoomBtn);
    transport->addSpacing(12);
    transport->addWidget(exportBtn);
    v->addLayout(transport);
    return centre;
}

// Layouts come first, since the thumbnails and cells are made from them. One damaged layout
// empties the whole list; firstDamagedLayout gives 0 when there is none, and otherwise the number
// shown in the message. With an empty list no cells are made and the window still opens.
void CollageWindowController::windowDidLoad() {
    layouts_ = readLayouts(splitTypeFilePath());
    // A damaged layout file would give cells outside the frame or none: none are offered.
    if (const int damaged = firstDamagedLayout(layouts_)) {
        layouts_.clear();
        if (alert_)
            alert_(this, localized(QStringLiteral("Collage_LayoutsDamaged")).arg(QDir::toNativeSeparators(splitTypeFilePath())).arg(damaged));
    }
    fillLayoutList();
    makeCells();
    recreatePreview();
    fillFilterBox();
    fillMusicBox();
    // Called with the colour already held, to paint the button and draw the first border picture;
    // the preview takes it up through the scheduled rebuild.
    setBorderColor(borderColor_);
    updateEnabling();
}

// Runs once from the constructor, before there is a preview or a filled filter or music box, and
// again on each language notification. Each part must therefore cope with a window that is not
// loaded yet.
void CollageWindowController::changeLanguage() {
    setWindowTitle(localized(QStringLiteral("Collage_Title")));
    for (QLabel* label : captions_) {
        label->setText(localized(label->property("key").toString()));
        // A caption keeps its text on one line unless it is longer than the column allows (its
        // style's padding counted); a caption that wraps keeps the height of its lines, so a
        // window at its smallest size still shows them whole.
        label->ensurePolished();
        const QMargins padding = label->contentsMargins();
        // A text 90 pixels wide without padding or margin needs 92 and stays on one line. One of
        // 160 is held to the label's maximum of 130 and wraps.
        const int oneLine = label->fontMetrics().horizontalAdvance(label->text()) + padding.left() + padding.right() + 2 * label->margin() + 2;
        label->setMinimumWidth(std::min(label->maximumWidth(), oneLine));
        label->setMinimumHeight(0);
        // The height follows from the wrapped lines at the width just set, so the width has to be
        // set first.
        label->setMinimumHeight(label->heightForWidth(label->minimumWidth()));
    }
    const std::pair<QPushButton*, const char*> titles[] = {
        {rotateBtn, "Collage_Rotate"},       {mirrorHorizontalBtn, "Collage_MirrorH"},
        {mirrorVerticalBtn, "Collage_MirrorV"}, {trimBtn, "Collage_Trim"},
        {replaceBtn, "Collage_Replace"},     {deleteBtn, "Collage_Delete"},
        {resetBorderWidthBtn, "Collage_Reset"}, {resetBorderColorBtn, "Collage_Reset"},
        {cutMusicBtn, "Collage_TrimMusic"},  {exportBtn, "Export"}};
    for (const auto& [b, key] : titles) b->setText(localized(QString::fromLatin1(key)));
    previousCellBtn->setToolTip(localized(QStringLiteral("Collage_PreviousCell")));
    nextCellBtn->setToolTip(localized(QStringLiteral("Collage_NextCell")));
    stopBtn->setToolTip(localized(QStringLiteral("Stop")));
    volumeBtn->setToolTip(localized(QStringLiteral("Collage_Mute")));
    showZoomPicture();
    titleLabel->setText(QStringLiteral("%1 %2 %3 ").arg(localized(QStringLiteral("VelmoraLabelTitle")),
                                                        localized(QStringLiteral("Collage_Title")),
                                                        services::Language::getCurrentVersion()));
    simultaneousBtn->setText(localized(QStringLiteral("Collage_Simultaneous")));
    sequentialBtn->setText(localized(QStringLiteral("Collage_Sequential")));
    // Changing an entry's text leaves the current index alone, so chooseAspect is not called.
    for (int i = 0; i < kAspectCount; ++i) aspectBox->setItemText(i, localized(aspectText(i)));
    setPlaying(preview_ && preview_->playing());
    // Still empty during construction, when windowDidLoad has yet to fill them; after that they
    // are refilled to get translated entries.
    if (filterBox->count() > 0) fillFilterBox();
    if (musicBox->count() > 0) fillMusicBox();
    widgets::applyTextDirection(this);
}

// Only the geometry follows the new size. Clips are not reset, so the user's pans survive a
// resize.
void CollageWindowController::resizeEvent(QResizeEvent* event) {
    widgets::ToolWindow::resizeEvent(event);
    placeCells();
}

// Closing pauses playback and takes the open sub-window along. A running export is not stopped
// here but in the destructor.
void CollageWindowController::closeEvent(QCloseEvent* event) {
    if (preview_) preview_->pause();
    playTimer_->stop();
    if (subWindow_) subWindow_->close();
    widgets::ToolWindow::closeEvent(event);
}

bool CollageWindowController::exporting() const { return dialog_ && dialog_->exporting(); }

// Entering saves geometry and limits before lifting them, as the window could not grow past its
// maximum otherwise. Leaving just asks for the normal state; changeEvent does the restoring, so it
// also works when the window system ends full screen by itself.
void CollageWindowController::toggleFullScreen() {
    if (isFullScreen()) {
        showNormal();
        return;
    }
    normalGeometry_ = geometry();
    // The home screen shows the collage at a fixed size: full screen lifts the limits, and
    // leaving it puts them back (changeEvent).
    normalMinimum_ = minimumSize();
    normalMaximum_ = maximumSize();
    setMinimumSize(0, 0);
    setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    showFullScreen();
}

void CollageWindowController::changeEvent(QEvent* event) {
    widgets::ToolWindow::changeEvent(event);
    // Back from another program, where a cell's file may have been replaced: shown as it is now.
    if (event->type() == QEvent::ActivationChange && isActiveWindow() && !subWindow_ && !exporting() && refitChangedFiles())
        rebuildPreview();
    // From here on only state changes count, including ones made by the window system, so the zoom
    // button follows the real state.
    if (event->type() != QEvent::WindowStateChange) return;
    showZoomPicture();
    // normalMaximum_ is valid only between entering full screen and leaving it. Minimising or
    // maximising an ordinary window therefore stops here and keeps its limits.
    if (isFullScreen() || !normalMaximum_.isValid()) return;
    setMinimumSize(normalMinimum_);
    setMaximumSize(normalMaximum_);
    normalMinimum_ = normalMaximum_ = QSize();
    // Back where it was before full screen, once the window system has let go of it.
    const QRect before = normalGeometry_;
    // Cleared so the saved place is used once and a later state change does not move the window
    // back to it.
    normalGeometry_ = QRect();
    if (before.isValid()) {
        setGeometry(before);
        // Set a second time from the event loop, in case the first call was overridden while full
        // screen was ending. It is skipped if the window is in full screen again by then, and Qt
        // drops the call if the window is destroyed first.
        QTimer::singleShot(0, this, [this, before] {
            if (!isFullScreen()) setGeometry(before);
        });
    }
}

void CollageWindowController::showZoomPicture() {
    // Four corners pointing out to enter full screen, pointing in to leave it.
    const bool leave = isFullScreen();
    const int side = 16;
    // 32 x 32 pixels at a ratio of 2 are drawn in coordinates from 0 to 16, which keeps the lines
    // sharp on dense screens.
    QPixmap picture(side * 2, side * 2);
    picture.setDevicePixelRatio(2);
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(QColor(205, 214, 221), 1.6, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    // With a side of 16, e is 13.5 and f is 9.5. Each corner is a line through three points: the
    // top-left one bends at 2.5, 2.5 to point outwards and at 6.5, 6.5 to point inwards, with the
    // same end points.
    const double a = 2.5, b = 6.5, e = side - 2.5, f = side - 6.5;
    const QPointF out[4][3] = {
        {{a, b}, {a, a}, {b, a}}, {{f, a}, {e, a}, {e, b}}, {{e, f}, {e, e}, {f, e}}, {{b, e}, {a, e}, {a, f}}};
    const QPointF in[4][3] = {
        {{a, b}, {b, b}, {b, a}}, {{f, a}, {f, b}, {e, b}}, {{e, f}, {f, f}, {f, e}}, {{b, e}, {b, f}, {a, f}}};
    for (int i = 0; i < 4; ++i) painter.drawPolyline(leave ? in[i] : out[i], 3);
    painter.end();
    zoomBtn->setText(QString());
    zoomBtn->setIcon(QIcon(picture));
    zoomBtn->setIconSize(QSize(side, side));
    zoomBtn->setProperty("fullScreen", leave);
    zoomBtn->setToolTip(localized(QStringLiteral("Collage_FullScreen")));
}

}  // namespace kestrel::tools::collage
