/*
 * Shows output profiles as category tabs over a paged row of buttons, and keeps the chosen profile
 * and its values in step with the user defaults. load() builds the tabs and then either restores
 * the remembered choice or applies a default one. Clicking a tab only changes what is listed;
 * clicking a profile stores its position, name and values and tells the delegate. The listed
 * category (functionItemTitle_) and the chosen one (chosenCategory_) can therefore differ.
 * Positions and tags count from 1, while list indexes count from 0.
 */
#include "export/ui/output_format_bar.h"

#include "export/ui/output_format_bar_texts.h"
#include "export/ui/setting_window_controller.h"
#include "platform/user_defaults.h"
#include "services/language.h"
#include "widgets/zor_button.h"
#include "widgets/zor_image_view.h"

#include <QFontMetricsF>
#include <QGuiApplication>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <algorithm>
#include <cmath>

namespace exportkit {
namespace {

constexpr int kTabRowWidth = 700, kTabRowHeight = 28, kTabWidth = 120;
// Eight buttons 90 wide at a pitch of 100 span 7 * 100 + 90 = 790, the row's width.
constexpr int kRowWidth = 790, kRowHeight = 110, kButtonWidth = 90, kButtonPitch = 100;
constexpr int kSmallScreen = 780;
constexpr int kSettingsButtonSize = 28;
// The header's last 280 - 240 = 40 points belong to the arrow when it is shown; headerArrowPart()
// takes that share from the title.
constexpr int kHeaderWidth = 280, kHeaderArrowX = 240, kHeaderPadding = 8, kHeaderMargin = 40;
constexpr int kProfileNamePoints = 10, kHeaderPoints = 14;

QPixmap picture(const QString& name) { return services::Language::pixmapWithfileName(name); }

platform::UserDefaults& defaults() { return platform::UserDefaults::standard(); }

// The chosen category's name, beside its position: a category added before it (Custom comes
// first) moves the position, never the name.
QString categoryNameKey(const ChoiceKeys& keys) { return keys.selectFunListItemIndex + QStringLiteral("Name"); }

// Stores position and name together so that they agree. A category missing from the list leaves
// both stored values as they were. For example, a category third in the list is stored as 3; once
// Custom appears in front of it, the next call stores 4 under the same name.
void rememberCategory(const ChoiceKeys& keys, const QStringList& categories, const QString& category) {
    const qsizetype at = categories.indexOf(category);
    if (at < 0) return;
    defaults().setInteger(keys.selectFunListItemIndex, at + 1);
    defaults().setString(categoryNameKey(keys), category);
}

// The chosen profile's name, beside its position: a custom profile saved before it in its
// category moves the position, never the name.
QString profileNameKey(const ChoiceKeys& keys) { return keys.selectItemIndex + QStringLiteral("Name"); }

// The remembered profile's position (1-based) in its category's list: found by its name where
// one was stored (0 when that profile is gone), else the position stored by earlier versions.
qint64 rememberedProfilePosition(const ChoiceKeys& keys, const QStringList& profiles) {
    const QString name = defaults().stringForKey(profileNameKey(keys));
    if (name.isEmpty()) return defaults().integerForKey(keys.selectItemIndex);
    const qsizetype at = profiles.indexOf(name);
    if (at < 0) return 0;
    // Writes the corrected position back, so code that reads only the number agrees with the name.
    // A name found at index 2 stores and returns 3.
    defaults().setInteger(keys.selectItemIndex, at + 1);
    return at + 1;
}

}  // namespace

// The config keeps a pointer to the key set, not a copy, so that object has to outlive each bar
// made from the config. The same goes for joiner().
FormatBarConfig FormatBarConfig::editor() {
    return {ProfileTree::editorTree(services::Language::resourceBundlePath()), &ChoiceKeys::editor(), 1, 16};
}

FormatBarConfig FormatBarConfig::joiner() {
    return {ProfileTree::joinerTree(services::Language::resourceBundlePath()), &ChoiceKeys::joiner(), 6, 36};
}

OutputFormatBar::OutputFormatBar(FormatBarConfig config, QWidget* parent) : QWidget(parent), config_(std::move(config)) {
    resize(parent ? parent->width() : 1000, kHeight);
    // The bar is never mirrored: its paging arithmetic counts from the left, and its texts are
    // profile names and a title, written left to right.
    setLayoutDirection(Qt::LeftToRight);
    // Runs the dialog modally by default. actionEditsetting keeps the dialog on its stack, so a
    // runner put in place of this one must be done with it before returning.
    settingsRunner_ = [](SettingWindowController* dialog) { dialog->exec(); };
    // Both observers capture a bare this and are registered with the bar as their owner, which
    // lets the destructor remove them in one call. Without that removal, a later notification
    // would reach a destroyed bar.
    addProfileObserver_ = platform::NotificationCenter::defaultCenter().addObserver(
        platform::kAddPfFileNotification, [this](const platform::Notification&) { reloadProfiles(); }, this);
    platform::NotificationCenter::defaultCenter().addObserver(
        platform::kChangeLanguageNotification, [this](const platform::Notification&) { retranslate(); }, this);
}

// Changes the texts in place instead of rebuilding the views, so the selection, the page and the
// stored choice stay untouched. The header goes through showHeaderTitle because a translated title
// can need a different width.
void OutputFormatBar::retranslate() {
    for (kestrel::widgets::RDCustomButton* tab : function_Items_) {
        const qsizetype at = tab->index() - 1;
        if (at < 0 || at >= functionList_.size()) continue;
        tab->setTitle(categoryTitle(functionList_[at]));
        // The tab draws its title when its look is applied, not when the title is stored.
        tab->setSelected(tab->selected());
    }
    for (kestrel::widgets::ZorButton* button : functionItemBtn_Childs_)
        showProfileFace(button, functionItemChilds_.value(static_cast<int>(button->tag()) - 1));
    if (!headerProfileName_.isNull()) showHeaderTitle(headerProfileName_);
}

OutputFormatBar::~OutputFormatBar() { platform::NotificationCenter::defaultCenter().removeObserversOf(this); }

int OutputFormatBar::screenHeight() const {
    if (screenHeight_) return *screenHeight_;
    const QScreen* screen = QGuiApplication::primaryScreen();
    // With no screen, 1080 is above the 780 limit, so the bar counts as not collapsible.
    return screen ? screen->geometry().height() : 1080;
}

bool OutputFormatBar::collapsible() const { return screenHeight() < kSmallScreen; }

// The order matters: actionFunctionItem updates the page buttons without a null check, so
// initTabbarView has to create them first, and it picks from the tabs that initfunctionView makes.
// The null tab means "loading" and is what allows the remembered choice to be restored.
void OutputFormatBar::load() {
    functionList_ = config_.tree.categoriesWithCustom();
    initTabbarView();
    initfunctionView();
    actionFunctionItem(nullptr);
}

void OutputFormatBar::initTabbarView() {
    tabbarbackView_ = new kestrel::widgets::ZorImageView(this);
    tabbarbackView_->setImage(picture(QStringLiteral("Resources/WSCategoryBack.png")));
    tabbarbackView_->setImageScaling(kestrel::widgets::ImageScaling::AxesIndependently);
    tabbarbackView_->setBackGroundColor(QColor(33, 37, 45));
    const auto makePageButton = [this](const QString& pictureName, void (OutputFormatBar::*action)()) {
        auto* button = new kestrel::widgets::MouseMoveButton(this);
        button->setFlat(true);
        button->setIcon(picture(pictureName));
        button->setIconSize(QSize(28, 28));
        button->setMouseDelegate(this);
        connect(button, &QPushButton::clicked, this, [this, action] { (this->*action)(); });
        return button;
    };
    left_move_item_Btn_ = makePageButton(QStringLiteral("Resources/left_nor.png"), &OutputFormatBar::action_left_move_item_Btn);
    right_move_item_Btn_ = makePageButton(QStringLiteral("Resources/right_nor.png"), &OutputFormatBar::action_right_move_item_Btn);
    layoutTabs();
}

// Runs at load and again on each profile reload. The tabs are rebuilt each time, but the header
// button is made only once, so it keeps its title and its folded state, which is held in its
// selected flag.
void OutputFormatBar::initfunctionView() {
    // Replaced views go later: a notification may arrive from inside one of their clicks.
    if (functionView_) {
        functionView_->hide();
        functionView_->deleteLater();
    }
    function_Items_.clear();
    functionView_ = new QWidget(this);
    const int n = static_cast<int>(functionList_.size());
    // Tabs share the row: the first at the left edge, the last at the right; one tab sits left.
    const float pitch = n > 1 ? static_cast<float>(kTabRowWidth - kTabWidth * n) / (n - 1) + kTabWidth : 0.0f;
    // With five tabs the pitch is (700 - 600) / 4 + 120 = 145, so the last one starts at 580 and
    // ends at 700, the row's right edge.
    for (int i = 0; i < n; ++i) {
        auto* tab = new kestrel::widgets::RDCustomButton(QRectF(0, 0, kTabWidth, 24), functionView_);
        tab->setGeometry(static_cast<int>(i * pitch), 3, kTabWidth, 24);
        tab->setSelectedBackImage(picture(QStringLiteral("Resources/selImageView.png")));
        tab->setHightideBackImage(picture(QStringLiteral("Resources/selImageView.png")));
        tab->setNormalTitleColor(QColor(207, 207, 207, 204));
        tab->setSelectedTitleColor(QColor(255, 255, 255, 204));
        tab->setCellTextPosition(4);
        tab->setFontsize(13);
        tab->setTitle(categoryTitle(functionList_[i]));
        tab->setIndex(i + 1);
        tab->setSelected(false);
        // New tabs take the current enabled state, so a reload while choices are locked does not
        // unlock them.
        tab->setEnabled(choicesEnabled_);
        tab->setDelegate(this);
        function_Items_.push_back(tab);
    }
    if (!showFunctionBtn_) {
        showFunctionBtn_ = new kestrel::widgets::ZorButton(this);
        QFont headerFont = showFunctionBtn_->font();
        headerFont.setPointSize(kHeaderPoints);
        showFunctionBtn_->setFont(headerFont);
        showFunctionBtn_->setContentColor(Qt::black);
        showFunctionBtn_->setBordered(false);
        const QPixmap head = picture(QStringLiteral("Resources/CategoryHead.png"));
        showFunctionBtn_->setNormalBackgroundImage(head);
        showFunctionBtn_->setOnBackgroundImage(head);
        showFunctionBtn_->setSelectedBackgroundImage(head);
        showFunctionBtn_->setDownBackgroundImage(head);
        if (head.isNull()) showFunctionBtn_->setBackGroundColor(QColor(33, 176, 235));
        showFunctionBtn_->setMouseDownAction([this](kestrel::widgets::ZorButton*) { toggleCollapsed(); });
        // The arrow view exists only on small screens, and other methods use its pointer as the
        // sign that room must be left for it.
        if (collapsible()) {
            showFunctionIconView_ = new kestrel::widgets::ZorImageView(showFunctionBtn_);
            showFunctionIconView_->setGeometry(kHeaderArrowX, (30 - 10) / 2 - 3, 8, 10);
            showFunctionIconView_->setImageScaling(kestrel::widgets::ImageScaling::AxesIndependently);
            showFunctionIconView_->setImage(picture(QStringLiteral("Resources/shrink.png")));
        }
    }
    functionView_->show();
    layoutTabs();
}

// Called while the bar is still being built as well as on resize and title changes, so each view
// is checked before it is placed. The header gets its geometry before fitHeaderTitleToHeader runs,
// because that method measures the button's width.
void OutputFormatBar::layoutTabs() {
    const int w = width();
    if (tabbarbackView_) tabbarbackView_->setGeometry(0, kTabRowHeight, w, kHeight - kTabRowHeight);
    const int pageY = kHeight - (kHeight - kTabRowHeight) / 2 - 28;
    if (left_move_item_Btn_) left_move_item_Btn_->setGeometry(config_.pageButtonInset, pageY, 28, 28);
    if (right_move_item_Btn_) right_move_item_Btn_->setGeometry(w - 28 - config_.pageButtonInset, pageY, 28, 28);
    if (functionView_) functionView_->setGeometry((w - kTabRowWidth) / 2, kHeight - kTabRowHeight, kTabRowWidth, kTabRowHeight);
    if (showFunctionBtn_) {
        // Centred where the narrowest header sits, as wide as its title asks within the bar.
        const int headerWidth = std::clamp(headerWidth_, kHeaderWidth, std::max(kHeaderWidth, w - 2 * kHeaderMargin));
        showFunctionBtn_->setGeometry(w / 2 - 5 - headerWidth / 2, 0, headerWidth, 30);
        if (showFunctionIconView_) showFunctionIconView_->move(headerWidth - headerArrowPart(), showFunctionIconView_->y());
        fitHeaderTitleToHeader();
    }
    if (functionItemScrollview_) {
        const int bottom = kTabRowHeight + (kHeight - kTabRowHeight - kTabRowHeight - 100) / 2 - 5;
        functionItemScrollview_->setGeometry((w - kRowWidth) / 2, kHeight - bottom - kRowHeight, kRowWidth, kRowHeight);
    }
}

void OutputFormatBar::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    layoutTabs();
}

int OutputFormatBar::pageCount() const {
    return static_cast<int>(std::ceil(functionItemChilds_.size() / static_cast<double>(kPageSize)));
}

QString OutputFormatBar::categoryPath(const QString& category, const QString& name) const {
    return config_.tree.profilePath(category, name);
}

// Answers for the chosen category, not the listed one. The names are read from the tree again, so
// a position past the end of a list that has shrunk gives an empty path instead of an index out of
// range.
QString OutputFormatBar::chosenProfilePath() const {
    if (chosenCategory_.isEmpty() || selectItemIndex_ < 1) return QString();
    const QStringList names = config_.tree.getFunctionItemChildList(chosenCategory_);
    if (selectItemIndex_ > names.size()) return QString();
    return categoryPath(chosenCategory_, names[selectItemIndex_ - 1]);
}

void OutputFormatBar::actionMouseUpForCustomButtonBlock(kestrel::widgets::RDCustomButton* tab) { actionFunctionItem(tab); }

// A null tab means the bar is loading: the remembered category is opened and its choice restored,
// or a default is applied. With a real tab the method returns after listing the category, leaving
// the choice and the delegate alone.
void OutputFormatBar::actionFunctionItem(kestrel::widgets::RDCustomButton* tab) {
    if (function_Items_.empty()) return;
    const bool loading = tab == nullptr;
    if (loading) {
        // The remembered category, found by its name where one was stored, when it still exists.
        const QString name = defaults().stringForKey(categoryNameKey(*config_.keys));
        if (!name.isEmpty()) rememberCategory(*config_.keys, functionList_, name);
        const qint64 stored = defaults().integerForKey(config_.keys->selectFunListItemIndex);
        // Anything outside 1 to the number of tabs opens the first tab: with five tabs, a stored 0
        // or 9 becomes 1.
        const size_t k = stored >= 1 && stored <= static_cast<qint64>(function_Items_.size()) ? size_t(stored) : 1;
        tab = function_Items_[k - 1];
    }
    for (kestrel::widgets::RDCustomButton* each : function_Items_) each->setSelected(each->index() == tab->index());
    // Has to come before the paging call, which needs the stored page, the profile list and the
    // scroll area that this sets up.
    initFunctionItemView(tab->index());
    checkLeft_fight_btn_isDisable(pageCount());

    const auto& keys = *config_.keys;
    // A position of 0 means that the remembered profile's name is no longer in its category, so it
    // does not count as remembered.
    const bool remembered = defaults().hasKey(keys.selectItemIndex) && selectItemIndex_ >= 1;
    const bool holdsChoice = selectFunListItemIndex_ == tab->index() && selectItemIndex_ <= functionItemChilds_.size();
    if (!loading) return;
    if (remembered && holdsChoice) {
        // Restore without applying: the stored values (with the user's settings) stay in force.
        chosenCategory_ = functionItemTitle_;
        choice_.loadStored(keys);
        if (delegate_) delegate_->outputChoiceChanged(this);
    } else if (!functionItemChilds_.isEmpty()) {
        // First run (or a remembered profile that is gone): apply the default profile.
        const int tag = config_.defaultTag <= functionItemChilds_.size() ? config_.defaultTag : 1;
        actionFunctionItemScrollChild(functionItemBtn_Childs_[tag - 1]);
    }
}

// Rebuilds the profile row for one category (1-based) and reloads the page and selection positions
// from the defaults. It lists only; nothing is applied and the delegate is not called.
void OutputFormatBar::initFunctionItemView(int category) {
    const auto& keys = *config_.keys;
    functionItemTitle_ = functionList_.value(std::max(category - 1, 0));
    selectFunctionOfsetIndex_ = defaults().integerForKey(pageKeyForCategory(functionItemTitle_));
    selectFunListItemIndex_ = defaults().integerForKey(keys.selectFunListItemIndex);
    functionItemChilds_ = config_.tree.getFunctionItemChildList(functionItemTitle_);
    // The remembered position counts within the remembered category, which may not be the one
    // being listed, so the name is looked up in that category's own list.
    const QString rememberedCategory = functionList_.value(std::max<qint64>(selectFunListItemIndex_ - 1, 0));
    selectItemIndex_ = rememberedProfilePosition(
        keys, rememberedCategory == functionItemTitle_ ? functionItemChilds_ : config_.tree.getFunctionItemChildList(rememberedCategory));

    if (functionItemScrollview_) {
        functionItemScrollview_->hide();
        functionItemScrollview_->deleteLater();
    }
    // The old buttons are children of the view that was just scheduled for deletion, so their
    // pointers are dropped here before new ones are added.
    functionItemBtn_Childs_.clear();
    functionItemScrollview_ = new QScrollArea(this);
    functionItemScrollview_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    functionItemScrollview_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    functionItemScrollview_->setFrameShape(QFrame::NoFrame);
    functionItemScrollview_->setStyleSheet(QStringLiteral("QScrollArea, QScrollArea > QWidget > QWidget { background: rgb(34, 39, 48); }"));
    auto* content = new QWidget;
    const int contentHeight = kRowHeight - 15;
    // The width is rounded up to whole pages, so that the last page can scroll to its own start
    // even when it is only partly filled. An empty category still gets one page.
    content->resize(std::max(1, pageCount()) * kPageSize * kButtonPitch, contentHeight);
    itemSelectView_ = new kestrel::widgets::ZorImageView(content);
    itemSelectView_->setTag(kSelectViewTag);
    itemSelectView_->setImageScaling(kestrel::widgets::ImageScaling::AxesIndependently);
    itemSelectView_->setImage(picture(QStringLiteral("Resources/selDVDItemBack.png")));
    itemSelectView_->hide();
    for (int i = 0; i < functionItemChilds_.size(); ++i) {
        const QString& name = functionItemChilds_[i];
        auto* button = new kestrel::widgets::ZorButton(content);
        button->setGeometry(i * kButtonPitch, 0, kButtonWidth, contentHeight);
        button->setTag(i + 1);
        // The picture shows the profile's kind; its name goes in a line of its own below it,
        // clear of the settings button's row.
        auto* nameLabel = new QLabel(button);
        nameLabel->setObjectName(QStringLiteral("profileNameLabel"));
        // The label lies over the button, so it lets mouse events through; otherwise a click on
        // the name would not choose the profile.
        nameLabel->setAttribute(Qt::WA_TransparentForMouseEvents);
        QFont nameFont = nameLabel->font();
        nameFont.setPointSize(kProfileNamePoints);
        nameLabel->setFont(nameFont);
        nameLabel->setAlignment(Qt::AlignCenter);
        nameLabel->setStyleSheet(QStringLiteral("QLabel { color: rgb(205, 214, 221); background: transparent; }"
                                                "QLabel:disabled { color: rgb(120, 126, 133); }"));
        showProfileFace(button, name);
        button->setMouseDownAction([this](kestrel::widgets::ZorButton* clicked) { actionFunctionItemScrollChild(clicked); });
        button->setEnabled(choicesEnabled_);
        auto* settingsButton = new QPushButton(button);
        settingsButton->setGeometry(kButtonWidth - kSettingsButtonSize, contentHeight - kSettingsButtonSize, kSettingsButtonSize,
                                    kSettingsButtonSize);
        settingsButton->setProperty("tag", kSettingsButtonTag);
        settingsButton->setObjectName(QStringLiteral("settingsButton"));
        settingsButton->setFlat(true);
        settingsButton->setIcon(picture(QStringLiteral("Resources/setingParam.png")));
        settingsButton->setIconSize(QSize(22, 22));
        settingsButton->setEnabled(choicesEnabled_);
        settingsButton->hide();
        connect(settingsButton, &QPushButton::clicked, this, [this, settingsButton] { actionEditsetting(settingsButton); });
        functionItemBtn_Childs_.push_back(button);
    }
    // The scroll area takes ownership of the content, so deleting it later also deletes the
    // buttons and the selection picture.
    functionItemScrollview_->setWidget(content);
    functionItemScrollview_->show();
    layoutTabs();

    const int tag = static_cast<int>(selectItemIndex_);
    // The selection is marked only while the chosen category is the one listed; the same position
    // in another category is a different profile.
    if (tag >= 1 && tag <= functionItemChilds_.size() && selectFunListItemIndex_ == category) placeSelection(tag);
}

// The name is fitted first, because its number of lines decides how much of the 95-point height is
// left for the picture. The picture is looked up in the listed category, so the button must belong
// to the current row. A missing picture switches the button to its text-only layout.
void OutputFormatBar::showProfileFace(kestrel::widgets::ZorButton* button, const QString& name) {
    auto* nameLabel = button->findChild<QLabel*>(QStringLiteral("profileNameLabel"));
    if (!nameLabel) return;
    const int contentHeight = kRowHeight - 15;
    const QString title = profileTitle(name);
    const FittedName fitted = fitProfileName(nameLabel->font(), title, kButtonWidth);
    const ProfileFaceLayout face = profileFaceLayout(nameLabel->font(), contentHeight, kSettingsButtonSize, fitted.lines);
    nameLabel->setGeometry(0, face.nameTop, kButtonWidth, face.nameHeight);
    nameLabel->setText(fitted.text.shown);
    button->setToolTip(fitted.text.cut ? title : QString());
    const QPixmap image = fitPictureHeight(QPixmap(config_.tree.picturePath(functionItemTitle_, name)), face.pictureMaxHeight);
    button->setNormalImage(image);
    button->setDownImage(image);
    button->setOnImage(image);
    button->setSelectedImage(image);
    button->setDisAbleImage(image);
    button->setImagePosition(image.isNull() ? kestrel::widgets::ImagePosition::NoImage : kestrel::widgets::ImagePosition::ImageAbove);
}

// Visits each button, because the previous choice must lose its settings button as the new one
// gains it. The highlight is lowered so that it lies behind the profile buttons and does not cover
// them.
void OutputFormatBar::placeSelection(int tag) {
    for (kestrel::widgets::ZorButton* button : functionItemBtn_Childs_) {
        const bool chosen = button->tag() == tag;
        if (auto* settingsButton = button->findChild<QPushButton*>(QStringLiteral("settingsButton")))
            settingsButton->setVisible(chosen);
        if (!chosen) continue;
        itemSelectView_->setGeometry(button->geometry());
        itemSelectView_->show();
        itemSelectView_->lower();
        showHeaderTitle(functionItemChilds_.value(tag - 1));
    }
}

// Works out the width the title asks for; layoutTabs then clamps it to the bar. A 300-point title
// asks for 300 + 16 = 316, or 356 with the arrow. In a bar 320 wide the upper limit is max(280,
// 240) = 280, so it never drops below the lower one.
void OutputFormatBar::showHeaderTitle(const QString& profileName) {
    headerProfileName_ = profileName;
    headerWidth_ = static_cast<int>(std::ceil(QFontMetricsF(showFunctionBtn_->font()).horizontalAdvance(headerTitle(profileName)))) +
                   2 * kHeaderPadding + headerArrowPart();
    layoutTabs();
}

int OutputFormatBar::headerArrowPart() const { return showFunctionIconView_ ? kHeaderWidth - kHeaderArrowX : 0; }

void OutputFormatBar::fitHeaderTitleToHeader() {
    // With the arrow shown (small screens) the title centres in the part left of it. The header
    // grows to hold the whole title while the bar has room; only then is the name cut. Fitted
    // again whenever the bar is laid out: a bar loaded before its window has its width would
    // keep a title cut for a narrow header.
    if (!showFunctionBtn_ || headerProfileName_.isNull()) return;
    const QFont& font = showFunctionBtn_->font();
    // In a 280-point header with the arrow this is 280 - 40 - 16 = 224. A title 100 points wide
    // then starts at 8 + (224 - 100) / 2 = 70, which leaves 70 on each side within the 240 points
    // before the arrow.
    const int room = showFunctionBtn_->width() - headerArrowPart() - 2 * kHeaderPadding;
    const FittedText title = fitHeaderTitle(font, headerProfileName_, room);
    showFunctionBtn_->setContentTitle(title.shown);
    showFunctionBtn_->setToolTip(title.cut ? headerTitle(headerProfileName_) : QString());
    if (!showFunctionIconView_) return;
    const int width = static_cast<int>(std::ceil(QFontMetricsF(font).horizontalAdvance(title.shown)));
    showFunctionBtn_->setTitlePosition(kestrel::widgets::ZorPosition(0, static_cast<float>(kHeaderPadding + (room - width) / 2), 0, 0));
}

// Brings the page buttons, the stored page and the scroll position into line with
// selectFunctionOfsetIndex_. A stored page 3 with only two pages becomes 1: the left button is on,
// and the right one is off because 1 + 1 is not below 2. With no pages the offset is 0 and both
// buttons are off.
void OutputFormatBar::checkLeft_fight_btn_isDisable(int pageCount) {
    // A stored page beyond the list (profiles removed) shows the last page.
    selectFunctionOfsetIndex_ = std::clamp<qint64>(selectFunctionOfsetIndex_, 0, std::max(pageCount - 1, 0));
    const bool leftOn = selectFunctionOfsetIndex_ >= 1;
    const bool rightOn = selectFunctionOfsetIndex_ + 1 < pageCount;
    left_move_item_Btn_->setIcon(picture(leftOn ? QStringLiteral("Resources/left_nor.png") : QStringLiteral("Resources/left_dis.png")));
    left_move_item_Btn_->setEnabled(leftOn);
    right_move_item_Btn_->setIcon(picture(rightOn ? QStringLiteral("Resources/right_nor.png") : QStringLiteral("Resources/right_dis.png")));
    right_move_item_Btn_->setEnabled(rightOn);
    defaults().setInteger(pageKeyForCategory(functionItemTitle_), selectFunctionOfsetIndex_);
    // (790 - 720) / 7 is 10, so a button and its gap take 100 points, the same as kButtonPitch.
    // Both have to change together, or pages would no longer start at a button's edge.
    const float gap = (kRowWidth - 720) / 7.0f;
    const int x = static_cast<int>((gap + kButtonWidth) * kPageSize * selectFunctionOfsetIndex_);
    // The range is set before the value because a scroll bar limits setValue to its current range;
    // with the old range, a later page could be cut short.
    functionItemScrollview_->horizontalScrollBar()->setRange(0, std::max(0, functionItemScrollview_->widget()->width() - kRowWidth));
    functionItemScrollview_->horizontalScrollBar()->setValue(x);
}

// Starts from the stored page, which checkLeft_fight_btn_isDisable keeps current, and lets that
// method store and show the result. At page 0 nothing moves.
void OutputFormatBar::action_left_move_item_Btn() {
    selectFunctionOfsetIndex_ = defaults().integerForKey(pageKeyForCategory(functionItemTitle_));
    if (selectFunctionOfsetIndex_ > 0) --selectFunctionOfsetIndex_;
    checkLeft_fight_btn_isDisable(pageCount());
}

void OutputFormatBar::action_right_move_item_Btn() {
    selectFunctionOfsetIndex_ = defaults().integerForKey(pageKeyForCategory(functionItemTitle_));
    if (selectFunctionOfsetIndex_ + 1 < pageCount()) ++selectFunctionOfsetIndex_;
    checkLeft_fight_btn_isDisable(pageCount());
}

void OutputFormatBar::mouseupEntered(kestrel::widgets::MouseMoveButton* button) {
    if (button == left_move_item_Btn_) action_left_move_item_Btn();
    if (button == right_move_item_Btn_) action_right_move_item_Btn();
}

// Makes a profile the current choice, whether it was clicked or is the default picked at load.
// Position, name and category are all stored, so the choice can be found again after the lists
// change.
void OutputFormatBar::actionFunctionItemScrollChild(kestrel::widgets::ZorButton* profileButton) {
    const auto& keys = *config_.keys;
    const int tag = static_cast<int>(profileButton->tag());
    selectItemIndex_ = tag;
    defaults().setInteger(keys.selectItemIndex, tag);
    defaults().setString(profileNameKey(keys), functionItemChilds_.value(tag - 1));
    selectFunListItemIndex_ = functionList_.indexOf(functionItemTitle_) + 1;
    rememberCategory(keys, functionList_, functionItemTitle_);
    // Set before the delegate hears of the change, so that chosenProfilePath() already answers
    // with the new profile.
    chosenCategory_ = functionItemTitle_;
    placeSelection(tag);
    // A new profile starts from its own values only.
    choice_.clear();
    // Stored values from the previous profile are removed as well as those in memory;
    // setViewChildesPf then stores the new set.
    removeStoredChoice(keys);
    setViewChildesPf(categoryPath(functionItemTitle_, functionItemChilds_.value(tag - 1)));
}

// An empty path stands for the tree's default profile. Spaces are removed before storing, so the
// stored values match those in memory, and the delegate is told last, when both are ready.
void OutputFormatBar::setViewChildesPf(const QString& path) {
    const OutputProfile profile = OutputProfile::read(path.isEmpty() ? config_.tree.defaultProfilePath() : path);
    choice_.applyProfile(profile, chosenIsAudio());
    choice_.removeSpaces();
    choice_.store(*config_.keys);
    if (delegate_) delegate_->outputChoiceChanged(this);
}

void OutputFormatBar::writeTarget(const MediaProperties& source, MediaProperties& target) const {
    writeTargetFromChoice(choice_, chosenIsAudio(), source, target);
}

// The settings button is a child of its profile button, whose tag leads to the profile's name. The
// dialog and the bar share values through the defaults: the dialog writes them under the bar's
// keys and the bar loads them back.
void OutputFormatBar::actionEditsetting(QPushButton* settingsButton) {
    const auto* profileButton = qobject_cast<kestrel::widgets::ZorButton*>(settingsButton->parentWidget());
    if (!profileButton) return;
    const QString name = functionItemChilds_.value(static_cast<int>(profileButton->tag()) - 1);
    SettingWindowController dialog(window());
    dialog.setJoinner(config_.keys->joinner);
    dialog.setFileType(functionItemTitle_ == kAudioCategory ? 2 : 1);
    dialog.setPfPath(categoryPath(functionItemTitle_, name));
    // The source's sound values are passed on only when there is a delegate and it has a source to
    // offer.
    if (const std::optional<MediaProperties> source = delegate_ ? delegate_->outputSource(this) : std::nullopt)
        dialog.setSourceSound(source->a_channel, source->a_samplerate);
    // Each choice is stored by the dialog before it calls back: the bar's values follow it, so
    // the owner that writes its target from them now writes the new value.
    dialog.setSelectSettingCallbackBlock([this](int flag) {
        choice_.loadStored(*config_.keys);
        if (delegate_) delegate_->outputSettingChanged(this, flag);
    });
    dialog.setSettingCallbackBlock([this] {
        choice_.loadStored(*config_.keys);
        if (delegate_) delegate_->outputSettingsRestored(this);
    });
    dialog.displayViewChildes();
    const QRect area = window()->geometry();
    dialog.move(area.x() + (area.width() - dialog.width()) / 2, area.y() + (area.height() - dialog.height()) / 2);
    if (settingsRunner_) settingsRunner_(&dialog);
    // The dialog stored every choice; the bar's values follow them.
    choice_.loadStored(*config_.keys);
}

// Runs when a custom profile has been added. The category that was open stays open, or the first
// one is shown if it is gone. Passing a real tab to actionFunctionItem keeps the current values
// and does not call the delegate; only the positions are looked up again by name.
void OutputFormatBar::reloadProfiles() {
    // The notification can arrive before load() has built anything.
    if (!functionView_) return;
    const QString open = functionItemTitle_;
    functionList_ = config_.tree.categoriesWithCustom();
    // Keep pointing at the chosen category where the list moved it.
    rememberCategory(*config_.keys, functionList_, chosenCategory_);
    initfunctionView();
    if (function_Items_.empty()) return;
    const qsizetype at = std::max<qsizetype>(functionList_.indexOf(open), 0);
    actionFunctionItem(function_Items_[at]);
}

// The flag is kept because tabs and profile buttons are rebuilt on reload and on each category
// change, and the new ones read it. The page buttons are left alone, so the profiles can still be
// paged through while choices are locked.
void OutputFormatBar::setChoicesEnabled(bool enabled) {
    choicesEnabled_ = enabled;
    for (kestrel::widgets::RDCustomButton* tab : function_Items_) tab->setEnabled(enabled);
    for (kestrel::widgets::ZorButton* button : functionItemBtn_Childs_) {
        button->setEnabled(enabled);
        if (auto* settingsButton = button->findChild<QPushButton*>(QStringLiteral("settingsButton"))) settingsButton->setEnabled(enabled);
    }
}

// Returns whether the bar is folded afterwards: true also when it already was, in which case the
// delegate is not called again, and false when it cannot fold.
bool OutputFormatBar::fold() {
    if (!collapsible() || !showFunctionBtn_) return false;
    if (!folded()) toggleCollapsed();
    return true;
}

bool OutputFormatBar::folded() const { return showFunctionBtn_ && collapsible() && showFunctionBtn_->selected(); }

// The header's selected flag is the only record of the folded state, so it is set before the views
// change and the delegate is told. The header must exist by now; fold() checks that, and the other
// caller is the header's own click.
void OutputFormatBar::toggleCollapsed() {
    if (!collapsible()) return;
    const bool collapsed = !showFunctionBtn_->selected();
    showFunctionBtn_->setSelected(collapsed);
    if (showFunctionIconView_)
        showFunctionIconView_->setImage(picture(collapsed ? QStringLiteral("Resources/Extend.png") : QStringLiteral("Resources/shrink.png")));
    for (QWidget* view : {functionView_, static_cast<QWidget*>(functionItemScrollview_), static_cast<QWidget*>(left_move_item_Btn_),
                          static_cast<QWidget*>(right_move_item_Btn_)})
        if (view) view->setVisible(!collapsed);
    if (delegate_) delegate_->outputBarCollapseToggled(this, collapsed);
}

}  // namespace exportkit
