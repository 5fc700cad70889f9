// Building the joiner window: title, clip list with its buttons and the empty-list view on the
// left, the preview with its cut range and volume on the right, the format bar and the bottom
// bar with the output folder, progress and the Start button.
#include "tools/joiner/joinner_window_controller.h"

#include <QComboBox>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QResizeEvent>
#include <QStyle>
#include <QTimer>
#include <algorithm>

#include "engine/player/DIVuverIzizud.h"
#include "export/ui/reveal_in_file_manager.h"
#include "services/language.h"
#include "services/support_address.h"
#include "tools/joiner/joiner_text_fit.h"
#include "tools/shared/clip_list_view.h"
#include "tools/shared/output_folder_popup.h"
#include "tools/shared/support_mail.h"
#include "widgets/dialogs/app_icon.h"
#include "widgets/ns_progress_view.h"
#include "widgets/screen_fit.h"
#include "widgets/screen_scroll.h"
#include "widgets/window_menu_bar.h"
#include "widgets/zor_button.h"

namespace kestrel::tools::joiner {
namespace {

const QColor kWindowBackground(23, 26, 32);
const QColor kPanelBackground(34, 39, 48);
// Alpha 153 of 255 draws these texts at 60 percent, so the panel behind them shows through.
const QColor kSecondaryText(204, 204, 204, 153);
const QColor kControlText(205, 214, 221);
const QColor kTitleText(170, 177, 185);
const QColor kOutline(49, 60, 72);

// Layout of the 1200 x 836 window, top-left origin.
constexpr int kWindowWidth = 1200, kWindowHeight = 836;
// The list ends at x 580 and the right column runs from 600 to 1180, which leaves 20 pixels
// between them and 20 at the window's edge. A change of width here has to be matched in kRightX
// and kRightWidth.
const QRect kListFrame(20, 84, 560, 462);
constexpr int kRightX = 600, kRightWidth = 580;
// What the list and the preview give up together at most on a screen narrower than the window:
// the window with its frame fits a screen 1024 wide. The list gives up the first part, as much
// as leaves a clip's row its texts clear of its transition pop-up; the preview the rest.
constexpr int kMostNarrowed = 200;
constexpr int kMostListGivesUp = 60;
// Tops in the unfolded window at full height. layOutForSize lifts both by the height given up, and
// the bottom bar also by kRowsHeight while the format bar is folded.
constexpr int kFormatBarY = 600;
constexpr int kBottomY = 792;
// The profile rows' height, which the window gives up when the format bar folds.
constexpr int kRowsHeight = 140;
// What the list and the preview give up at most on a screen lower than the window: the unfolded
// window fits a 720-pixel screen under a title bar.
constexpr int kMostGivenUp = 180;
// Repeats the top and height that buildPreview gives playerView_, so the two must change together.
// layOutForSize moves up the recorded views that start at 370 or lower; with too large a value
// here, the time labels at 374 would stay behind while the preview shrinks.
constexpr int kPreviewBottom = 44 + 326;

QPixmap picture(const QString& name) { return services::Language::pixmapWithfileName(name); }

QString localized(const char* key) { return services::Language::localizedStringForKey(QString::fromLatin1(key)); }

// The label belongs to its parent and starts without text. Labels with translated words get them
// in changeLanguage, which may shrink the font from the size set here.
QLabel* makeLabel(QWidget* parent, const QRect& frame, const QColor& colour, int pt = 13) {
    auto* label = new QLabel(parent);
    label->setGeometry(frame);
    QFont font = label->font();
    font.setPointSize(pt);
    label->setFont(font);
    QPalette p = label->palette();
    p.setColor(QPalette::WindowText, colour);
    label->setPalette(p);
    return label;
}

// Makes one part of a time box, disabled and showing 00. textEdited fires for typing and not for
// setText, so filling the field from code does not come back as an edit; editingFinished, on Enter
// or loss of focus, hands the field to commitTimeField.
kestrel::widgets::RDTextField* makeTimeField(QWidget* parent, const QRect& frame, JoinnerWindowController* owner) {
    auto* f = new kestrel::widgets::RDTextField(parent);
    f->setGeometry(frame);
    QFont font = f->font();
    font.setPointSize(11);
    f->setFont(font);
    f->setAlignment(Qt::AlignCenter);
    f->setFrame(false);
    // Three characters leave room for more than 99 hours; fieldText pads to two digits but does
    // not cut.
    f->setMaxLength(3);
    QPalette p = f->palette();
    p.setColor(QPalette::Text, QColor(204, 204, 204));
    p.setColor(QPalette::Base, kPanelBackground);
    f->setPalette(p);
    f->setPointColor(QColor(204, 204, 204));
    f->setStyleSheet(QStringLiteral("QLineEdit { background: rgb(34, 39, 48); color: rgb(204, 204, 204); border: none; }"
                                    "QLineEdit:disabled { color: rgb(120, 126, 133); }"));
    f->setMouseDelegate(owner);
    f->setText(QStringLiteral("00"));
    f->setEnabled(false);
    QObject::connect(f, &QLineEdit::textEdited, owner, [owner, f] { owner->controlTextDidChange(f); });
    QObject::connect(f, &QLineEdit::editingFinished, owner, [owner, f] { owner->commitTimeField(f); });
    return f;
}

}  // namespace

void JoinnerWindowController::setButtonPictures(kestrel::widgets::ZorButton* button, const QString& stem) {
    button->setNormalImage(picture(stem + QStringLiteral("_Normal@2x.png")));
    button->setOnImage(picture(stem + QStringLiteral("_On@2x.png")));
    button->setDownImage(picture(stem + QStringLiteral("_Down@2x.png")));
    button->setDisAbleImage(picture(stem + QStringLiteral("_Disable@2x.png")));
    button->update();
}

// The button needs its final width before changeLanguage runs, as fitButton measures the title
// against it. The colours are a common start: the Add and Start buttons replace their background
// and text colours after this call.
kestrel::widgets::ZorButton* JoinnerWindowController::makeTextButton(QWidget* parent, const QRect& frame) {
    auto* b = new kestrel::widgets::ZorButton(parent);
    b->setGeometry(frame);
    b->setBackGroundColor(kPanelBackground);
    b->setDisAblebackGroundColor(QColor(28, 32, 39));
    b->setBordColor(QColor(58, 65, 77));
    b->setBorderWidth(1);
    b->setCornerRadius(6);
    b->setContentColor(kControlText);
    b->setOnColor(QColor(96, 222, 208));
    b->setDisableColor(QColor(120, 126, 133));
    b->setBordered(false);
    return b;
}

// Such a button has no title, so changeLanguage gives it a tool tip instead of a fitted text. The
// frame may be empty when placeBottomBar sets it later.
kestrel::widgets::ZorButton* JoinnerWindowController::makeIconButton(QWidget* parent, const QRect& frame, const QString& stem) {
    auto* b = new kestrel::widgets::ZorButton(parent);
    b->setGeometry(frame);
    setButtonPictures(b, stem);
    b->setImagePosition(kestrel::widgets::ImagePosition::ImageOnly);
    b->setBordered(false);
    return b;
}

// Lies between 1000 and 1200. It depends on narrowedBy_, which buildWindow settles before it makes
// the first view.
int JoinnerWindowController::layoutWidth() const { return kWindowWidth - narrowedBy_; }

// The first 60 pixels of narrowing come off the list's right edge. Narrowed by 100, the list is
// 500 wide and the right column starts at 540 with a width of 540, so it still ends 20 pixels
// short of the 1100 pixel layout.
QRect JoinnerWindowController::listFrame() const { return kListFrame.adjusted(0, 0, -std::min(narrowedBy_, kMostListGivesUp), 0); }

// Moves left by exactly what the list gave up, which keeps the gap between the two at 20 pixels.
int JoinnerWindowController::rightX() const { return kRightX - std::min(narrowedBy_, kMostListGivesUp); }

// Loses what exceeds the list's share: at the limit of 200 that is 140, which leaves 440. Fixed
// offsets within the right column have to work at that width too.
int JoinnerWindowController::rightWidth() const { return kRightWidth - std::max(0, narrowedBy_ - kMostListGivesUp); }

// The order of the steps matters. narrowedBy_ comes first, since the frames of the list and the
// right column are computed from it. The full-height frames are recorded before the format bar and
// the bottom bar exist, as layOutForSize places those two separately. Folding comes last, when the
// widgets that a new layout moves are there.
void JoinnerWindowController::buildWindow() {
    // A screen narrower than the window gets it narrower, down to what a 1024-pixel screen holds;
    // on one too low for the unfolded window (a netbook's) it leaves room for the bar it scrolls by.
    const QSize room = kestrel::widgets::clientRoom(this);
    // The limit is the least height of 656 plus the menu bar and 30. With a 24 pixel menu bar, a
    // room lower than 710 has the scroll bar's thickness counted as lost width.
    const bool mayScroll = room.height() < kWindowHeight - kMostGivenUp + kestrel::widgets::menuBarHeight(this) + 30;
    const int bar = mayScroll ? style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, this) : 0;
    // In a room 1024 wide, no scroll bar gives 176 and a layout of 1024; a 16 pixel bar gives 192
    // and a layout of 1008, which fits beside the bar. A room of 800 stops at 200 and one of 1920
    // gives 0. An empty room says nothing about the screen, so nothing is narrowed.
    narrowedBy_ = room.isEmpty() ? 0 : std::clamp(kWindowWidth - room.width() + bar, 0, kMostNarrowed);
    resize(layoutWidth(), kWindowHeight);
    // The least height is 836 - 180 = 656, the unfolded window with the list and the preview at
    // their lowest. outputBarCollapseToggled sets the limit anew for the folded or unfolded state.
    setMinimumSize(layoutWidth(), kWindowHeight - kMostGivenUp);
    windowTitlelabel_ = makeLabel(this, QRect(0, 10, layoutWidth(), 20), kTitleText, 16);
    windowTitlelabel_->setAlignment(Qt::AlignCenter);

    addfileBtn_ = makeTextButton(this, QRect(kListFrame.x(), 44, 150, 30));
    addfileBtn_->setBackGroundColor(QColor(33, 176, 235));
    addfileBtn_->setContentColor(Qt::white);
    addfileBtn_->setOnColor(Qt::white);
    addfileBtn_->setMouseDownAction([this](kestrel::widgets::ZorButton*) { addFileAction(); });

    // The empty-list view and the list share the same frame; the list is created second and so
    // lies above wherever both are visible.
    buildEmptyListView();
    fileListTableView_ = new kestrel::tools::shared::ClipListView(this);
    fileListTableView_->setGeometry(listFrame());
    fileListTableView_->setRowHeight(100);
    // initPlayer runs from the event loop once the list has finished handling the selection, not
    // inside its callback. With the window as context, the call is dropped if the window goes
    // first.
    fileListTableView_->setSelectItemCallback([this](const kestrel::model::SimpleDataPtr&) {
        QTimer::singleShot(0, this, [this] { initPlayer(); });
    });
    // The record is captured by value because it is used after the callback has returned.
    // setdefaultFormat then switches the format bar's choices off while a clip is marked as the
    // reference.
    fileListTableView_->setReferenceChangedCallback([this](const kestrel::model::SimpleDataPtr& record) {
        QTimer::singleShot(0, this, [this, record] { setdefaultFormat(record); });
    });
    // The row writes the transition into its record (the same record the window holds).
    fileListTableView_->setTransitionChangedCallback([](int, int) {});
    buildListButtons();
    buildPreview();
    // Records where the views stand at full height, the fixed starting point for layOutForSize.
    // Children that are windows of their own are left out. A view added to the window after this
    // loop is not in the map and has to be placed by a line of its own.
    for (QObject* child : children())
        if (auto* view = qobject_cast<QWidget*>(child); view && !view->isWindow()) fullHeightFrames_.insert(view, view->geometry());
    // These sit one level down, where the loop above does not reach. Their frames count from the
    // corner of noFileView_, not of the window.
    for (QObject* child : noFileView_->children())
        if (auto* view = qobject_cast<QWidget*>(child)) fullHeightFrames_.insert(view, view->geometry());

    formatBar_ = new exportkit::OutputFormatBar(exportkit::FormatBarConfig::joiner(), this);
    formatBar_->setGeometry(0, kFormatBarY, layoutWidth(), exportkit::OutputFormatBar::kHeight);
    formatBar_->setDelegate(this);
    // Built before the window first shows, so every part of the bar shows with it.
    formatBar_->load();
    // Has to come before the fold below, because a new layout also moves the bottom bar's widgets.
    buildBottomBar();
    // A screen too low for the whole window gets it with the format bar folded.
    if (kestrel::widgets::clientRoom(this).height() < kWindowHeight) formatBar_->fold();
}

// The tops used here are for the full height of 462. compactTop in layOutForSize holds a second
// set for the lowest height, so a view added here needs an entry there or it keeps its top while
// the panel shrinks.
void JoinnerWindowController::buildEmptyListView() {
    noFileView_ = new QWidget(this);
    noFileView_->setGeometry(listFrame());
    // Leaves 30 pixels on either side: 500 for the full list, 440 once the list has given up its
    // 60.
    const int textWidth = listFrame().width() - 60;
    QPalette p = noFileView_->palette();
    p.setColor(QPalette::Window, kPanelBackground);
    noFileView_->setPalette(p);
    noFileView_->setAutoFillBackground(true);
    noFileIcon_ = new QLabel(noFileView_);
    noFileIcon_->setGeometry(30, 40, 72, 72);
    noFileIcon_->setPixmap(kestrel::widgets::applicationIcon().scaled(72, 72, Qt::KeepAspectRatio, Qt::SmoothTransformation));
    noFileTitle_ = makeLabel(noFileView_, QRect(118, 50, textWidth - 80, 50), Qt::white, 24);
    gettingstatedlabel_ = makeLabel(noFileView_, QRect(30, 150, textWidth, 28), kSecondaryText, 16);
    // The steps stand at 190, 226, 262 and 298. Their numbers are part of the texts that
    // changeLanguage sets.
    for (int i = 0; i < 4; ++i) {
        descLabels_[size_t(i)] = makeLabel(noFileView_, QRect(30, 190 + i * 36, textWidth, 28), kSecondaryText, 14);
    }
    emailLink_ = new kestrel::tools::shared::SupportMailLink(noFileView_);
    emailLink_->setGeometry(30, 380, textWidth, 24);
    emailLink_->placeParts();
    // The size of 13 is also where changeLanguage starts when it fits the address.
    QFont mailFont = emailLink_->addressLabel()->font();
    mailFont.setPointSize(13);
    emailLink_->addressLabel()->setFont(mailFont);
}

void JoinnerWindowController::buildListButtons() {
    // bottom() of a QRect is the last row inside it, 84 + 462 - 1 = 545, so the buttons run from
    // 555 to 583 and stay clear of the format bar at 600.
    const int y = kListFrame.bottom() + 10;
    // Three gaps leave (560 - 30) / 4 = 132 for a button; a list of 500 gives 117, which keeps the
    // row of four within the list's width.
    const int gap = 10, w = std::min(132, (listFrame().width() - 3 * gap) / 4);
    removeBtn_ = makeTextButton(this, QRect(kListFrame.x(), y, w, 28));
    clearBtn_ = makeTextButton(this, QRect(kListFrame.x() + (w + gap), y, w, 28));
    upBtn_ = makeTextButton(this, QRect(kListFrame.x() + 2 * (w + gap), y, w, 28));
    downBtn_ = makeTextButton(this, QRect(kListFrame.x() + 3 * (w + gap), y, w, 28));
    removeBtn_->setMouseDownAction([this](kestrel::widgets::ZorButton*) { removeAction(); });
    clearBtn_->setMouseDownAction([this](kestrel::widgets::ZorButton*) { clearAction(); });
    upBtn_->setMouseDownAction([this](kestrel::widgets::ZorButton*) { upAction(); });
    downBtn_->setMouseDownAction([this](kestrel::widgets::ZorButton*) { downAction(); });
}

// Stacks the right column in rows: the picture at 44, times at 374, the cut strip at 392, buttons
// at 436, time boxes at 478, mode buttons at 520 and the last pair at 556. Below the picture the
// tops lie past kPreviewBottom, which is what makes layOutForSize carry these rows up as the
// picture shrinks.
void JoinnerWindowController::buildPreview() {
    playerView_ = new QWidget(this);
    playerView_->setGeometry(rightX(), 44, rightWidth(), 326);
    QPalette p = playerView_->palette();
    p.setColor(QPalette::Window, QColor(23, 23, 23));
    playerView_->setPalette(p);
    playerView_->setAutoFillBackground(true);

    leftTimeLabel_ = makeLabel(this, QRect(rightX(), 374, 120, 18), kSecondaryText, 12);
    rightTimeLabel_ = makeLabel(this, QRect(rightX() + rightWidth() - 120, 374, 120, 18), kSecondaryText, 12);
    rightTimeLabel_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);

    // The kit's frames count from the bottom left; these are placed with Qt's geometry instead.
    cutProgressView_ = new kestrel::widgets::RDCutProgressView(QRectF(0, 0, rightWidth(), 44), this);
    cutProgressView_->setGeometry(rightX(), 392, rightWidth(), 44);
    cutProgressView_->setIsNew(true);
    cutProgressView_->setIsFanxuan(false);
    cutProgressView_->setDelegate(this);

    const int ty = 436;
    playBtn_ = makeIconButton(this, QRect(rightX(), ty, 32, 32), QStringLiteral("ZantImage/GifMaker/btnPlay"));
    playSelectBtn_ = makeIconButton(this, QRect(rightX() + 40, ty, 32, 32), QStringLiteral("ZantImage/Join/btnPlayRange"));
    stopBtn_ = makeIconButton(this, QRect(rightX() + 80, ty, 32, 32), QStringLiteral("ZantImage/GifMaker/btnStop"));
    startCutTimeBtn_ = makeIconButton(this, QRect(rightX() + 132, ty, 32, 32), QStringLiteral("ZantImage/Join/btnSetStart"));
    stopCutTimeBtn_ = makeIconButton(this, QRect(rightX() + 172, ty, 32, 32), QStringLiteral("ZantImage/Join/btnSetEnd"));
    playBtn_->setMouseDownAction([this](kestrel::widgets::ZorButton*) { playToggle(); });
    playSelectBtn_->setMouseDownAction([this](kestrel::widgets::ZorButton*) { rangePlayToggle(); });
    stopBtn_->setMouseDownAction([this](kestrel::widgets::ZorButton*) { stopAction(); });
    startCutTimeBtn_->setMouseDownAction([this](kestrel::widgets::ZorButton*) { setStartTrimBtnTouchUp(); });
    stopCutTimeBtn_->setMouseDownAction([this](kestrel::widgets::ZorButton*) { setStopTrimBtnTouchUp(); });

    // A narrower preview draws the snapshot buttons closer to the range buttons, leaving the
    // volume slider its length.
    const int captureX = rightX() + (rightWidth() < kRightWidth ? 208 : 224);
    cutCoverBtn_ = makeIconButton(this, QRect(captureX, ty, 32, 32), QStringLiteral("ZantImage/Join/btnCapture"));
    cutCoverBtn_->setMouseDownAction([this](kestrel::widgets::ZorButton*) { actionCarameraBtn(); });
    cutcoverStyleBtn_ = makeIconButton(this, QRect(captureX + 34, ty + 4, 24, 24), QStringLiteral("ZantImage/Join/btnCaptureSet"));
    // These pictures are named without @2x, so the four set here replace what makeIconButton
    // looked up under its own naming.
    cutcoverStyleBtn_->setNormalImage(picture(QStringLiteral("ZantImage/Join/btnCaptureSet_Normal.png")));
    cutcoverStyleBtn_->setOnImage(picture(QStringLiteral("ZantImage/Join/btnCaptureSet_On.png")));
    cutcoverStyleBtn_->setDownImage(picture(QStringLiteral("ZantImage/Join/btnCaptureSet_Down.png")));
    cutcoverStyleBtn_->setDisAbleImage(picture(QStringLiteral("ZantImage/Join/btnCaptureSet_Disable.png")));
    cutcoverStyleBtn_->setMouseDownAction([this](kestrel::widgets::ZorButton* button) {
        if (!rdPlayer_) return;
        // exec returns once the menu is closed, and the actions go with the menu. Each format name
        // serves three times: as localisation key, as the value compared with coverStyle_ and as
        // the argument of picstyleAction. The lambda can keep the bare pointer because it points
        // to a string literal.
        QMenu menu(this);
        menu.setStyleSheet(QStringLiteral("QMenu{background:rgb(34,39,48);color:rgb(205,214,221)}"
                                          "QMenu::item:selected{background:rgb(44,50,61)}"));
        for (const char* format : {"png", "jpg", "bmp"}) {
            QAction* action = menu.addAction(localized(format));
            action->setCheckable(true);
            action->setChecked(coverStyle_ == QLatin1String(format));
            connect(action, &QAction::triggered, this, [this, format] { picstyleAction(QString::fromLatin1(format)); });
        }
        menu.exec(button->mapToGlobal(QPoint(0, button->height())));
    });
    // The volume stands at the preview's right edge; a narrower preview has a shorter slider
    // and value, clear of the snapshot buttons.
    const int valueWidth = rightWidth() < kRightWidth ? 40 : 56;
    // At the full 580 the free length is 580 - 56 - 6 - 38 - 284 = 196, cut to 120. At 440 it is
    // 440 - 40 - 6 - 38 - 268 = 88, raised to 90; the volume button then starts at 266, just where
    // the snapshot buttons end.
    const int sliderWidth = std::clamp(rightWidth() - valueWidth - 6 - 38 - (captureX + 60 - rightX()), 90, 120);
    const int sliderX = rightX() + rightWidth() - valueWidth - 6 - sliderWidth;
    volumeBtn_ = makeIconButton(this, QRect(sliderX - 38, ty, 32, 32), QStringLiteral("ZantImage/Reverse/btnOpenVolume"));
    // The muted state borrows the Disable picture, though the button itself stays enabled and can
    // be pressed again.
    volumeBtn_->setSelectedImage(picture(QStringLiteral("ZantImage/Reverse/btnOpenVolume_Disable@2x.png")));
    volumeBtn_->setMouseDownAction([this](kestrel::widgets::ZorButton*) {
        // Mutes the preview only; the clips keep their volumes.
        muted_ = !muted_;
        volumeBtn_->setSelected(muted_);
        const kestrel::model::SimpleDataPtr clip = selectedClip();
        // Unmuting goes back to the selected clip's volume, or to 1.0 with none selected. Without
        // a player just the flag and the button's look change.
        if (rdPlayer_) rdPlayer_->SetVolume(muted_ ? 0.0 : (clip ? clip->volume : 1.0));
    });
    volumeSlider_ = new kestrel::widgets::VolumeProgressSlider(QRectF(0, 0, sliderWidth, 20), this);
    volumeSlider_->setGeometry(sliderX, ty + 6, sliderWidth, 20);
    volumeSlider_->setProgress(0.5f);
    volumeSlider_->setTickrefresh(true);
    volumeSlider_->setDelegate(this);
    volumeValueLabel_ = makeLabel(this, QRect(rightX() + rightWidth() - valueWidth, ty + 6, valueWidth, 20), kSecondaryText, 12);
    volumeValueLabel_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    buildTimeBoxes();

    const int ry = 520;
    // Two halves around a gap of 6: 287 each at the full 580, 217 each at the narrowest 440.
    const int half = (rightWidth() - 6) / 2;
    selectTimeBtn_ = makeTextButton(this, QRect(rightX(), ry, half, 28));
    unSelectTimeBtn_ = makeTextButton(this, QRect(rightX() + half + 6, ry, half, 28));
    for (kestrel::widgets::ZorButton* b : {selectTimeBtn_, unSelectTimeBtn_}) {
        b->setSelectColor(QColor(96, 222, 208));
        b->setSelectedBackgroundImage(QPixmap());
        b->setEnabled(false);
    }
    selectTimeBtn_->setMouseDownAction([this](kestrel::widgets::ZorButton*) { selectCurrentTimeRadioAction(); });
    unSelectTimeBtn_->setMouseDownAction([this](kestrel::widgets::ZorButton*) { unSelectCurrentTimeRadioAction(); });
    // The 250 is two buttons of 122 and a gap of 6, so the pair ends at the preview's right edge.
    resetCutterBtn_ = makeTextButton(this, QRect(rightX() + rightWidth() - 250, ry + 36, 122, 28));
    applytoallBtn_ = makeTextButton(this, QRect(rightX() + rightWidth() - 122, ry + 36, 122, 28));
    resetCutterBtn_->setMouseDownAction([this](kestrel::widgets::ZorButton*) { resetCutterAction(); });
    applytoallBtn_->setMouseDownAction([this](kestrel::widgets::ZorButton*) { applytoallAction(); });

    timer_ = new QTimer(this);
    // While the timer runs, changePlayerSlider is called about ten times a second. Building the
    // window does not start it.
    timer_->setInterval(100);
    connect(timer_, &QTimer::timeout, this, [this] { changePlayerSlider(); });
}

// Counted from rightX(), the start box takes 64 to 204 and its steppers 205 to 223; the end box
// takes 286 to 426 and its steppers 427 to 445. A preview narrower than 446 therefore pulls the
// end group left, by 6 at the least width of 440.
void JoinnerWindowController::buildTimeBoxes() {
    const int y = 478;
    // The end's box moves left as far as a narrower preview needs to hold its steppers.
    const int endShift = std::max(0, 446 - rightWidth());
    startFieldLabel_ = makeLabel(this, QRect(rightX(), y + 4, 62, 20), kSecondaryText, 12);
    stopFieldLabel_ = makeLabel(this, QRect(rightX() + 226 - endShift, y + 4, 58, 20), kSecondaryText, 12);
    // AlignAbsolute keeps the text at the right when changeLanguage gives the label a
    // right-to-left direction; a plain AlignRight would then turn into left.
    stopFieldLabel_->setAlignment(Qt::AlignRight | Qt::AlignAbsolute | Qt::AlignVCenter);
    // The range's length sits between the elapsed and total times under the preview.
    // Clear of the total time at the preview's right edge.
    const int durationRight = rightX() + std::min(386, rightWidth() - 124);
    // At the full width the caption spans 196 to 286 and the value 290 to 386. At 440
    // durationRight drops to 316, which ends the value 4 pixels before the total time's label at
    // 320.
    cutDurationLabel_ = makeLabel(this, QRect(durationRight - 190, 374, 90, 18), kSecondaryText, 12);
    cutDurationLabel_->setAlignment(Qt::AlignRight | Qt::AlignAbsolute | Qt::AlignVCenter);
    cutDurationValueLabel_ = makeLabel(this, QRect(durationRight - 96, 374, 96, 18), kControlText, 12);
    cutDurationValueLabel_->setAlignment(Qt::AlignRight | Qt::AlignAbsolute | Qt::AlignVCenter);
    // Fills the array in the order hours, minutes, seconds, hundredths. The fields and separators
    // are children of the box, so layOutForSize moves the box alone and they follow.
    const auto makeBox = [this](int x, std::array<kestrel::widgets::RDTextField*, 4>& fields) {
        auto* box = new QWidget(this);
        box->setGeometry(x, y, 140, 28);
        box->setObjectName(QStringLiteral("timeBox"));
        // The selector by object name keeps the border on the box; a bare QWidget rule would also
        // reach the labels inside it.
        box->setStyleSheet(QStringLiteral("#timeBox { border: 1px solid rgb(49, 60, 72); border-radius: 3px; background: rgb(34, 39, 48); }"));
        const int widths[] = {26, 26, 26, 30};
        const char* separators[] = {":", ":", ".", ""};
        // From 6, three fields of 26, one of 30 and three separators of 6 end at 132, inside the
        // box's 140.
        int fx = 6;
        for (int i = 0; i < 4; ++i) {
            fields[size_t(i)] = makeTimeField(box, QRect(fx, 5, widths[i], 18), this);
            fx += widths[i];
            // The last separator is empty, so no label follows the hundredths.
            if (*separators[i]) {
                QLabel* sep = makeLabel(box, QRect(fx, 5, 6, 18), QColor(204, 204, 204), 11);
                sep->setText(QString::fromLatin1(separators[i]));
                fx += 6;
            }
        }
    };
    makeBox(rightX() + 64, startFields_);
    makeBox(rightX() + 286 - endShift, stopFields_);
    // Up and down steppers beside each box step the field last clicked in it.
    const auto makeStepper = [this](int x, int dy, bool up, bool startBox) {
        auto* b = new kestrel::widgets::ZorButton(this);
        // Two steppers of 14, one at dy 0 and one at 14, stack to the box's height of 28.
        b->setGeometry(x, y + dy, 18, 14);
        const QString stem = up ? QStringLiteral("ZantImage/Reverse/btnSpinUp_") : QStringLiteral("ZantImage/Reverse/btnSpinDown_");
        b->setNormalBackgroundImage(picture(stem + QStringLiteral("Normal@2x.png")));
        b->setOnBackgroundImage(picture(stem + QStringLiteral("On@2x.png")));
        b->setDownBackgroundImage(picture(stem + QStringLiteral("Down@2x.png")));
        b->setDisAbleBackgroundImage(picture(stem + QStringLiteral("Disable@2x.png")));
        b->setBordered(false);
        b->setEnabled(false);
        // The flag picks the box and the sign the direction; which of its four fields moves is
        // left to stepTimeField.
        b->setMouseDownAction([this, up, startBox](kestrel::widgets::ZorButton*) { stepTimeField(startBox, up ? 1 : -1); });
        return b;
    };
    // The order is start up, start down, end up, end down. The end pair shifts with its box.
    steppers_ = {makeStepper(rightX() + 205, 0, true, true), makeStepper(rightX() + 205, 14, false, true),
                 makeStepper(rightX() + 427 - endShift, 0, true, false), makeStepper(rightX() + 427 - endShift, 14, false, false)};
}

// Several widgets are made with an empty frame, because placeBottomBar at the end sets the
// geometry and does so again whenever the window is laid out. A widget added to the bar needs a
// line there as well.
void JoinnerWindowController::buildBottomBar() {
    outputLabel_ = makeLabel(this, QRect(), kSecondaryText, 13);
    outputLabel_->setAlignment(Qt::AlignRight | Qt::AlignAbsolute | Qt::AlignVCenter);
    outputFolderBtn_ = new kestrel::tools::shared::OutputFolderPopup(this);
    // The size hint then follows a minimum content length and not the longest entry, so a long
    // folder path does not ask for a wider control.
    outputFolderBtn_->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    outputFolderBtn_->setStyleSheet(
        QStringLiteral("QComboBox{background:rgb(34,39,48);color:rgb(205,214,221);border:1px solid rgb(58,65,77);"
                       "border-radius:6px;padding:0 8px}"
                       "QComboBox QAbstractItemView{background:rgb(34,39,48);color:rgb(205,214,221);"
                       "selection-background-color:rgb(44,50,61)}"));
    outputFolderBtn_->setAsksForAFolderWhenUnwritable(true);
    // The signal tells of later changes alone, so the initial folder is read here.
    // startJoinnerAction goes by outputPath_ and refuses to run when it is empty or not writable.
    outputPath_ = outputFolderBtn_->outputPath();
    connect(outputFolderBtn_, &kestrel::tools::shared::OutputFolderPopup::outputPathChanged, this,
            [this](const QString& path) { outputPath_ = path; });
    openOutputFolderBtn_ = makeIconButton(this, QRect(), QStringLiteral("ZantImage/Reverse/btnBrowsePath"));
    openOutputFolderBtn_->setMouseDownAction([this](kestrel::widgets::ZorButton*) {
        if (!outputPath_.isEmpty()) exportkit::revealInFileManager(outputPath_);
    });
    joinnerLabel_ = makeLabel(this, QRect(), kSecondaryText, 13);
    joinnerLabel_->setAlignment(Qt::AlignRight | Qt::AlignAbsolute | Qt::AlignVCenter);
    joinnerProgressView_ = new kestrel::widgets::NSProgressView(QRectF(0, 0, 360, 10), this);

    joinnerProgressView_->setProgress(0);
    // Shows nothing until a run: setProgressShown gives it a percentage while a job exists or once
    // the fraction reaches 1.
    progressPercentLabel_ = makeLabel(this, QRect(), kControlText, 12);
    startJoinnerBtn_ = makeTextButton(this, QRect(0, 0, 190, 40));
    startJoinnerBtn_->setBackGroundColor(QColor(33, 176, 235));
    startJoinnerBtn_->setContentColor(Qt::white);
    startJoinnerBtn_->setOnColor(Qt::white);
    startJoinnerBtn_->setCornerRadius(20);
    // The action holds a guarded pointer, which turns null when the window is destroyed, so a
    // press handled after that does nothing.
    QPointer<JoinnerWindowController> self(this);
    startJoinnerBtn_->setMouseDownAction([self](kestrel::widgets::ZorButton*) {
        if (self) self->startJoinnerAction();
    });
    placeBottomBar(kBottomY);
}

// wider is the change against the 1200 pixel layout and may be negative. For a layout of 1024 it
// is -176: the progress bar shrinks to 184 and Start ends at 1004. A full layout maximised to 1920
// gives 720, a bar of 1080 and Start ending at 1900. Either way 20 pixels stay free at the right.
void JoinnerWindowController::placeBottomBar(int y) {
    // A window wider than its layout (maximised) widens the progress bar and keeps Start at its
    // right edge; one laid out narrower has a shorter bar.
    const int wider = std::max(0, kestrel::widgets::screenContentSize(this).width() - layoutWidth()) - narrowedBy_;
    // The offsets centre the row on y + 16: texts of 20 start at y + 6, the progress bar of 10 at
    // y + 11, the folder button of 32 at y and Start, 40 high, at y - 4.
    outputLabel_->setGeometry(20, y + 6, 120, 20);
    outputFolderBtn_->setGeometry(146, y, 223, 32);
    openOutputFolderBtn_->setGeometry(376, y, 32, 32);
    joinnerLabel_->setGeometry(420, y + 6, 110, 20);
    joinnerProgressView_->setGeometry(538, y + 11, 360 + wider, 10);
    progressPercentLabel_->setGeometry(904 + wider, y + 6, 56, 20);
    startJoinnerBtn_->setGeometry(kWindowWidth + wider - 20 - 190, y - 4, 190, 40);
}

// Sets the window's height limits for the new state, resizes it to what the screen can show and
// lays it out again. Without a menu bar the whole height is 836 unfolded and 696 folded.
void JoinnerWindowController::outputBarCollapseToggled(exportkit::OutputFormatBar*, bool collapsed) {
    // Stored first, because layOutForSize reads it, also when the resize below triggers it.
    folded_ = collapsed;
    // The window's whole height in this state; where the screen's free area (the window
    // manager's frame counted) holds less, the list and the preview give up the rest.
    const int whole = kestrel::widgets::menuBarHeight(this) + kWindowHeight + (collapsed ? -kRowsHeight : 0);
    // Once the window scrolls, its content's least size leaves the bar out.
    const int belowContent = kestrel::widgets::menuBarHeight(this) - kestrel::widgets::contentTop(this);
    // Set before the resize, which would otherwise still be held to the other state's least height
    // when folding.
    kestrel::widgets::setLeastContentSize(this, QSize(layoutWidth(), whole - kMostGivenUp - belowContent));
    // Unfolded on a screen too low for it, a shown window starts scrolling.
    if (isVisible() && !kestrel::widgets::screenScroller(this)) kestrel::widgets::scrollWhenLargerThanScreen(this);
    // Read after the scroller may have been installed, so the room and the scroller test below
    // describe the window as it now is.
    const int room = kestrel::widgets::clientRoom(this).height();
    // Unfolded without a menu bar, a room of 1000 gives 836, one of 700 gives 700 and one of 600
    // gives 656; a scrolling window then goes down to 600 after all.
    const int wanted = std::clamp(room, whole - kMostGivenUp, whole);
    // A scrolling window is no taller than the screen holds.
    resize(width(), kestrel::widgets::screenScroller(this) ? std::min(room, wanted) : wanted);
    // Called directly because a resize to the present size sends no event, while the fold alone
    // already changes where the bars belong.
    layOutForSize();
    // Kept on the screen: the whole frame where it fits, else its title bar.
    if (isVisible()) kestrel::widgets::placeFrameOnScreen(this, kestrel::widgets::FramePlacement::Nearest);
}

// A resize may arrive while buildWindow is still adding views, so the layout waits until the
// format bar and the Start button exist.
void JoinnerWindowController::resizeEvent(QResizeEvent* event) {
    kestrel::widgets::ToolWindow::resizeEvent(event);
    // Fitted to a low screen, maximised or resized by hand: the layout follows the size.
    if (formatBar_ && startJoinnerBtn_) layOutForSize();
}

// Works out how much height is missing, takes it from the list and the preview, and moves what
// lies below them up by the same amount. Heights and tops come from the recorded full-height
// frames, not from where the views stand now, so repeated calls do not add up.
void JoinnerWindowController::layOutForSize() {
    const int d = folded_ ? -kRowsHeight : 0;
    // Everything lies below the application's menu bar, when the window has one; the frames kept
    // were taken before the bar came.
    const int top = kestrel::widgets::contentTop(this);
    const QSize laidOut = kestrel::widgets::screenContentSize(this);
    // Without a menu bar, an unfolded window 720 high is 836 - 720 = 116 short. Folded it needs
    // 696, so the result is negative and becomes 0. Past 180 nothing more is given up, and the
    // rest of the layout runs beyond the height.
    const int givenUp = std::clamp(top + kWindowHeight + d - laidOut.height(), 0, kMostGivenUp);
    // The empty list's texts close up towards these tops when the list gives up the most it
    // does, and stand between the two in between.
    const auto compactTop = [this](const QWidget* view, int fullTop) {
        // These tops suit the panel's least height of 462 - 180 = 282: the mail link, at 252 and
        // 24 high, still ends inside it.
        if (view == noFileIcon_) return 16;
        if (view == noFileTitle_) return 26;
        if (view == gettingstatedlabel_) return 92;
        if (view == emailLink_) return 252;
        for (int i = 0; i < 4; ++i)
            if (view == descLabels_[size_t(i)]) return 124 + 32 * i;
        return fullTop;
    };
    for (auto it = fullHeightFrames_.cbegin(); it != fullHeightFrames_.cend(); ++it) {
        QWidget* view = it.key();
        const QRect full = it.value();
        if (view == fileListTableView_ || view == noFileView_ || view == playerView_) {
            // These three keep their place and lose height at the bottom. Shrinking the preview by
            // the same amount as the list keeps the rows beneath both in line.
            view->resize(view->width(), full.height() - givenUp);
        } else if (view->parentWidget() == noFileView_) {
            // Moves in proportion to the height given up. With 90 of 180 the mail link goes from
            // 380 to 380 - 128 * 90 / 180 = 316. No menu bar height is added, as the position
            // counts from noFileView_.
            view->move(view->x(), full.top() + (compactTop(view, full.top()) - full.top()) * givenUp / kMostGivenUp);
        } else if (full.top() >= kPreviewBottom) {
            // The window title and the Add button start above kPreviewBottom, match none of the
            // branches and stay where they are.
            view->move(view->x(), top + full.top() - givenUp);
        }
    }
    // In a maximised window the bar spans the full width, though never less than the layout's. Its
    // height drops by kRowsHeight when folded, and the bottom bar below closes up by the same
    // amount.
    formatBar_->setGeometry(0, top + kFormatBarY - givenUp, std::max(laidOut.width(), layoutWidth()), exportkit::OutputFormatBar::kHeight + d);
    // The title is centred in its label, so the label has to be as wide as the window for the text
    // to stand in the middle.
    windowTitlelabel_->resize(std::max(laidOut.width(), layoutWidth()), windowTitlelabel_->height());
    placeBottomBar(top + kBottomY + d - givenUp);
    // Comes after the loop, which has just changed the size of the view that the preview has to
    // fit.
    fitPreviewToView();
}

// Sets the window's texts in the current language and fits them to their controls. It needs the
// widgets built and at their final width, since the fitting measures against that width.
void JoinnerWindowController::changeLanguage() {
    windowTitlelabel_->setText(QStringLiteral("%1 %2").arg(localized("Joiner_Title"), services::Language::getCurrentVersion()));
    fitButton(addfileBtn_, localized("AddFileBtnTitle"), 13, 16);
    fitLabel(noFileTitle_, localized("Joiner_Title"), 24, 14);
    fitLabel(gettingstatedlabel_, localized("joinner_desc"), 16, 10);
    // The four steps in one size: the size the longest of them fits in.
    const char* steps[] = {"joinner_desc1", "joinner_desc2", "joinner_desc3", "joinner_desc4"};
    QStringList stepTexts;
    // Takes the smallest size that any of the four asks for: if three fit at 14 and one needs 11,
    // the four are drawn at 11. Two passes are needed, as the size is not known until the last
    // text has been measured.
    int stepPt = 14;
    for (int i = 0; i < 4; ++i) {
        stepTexts << QStringLiteral("%1. %2").arg(i + 1).arg(localized(steps[i]));
        QLabel* label = descLabels_[size_t(i)];
        stepPt = std::min(stepPt, fittingPointSize(label, stepTexts.last(), label->width() - 2, 14, 9));
    }
    // stepPt is now the base, so a text is cut here only if it is too wide even at the floor of 9.
    for (int i = 0; i < 4; ++i) fitLabel(descLabels_[size_t(i)], stepTexts.at(i), stepPt, 9);
    emailLink_->retranslate();
    // isHidden tells whether the link itself was hidden; isVisible would also be false while the
    // window has not been shown yet. The fit follows retranslate because it works on the text the
    // label then holds.
    if (!emailLink_->isHidden()) fitLabel(emailLink_->addressLabel(), emailLink_->addressLabel()->text(), 13, 9);
    fitButton(removeBtn_, localized("RemoveBtnTitle"), 13, 12);
    fitButton(clearBtn_, localized("ClearBtnTitle"), 13, 12);
    fitButton(upBtn_, localized("UpBtnTitle"), 13, 12);
    fitButton(downBtn_, localized("DownBtnTitle"), 13, 12);
    fitLabel(startFieldLabel_, localized("StartFieldLabelstringValue"), 12, 8);
    fitLabel(stopFieldLabel_, localized("StopFieldLabelstringValue"), 12, 8);
    fitLabel(cutDurationLabel_, localized("cutDurationLabelstringValue"), 12, 8);
    fitButton(selectTimeBtn_, localized("SelectTimeBtnTitle"), 12, 10, 8);
    fitButton(unSelectTimeBtn_, localized("UnSelectTimeBtnTitle"), 12, 10, 8);
    fitButton(resetCutterBtn_, localized("ResetBtnTitle"), 12, 10, 8);
    fitButton(applytoallBtn_, localized("ApplytoallBtnTitle"), 12, 10, 8);
    fitLabel(outputLabel_, localized("outputFolderLabelstringValue"), 13, 9);
    fitLabel(joinnerLabel_, localized("progressLabelStringValue"), 13, 9);
    // With a job running the button stops it, so a change of language in the middle of a run must
    // keep the cancel title. The size, padding and floor match those startJoinnerAction and
    // joinFinished use.
    fitButton(startJoinnerBtn_, localized(job_ ? "CancelexportTitle" : "StartExportTitle"), 18, 24, 11);
    // Icon buttons carry no fitted text, so their tool tips can be set directly. On a fitted
    // button this would be lost, as fitButton writes the tool tip itself.
    playBtn_->setToolTip(localized("PlayToolTip"));
    playSelectBtn_->setToolTip(localized("PlayRangeToolTip"));
    stopBtn_->setToolTip(localized("StopToolTip"));
    startCutTimeBtn_->setToolTip(localized("SetStartToolTip"));
    stopCutTimeBtn_->setToolTip(localized("SetEndToolTip"));
    volumeBtn_->setToolTip(localized("MuteToolTip"));
    cutCoverBtn_->setToolTip(localized("SnapshotTip"));
    cutcoverStyleBtn_->setToolTip(localized("SnapshotFormatToolTip"));
    openOutputFolderBtn_->setToolTip(localized("OpenOutputFolderToolTip"));
    fileListTableView_->retranslate();
    // Arabic reads right to left inside each control; the window's layout is not mirrored.
    const Qt::LayoutDirection direction = services::Language::isalaboLanguage() ? Qt::RightToLeft : Qt::LeftToRight;
    // The window title and the folder popup are not in textControls(), so they get their direction
    // separately below.
    for (QWidget* control : textControls()) control->setLayoutDirection(direction);
    windowTitlelabel_->setLayoutDirection(direction);
    outputFolderBtn_->setLayoutDirection(direction);
    outputFolderBtn_->retranslate();
}

// Lists the controls whose texts changeLanguage sets through fitLabel or fitButton, so textFits
// can be asked about them. The time fields and the value labels are not included and keep their
// direction in Arabic.
QList<QWidget*> JoinnerWindowController::textControls() const {
    QList<QWidget*> list{addfileBtn_, noFileTitle_, gettingstatedlabel_, removeBtn_, clearBtn_, upBtn_,
                         downBtn_, startFieldLabel_, stopFieldLabel_, cutDurationLabel_, selectTimeBtn_, unSelectTimeBtn_,
                         resetCutterBtn_, applytoallBtn_, outputLabel_, joinnerLabel_, startJoinnerBtn_};
    // A hidden mail link is skipped here as in changeLanguage, which does not fit its address in
    // that case.
    if (!emailLink_->isHidden()) list.append(emailLink_->addressLabel());
    for (QLabel* label : descLabels_) list.append(label);
    return list;
}

}  // namespace kestrel::tools::joiner
