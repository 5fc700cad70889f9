/*
 * Runs a home screen whose buttons launch the tools. One static table pairs each tool button's
 * pictures and text keys with the member function it runs; the constructor turns the table into
 * widgets, adds their labels and then fills in the translated texts. A click on a tool button is
 * queued and ends in openEditor or showTool, both of which disable the controls before the tool
 * appears. The window-closing notification enables them again, and the language notification
 * repeats the layout.
 */
#include "app/view_controller.h"

#include "app/about_us_window_controller.h"
#include "app/app_delegate.h"
#include "widgets/dialogs/dark_look.h"
#include "widgets/dialogs/file_kinds.h"
#include "app/links.h"
#include "app/main_menu.h"
#include "widgets/dialogs/open_panel.h"
#include "app/tool_window_menu.h"
#include "app/window_placement.h"
#include "editor/window/edit_video_window_controller.h"
#include "platform/dispatch.h"
#include "widgets/widget_frame.h"
#include "platform/notification_center.h"
#include "services/help_class.h"
#include "services/language.h"
#include "tools/cutter/batch_cutter_window_controller.h"
#include "tools/cutter/easy_cutter_windowcontroller.h"
#include "tools/joiner/joinner_window_controller.h"
#include "tools/splitter/split_window_controller.h"
#include "widgets/zor_button.h"
#include "widgets/zor_image_view.h"

#include <QComboBox>
#include <QLabel>
#include <QPointer>
#include <array>
#include <memory>

namespace app {

using services::Language;
using services::localized;

namespace {
const QColor kBrandBlue(33, 176, 235);
const QColor kPanelGrey(245, 245, 245);
// The panel, the bottom row and the tool grid are all placed relative to this size, so a change
// here moves them together.
constexpr int kViewWidth = 760;
constexpr int kViewHeight = 460;
constexpr int kButtonWidth = 160;
constexpr int kButtonHeight = 90;

// Holds keys and file stems rather than translated texts, so a row stays valid across a language
// switch.
struct ToolButtonSpec {
    const char* picture;   // stem under "Main/"
    const char* hoverKey;
    const char* labelKey;
    void (ViewController::*action)();
};

// In the order of enable: crop first.
const std::array<ToolButtonSpec, 11> kToolButtons = {{
    {"btnCrop", "Crop_PlaceholderString", "tool_cropItemTitle", &ViewController::cropAction},
    {"btnEasyCut", "EasyCut_PlaceholderString", "EasycutterstringValue", &ViewController::easy_cutterAction},
    {"btnBatchCut", "BatchCut_PlaceholderString", "BatchcutterstringValue", &ViewController::batch_cutterAction},
    {"btnAdvancedCut", "AdvancedCut_PlaceholderString", "AdvancedCutterstringValue", &ViewController::advanced_cutterAction},
    {"btnJoin", "Joinner_PlaceholderString", "JoinnervideoWinTitle", &ViewController::joinnerAction},
    {"btnRotation", "Rotate_PlaceholderString", "tool_rotateItemTitle", &ViewController::rotateAction},
    {"btnSplit", "Split_PlaceholderString", "SplitBtnstringValue", &ViewController::splitAction},
    {"btnWatermark", "Watermark_PlaceholderString", "tool_watermarkItemTitle", &ViewController::watermarkAction},
    {"btnSubtitle", "Subtitle_PlaceholderString", "tool_subtitleItemTitle", &ViewController::subtitleAction},
    {"btnEffect", "Effect_PlaceholderString", "tool_effectItemTitle", &ViewController::effectAction},
    {"btnMusic", "AddMusic_PlaceholderString", "tool_musicBtnTitle", &ViewController::addOrremovemusicAction},
}};

// Looked up afresh on each call, so the hint follows the language in use at that moment.
QString normalDescription() {
    // The application's name, then the hint (a space between them so the two read apart).
    return localized(QStringLiteral("Title")) + " " + localized(QStringLiteral("viewController_normalDescLabelString"));
}

// Changes the width only and keeps the left edge, so a button aligned to the right has to be moved
// afterwards. A title measured at 70 gives a button 95 wide.
void sizeToTitle(kestrel::widgets::ZorButton* button, const QString& title) {
    button->setContentTitle(title);
    const double width = services::HelpClass::getWidthOfText(title, 150, 20, button->font()).width() + 25;
    QRectF frame = kestrel::widgets::frameOf(button);
    frame.setWidth(width);
    kestrel::widgets::setFrame(button, frame);
}
}  // namespace

ViewController::ViewController(QWidget* parent) : QWidget(parent) {
    setFixedSize(kViewWidth, kViewHeight);
    kestrel::widgets::setBackgroundColor(this, kBrandBlue);
    // The handler ignores what the notification carries: each closing notice enables the controls,
    // whichever window it came from.
    platform::NotificationCenter::defaultCenter().addObserver(
        platform::kWillCloseNotification, [this](const platform::Notification&) { childEnable(); }, this);
    platform::NotificationCenter::defaultCenter().addObserver(
        platform::kChangeLanguageNotification, [this](const platform::Notification&) { viewDidLayout(); }, this);

    // Created before its siblings, so the labels and buttons made later are stacked above it. The
    // panel is 740 by 380 and ends at y 390, clear of the bottom row at y 412.
    backImageView_ = new kestrel::widgets::ZorImageView(this);
    backImageView_->setBackGroundColor(kPanelGrey);
    backImageView_->setBordColor(kPanelGrey);
    backImageView_->setCornerRadius(1.0f);
    backImageView_->setBorderWidth(0);
    kestrel::widgets::setFrame(backImageView_, QRectF(10, 10, kViewWidth - 20, kViewHeight - 80));

    descLabel1_ = new QLabel(normalDescription(), this);
    kestrel::widgets::setTextColor(descLabel1_, kBrandBlue);
    kestrel::widgets::setFrame(descLabel1_, QRectF(20, 20, kViewWidth - 40, 22));

    homepageButton_ = new kestrel::widgets::ZorButton(this);
    // The pictures are whole faces with a glyph at the left; the title goes beside the glyph.
    homepageButton_->setNormalBackgroundImage(Language::pixmapWithfileName(QStringLiteral("Main/btnHomepage_Normal.png")));
    homepageButton_->setContentColor(Qt::white);
    homepageButton_->setLeftIconWidth(20);
    // Only the top and height of this frame last; viewDidLayout derives the width from the title
    // and then sets the left edge. The same goes for the about button.
    kestrel::widgets::setFrame(homepageButton_, QRectF(kViewWidth - 130, kViewHeight - 48, 120, 26));
    homepageButton_->setMouseDownAction([](kestrel::widgets::ZorButton*) {
        // Captures nothing from the view, so unlike the other buttons it needs no guard against
        // the view being gone when the queued call runs.
        platform::dispatchMainAsync([] { openUserGuide(); });
    });
    aboutButton_ = new kestrel::widgets::ZorButton(this);
    aboutButton_->setNormalBackgroundImage(Language::pixmapWithfileName(QStringLiteral("Main/btnAbout_Normal.png")));
    aboutButton_->setContentColor(Qt::white);
    aboutButton_->setLeftIconWidth(20);
    kestrel::widgets::setFrame(aboutButton_, QRectF(kViewWidth - 260, kViewHeight - 48, 120, 26));
    aboutButton_->setMouseDownAction([this](kestrel::widgets::ZorButton* button) {
        // Both pointers turn null when their objects are destroyed. A queued call that outlives
        // the view does nothing, and a button that has gone reaches aboutAction as null, which
        // returns at once.
        QPointer<ViewController> self(this);
        QPointer<kestrel::widgets::ZorButton> sender(button);
        platform::dispatchMainAsync([self, sender] {
            if (self) self->aboutAction(sender);
        });
    });

    langeuagePopBtn_ = new QComboBox(this);
    kestrel::widgets::setFrame(langeuagePopBtn_, QRectF(20, kViewHeight - 48, 160, 26));
    // Item 0 is the pop-up's own title, so the language with index n sits at item n + 1.
    langeuagePopBtn_->addItem(localized(QStringLiteral("LanguageBtnTitle")));
    for (int index = 0; index < Language::kLanguageCount; ++index)
        langeuagePopBtn_->addItem(languageItemTitle(index));
    // The activated signal comes from a user's choice, not from code that changes the current
    // item. The delegate handles the choice first, so the refresh after it reads the texts in
    // whatever language is then current.
    connect(langeuagePopBtn_, &QComboBox::activated, this, [this] {
        if (AppDelegate* delegate = AppDelegate::sharedAppDelegate()) delegate->langeuageAction(langeuagePopBtn_);
        langeuageAction();
    });

    // Keep these calls last and in this order: the labels are added to the buttons just built, and
    // the layout fills those labels and resizes the header buttons made above.
    buildToolButtons();
    initButtonTitle();
    viewDidLayout();
}

// Buttons are appended in table order, so index i means the same tool in toolButtons_ and
// kToolButtons. viewDidLayout picks label texts by that index and splitButton expects the splitter
// at 6, so reordering the table affects both.
void ViewController::buildToolButtons() {
    for (std::size_t i = 0; i < kToolButtons.size(); ++i) {
        const ToolButtonSpec& spec = kToolButtons[i];
        auto* button = new kestrel::widgets::ZorButton(this);
        const QString stem = QStringLiteral("Main/") + QString::fromLatin1(spec.picture);
        button->setNormalBackgroundImage(Language::pixmapWithfileName(stem + "_Normal.bmp"));
        button->setOnBackgroundImage(Language::pixmapWithfileName(stem + "_On.bmp"));
        button->setDownBackgroundImage(Language::pixmapWithfileName(stem + "_Down.bmp"));
        button->setDisAbleBackgroundImage(Language::pixmapWithfileName(stem + "_Disable.bmp"));
        const int column = int(i % 4), row = int(i / 4);
        // Four buttons to a row, filled from the bottom row upwards. Button 6 has column 2 and row
        // 1, so x = 30 + 2 * 180 = 390 and y = 460 - 90 - 2 * 100 = 170. Eleven buttons need three
        // rows, the highest at y 70, below the description line.
        kestrel::widgets::setFrame(button, QRectF(30 + column * (kButtonWidth + 20), kViewHeight - 90 - (row + 1) * (kButtonHeight + 10),
                                          kButtonWidth, kButtonHeight));
        const QString hoverKey = QString::fromLatin1(spec.hoverKey);
        // The key is captured, not the text, so hovering after a language switch shows the new
        // language.
        button->setMouseEntered([this, hoverKey](kestrel::widgets::ZorButton*) { descLabel1_->setText(localized(hoverKey)); });
        button->setMouseExited([this](kestrel::widgets::ZorButton*) { descLabel1_->setText(normalDescription()); });
        const auto action = spec.action;
        button->setMouseDownAction([this, action](kestrel::widgets::ZorButton*) {
            QPointer<ViewController> self(this);
            platform::dispatchMainAsync([self, action] {
                // QPointer has no ->* operator, hence the plain pointer from data().
                if (self) (self.data()->*action)();
            });
        });
        toolButtons_.push_back(button);
    }
}

// Adds empty labels whose text viewDidLayout supplies. The buttons must have their frames already:
// at 160 by 90 the label lands at (10, 65), 140 wide and 20 high.
void ViewController::initButtonTitle() {
    for (kestrel::widgets::ZorButton* button : toolButtons_) {
        auto* label = new QLabel(button);
        label->setGeometry(10, button->height() - 25, button->width() - 20, 20);
        kestrel::widgets::setPointSize(label, 13);
        kestrel::widgets::setTextColor(label, Qt::white);
        // Lets mouse events pass to the button beneath, so the strip under the label still acts as
        // part of the button.
        label->setAttribute(Qt::WA_TransparentForMouseEvents, true);
    }
}

// Matches the first direct QLabel child whatever its name, so giving a button a second label could
// change the one returned. Null comes back for a null button or one without a label.
QLabel* ViewController::buttonLabel(const kestrel::widgets::ZorButton* button) {
    return button ? button->findChild<QLabel*>(QString(), Qt::FindDirectChildrenOnly) : nullptr;
}

// Places the header buttons from right to left, so the home-page button must be settled before the
// about button. With widths of 100 and 80 they start at 760 - 5 - 100 = 655 and 655 - 5 - 80 =
// 570. Positions are computed anew each time, so repeated calls do not drift.
void ViewController::viewDidLayout() {
    window()->setWindowTitle(localized(QStringLiteral("Ixy-de-Rz5.title")));
    sizeToTitle(homepageButton_, localized(QStringLiteral("HomepageBtnTitle")));
    QRectF home = kestrel::widgets::frameOf(homepageButton_);
    home.moveLeft(kViewWidth - 5 - home.width());
    kestrel::widgets::setFrame(homepageButton_, home);
    sizeToTitle(aboutButton_, localized(QStringLiteral("aboutBtnTitle")));
    QRectF about = kestrel::widgets::frameOf(aboutButton_);
    about.moveLeft(home.x() - 5 - about.width());
    kestrel::widgets::setFrame(aboutButton_, about);
    for (std::size_t i = 0; i < toolButtons_.size(); ++i)
        if (QLabel* label = buttonLabel(toolButtons_[i])) label->setText(localized(QString::fromLatin1(kToolButtons[i].labelKey)));
    langeuagePopBtn_->setItemText(0, localized(QStringLiteral("LanguageBtnTitle")));
    kestrel::widgets::applyTextDirection(this);
}

// Also puts the description line back to the default hint, which viewDidLayout leaves alone.
void ViewController::langeuageAction() {
    descLabel1_->setText(normalDescription());
    viewDidLayout();
}

// Keeps no count of open tools: one enable(true) undoes any number of enable(false) calls.
void ViewController::enable(bool enabled) {
    for (kestrel::widgets::ZorButton* button : toolButtons_) button->setEnabled(enabled);
    langeuagePopBtn_->setEnabled(enabled);
    aboutButton_->setEnabled(enabled);
    homepageButton_->setEnabled(enabled);
}

void ViewController::childEnable() { enable(true); }

// The sender is only tested for presence. The dialog lives on the stack, so it is destroyed once
// runModal returns.
void ViewController::aboutAction(const QObject* sender) {
    if (!sender) return;
    AboutUsWindowController about(window());
    about.setGeometry(frameCentredOver(window(), QSizeF(480, 270)));
    about.runModal();
}

// Takes over a window made with new: presentToolWindow makes it delete itself on closing, so the
// caller must not. The menu is added before centring because it can make the window taller.
void ViewController::showTool(QWidget* toolWindow, const QString& titleKey) {
    giveApplicationMenu(toolWindow);
    centreOnScreen(toolWindow);
    enable(false);
    presentToolWindow(toolWindow, titleKey);
}

void ViewController::openEditor(qint64 toolItemType, const QString& titleKey) {
    // The editor asks for its own file and frees itself once its window has closed.
    auto* editor = new EditVideoWindowController();
    editor->setToolItemType(toolItemType);
    // Disabled before showWindow, so a closing notification posted while that call runs still
    // leaves the controls enabled.
    enable(false);
    giveApplicationMenu(editor->window());
    editor->showWindow(localized(titleKey));
}

// Each editor tool passes a different single bit, from 1 to 64, so a new one needs an unused
// value. The other four tools go through showTool.
void ViewController::cropAction() { openEditor(4, QStringLiteral("Crop_Title")); }
void ViewController::effectAction() { openEditor(8, QStringLiteral("Effect_Title")); }
void ViewController::subtitleAction() { openEditor(32, QStringLiteral("Subtitle_Title")); }
void ViewController::watermarkAction() { openEditor(16, QStringLiteral("Watermark_Title")); }
void ViewController::advanced_cutterAction() { openEditor(1, QStringLiteral("AdvancedCut_Title")); }
void ViewController::rotateAction() { openEditor(2, QStringLiteral("Rotate_Title")); }
void ViewController::addOrremovemusicAction() { openEditor(64, QStringLiteral("AddMusic_Title")); }
void ViewController::joinnerAction() { showTool(new joiner::JoinnerWindowController(), QStringLiteral("Joiner_Title")); }
void ViewController::easy_cutterAction() {
    showTool(new kestrel::tools::cutter::EasyCutterWindowcontroller(), QStringLiteral("EasyCut_Title"));
}
void ViewController::batch_cutterAction() {
    showTool(new kestrel::tools::cutter::BatchCutterWindowController(), QStringLiteral("BatchCut_Title"));
}

// Asks for the file before anything is shown or disabled. With no path the unique_ptr deletes the
// splitter and the home screen stays as it was; otherwise release() hands ownership to showTool.
void ViewController::splitAction() {
    auto splitter = std::make_unique<splitter::SplitWindowController>();
    splitter->setFilePath(openFile());
    if (splitter->filePath().isEmpty()) return;
    showTool(splitter.release(), QStringLiteral("Split_Title"));
}

QString ViewController::openFile() {
    kestrel::widgets::OpenPanelRequest request = kestrel::widgets::standardOpenPanelRequest();
    request.allowedFileTypes = kestrel::widgets::openPanelFileTypes(false, true);
    const QStringList chosen = kestrel::widgets::runOpenPanel(request);
    // The extension is checked again after the panel, so a file of another type gives the same
    // empty result as a cancel.
    if (chosen.isEmpty() || !kestrel::widgets::hasAllowedExtension(chosen.first(), request.allowedFileTypes)) return QString();
    return chosen.first();
}

}  // namespace app
