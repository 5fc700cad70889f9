/*
 * Lets the user change eight output settings of a profile, four for video and four for sound, and
 * writes each choice to the user defaults at once. The widgets are built one time on demand; the
 * pop-ups are then filled from the profile's options and the stored values. A choice is stored
 * first and reported to the owner by its flag afterwards, and a new codec, channel count or sample
 * rate also narrows the audio bit rates. Custom sizes and bit rates are stored while they are
 * typed and taken back when the edit ends on a refused value. File type 2 has no video section, so
 * its video pop-ups and custom fields stay null.
 */
#include "export/ui/setting_window_controller.h"

#include "engine/core/output/audio_coder_check.h"

#include "export/profiles/profile_tree.h"
#include "export/settings/setting_values.h"
#include "export/ui/dialog_style.h"
#include "export/ui/input_file_name_window_controller.h"
#include "platform/user_defaults.h"
#include "services/language.h"
#include "widgets/zor_button.h"

#include <QComboBox>
#include <algorithm>
#include <QIntValidator>
#include <QLabel>
#include <QPushButton>
#include <memory>

namespace exportkit {

using settings::Setting;

namespace {

constexpr int kRowPitch = 36;
// A section row: caption at 14, pop-up 6 points after the caption column (at least 100 wide),
// custom fields 6 points after the pop-up.
constexpr int kCaptionX = 14, kCaptionMinWidth = 100, kPopUpGap = 6, kPopUpWidth = 170, kFieldGap = 6;
constexpr int kSectionX = 22;
// Four rows make 4 * 36 + 12 = 156: the last row starts at 120 and ends at 145, which leaves 11
// points below it.
constexpr int kSectionHeight = 4 * kRowPitch + 12;
// Indexed by slot(), so the order must follow the Setting values; the video and the audio codec
// share one caption.
const std::array<const char*, 8> kLabelKeys = {"CodecLabelTitle",        "ResolutionLabel",
                                               "Frame_RateLabelTitle",   "Bit_RateLabelTitle",
                                               "CodecLabelTitle",        "audio_ChannelLabelTitle",
                                               "audio_Sample_RateLabelTitle", "audio_Bit_RateLabelTitle"};

// The enum value is the index into the labels, pop-ups, chosen titles and caption keys alike, so
// the values must run from 0 without gaps.
size_t slot(Setting setting) { return static_cast<size_t>(setting); }

// Both a menu entry and the mark by which a pop-up's current text is recognised as keeping the
// source's value.
QString keepOriginalTitle() { return services::localized(QStringLiteral("Keep_OriginalStringValue")); }

QString defaultProfilePath() {
    return ProfileTree::editorTree(services::Language::resourceBundlePath()).defaultProfilePath();
}

// A single space counts as no value, just like a missing or empty one.
bool isBlank(const std::optional<QString>& text) { return !text || text->isEmpty() || *text == QLatin1String(" "); }

// The whole part of the number a custom field holds.
int fieldNumber(const QLineEdit* field) { return static_cast<int>(settings::numForStringValue(field->text()).toDouble()); }

}  // namespace

SettingWindowController::SettingWindowController(QWidget* parent) : QDialog(parent) {
    setModal(true);
    // The default runner blocks until the prompt closes, which fits the short life
    // actionCreateCustomBtn gives the prompt.
    promptRunner_ = [](InputFileNameWindowController* prompt) { prompt->exec(); };
}

SettingWindowController::~SettingWindowController() {
    // A field losing its focus while the dialog goes away ends its edit: nothing may answer then.
    for (QWidget* field : {static_cast<QWidget*>(customWidth), static_cast<QWidget*>(customHeight),
                           static_cast<QWidget*>(customVideoBit)})
        if (field) disconnect(field, nullptr, this, nullptr);
}

// The editor and the joiner keep their choices under separate keys, but the custom width, height
// and bit rate keys are used for both.
const ChoiceKeys& SettingWindowController::keys() const { return joinner_ ? ChoiceKeys::joiner() : ChoiceKeys::editor(); }

// Builds the widgets a single time, however often the dialog is shown or refilled. The file type
// and the joiner flag decide what is built and which keys are read, so they must be set before the
// first call.
void SettingWindowController::loadWindow() {
    if (loaded_) return;
    loaded_ = true;
    style::styleWindow(this);
    // No pop-up exists yet, so both questions are answered from the stored choices.
    const int width = (sizeIsCustom() || bitrateIsCustom()) ? 480 : 360;
    resize(width, fileType_ == 2 ? 292 : 480);
    baseWidth_ = width;

    windowTitleLabel = new QLabel(this);
    windowTitleLabel->setAlignment(Qt::AlignCenter);
    style::styleCaption(windowTitleLabel, style::kSettingsTextColor, 16);
    videoTitleLabel = new QLabel(this);
    style::styleCaption(videoTitleLabel, style::kSettingsTextColor);
    audioTitleLabel = new QLabel(this);
    style::styleCaption(audioTitleLabel, style::kSettingsTextColor);
    videoBackView = new QWidget(this);
    style::styleBorderedBox(videoBackView);
    audioBackView = new QWidget(this);
    style::styleBorderedBox(audioBackView);
    if (fileType_ != 2) {
        buildSection(videoBackView, Setting::VideoCodec, 4);
        buildCustomFields();
    } else {
        videoBackView->hide();
        videoTitleLabel->hide();
    }
    buildSection(audioBackView, Setting::AudioCodec, 4);

    defaultBtn = new kestrel::widgets::ZorButton(this);
    defaultBtn->setNormalBackgroundImage(services::Language::pixmapWithfileName(QStringLiteral("ZantImage/Cut/btnCommonBlack_Normal@2x.png")));
    defaultBtn->setOnBackgroundImage(services::Language::pixmapWithfileName(QStringLiteral("ZantImage/Cut/btnCommonBlack_On@2x.png")));
    defaultBtn->setDownBackgroundImage(services::Language::pixmapWithfileName(QStringLiteral("ZantImage/Cut/btnCommonBlack_Down@2x.png")));
    // Without its picture the button still gets a visible face.
    if (defaultBtn->normalBackgroundImage().isNull()) defaultBtn->setBackGroundColor(QColor(44, 48, 56));
    defaultBtn->setCornerRadius(3);
    defaultBtn->setContentColor(style::kSettingsTextColor);
    defaultBtn->setMouseDownAction([this](kestrel::widgets::ZorButton*) { actiondefaultBtn(); });
    createCustomBtn = new QPushButton(this);
    // Return in a custom field ends that edit; it must not open the name prompt.
    createCustomBtn->setAutoDefault(false);
    connect(createCustomBtn, &QPushButton::clicked, this, [this] { actionCreateCustomBtn(); });
    // Comes last because it sets the texts of all the widgets built above and then lays them out.
    changeLanguage();
}

// Showing and running the dialog both pass through here, so the widgets exist before the window
// appears.
void SettingWindowController::setVisible(bool visible) {
    if (visible) loadWindow();
    QDialog::setVisible(visible);
}

void SettingWindowController::buildSection(QWidget* box, Setting first, int count) {
    for (int row = 0; row < count; ++row) {
        // The rows take consecutive settings: starting at AudioCodec, slot 4, they cover slots 4
        // to 7. Row 2 sits at 12 + 2 * 36 = 84.
        const Setting setting = settings::kAllSettings[slot(first) + row];
        auto* label = new QLabel(box);
        label->setGeometry(kCaptionX, 12 + row * kRowPitch, kCaptionMinWidth, 25);
        style::styleCaption(label, style::kSettingsTextColor);
        auto* popUp = new QComboBox(box);
        popUp->setGeometry(kCaptionX + kCaptionMinWidth + kPopUpGap, 12 + row * kRowPitch, kPopUpWidth, 25);
        popUp->setStyleSheet(QStringLiteral("QComboBox { color: rgb(170, 177, 185); background: transparent; "
                                            "border: 1px solid rgb(49, 60, 72); border-radius: 3px; padding-left: 6px; }"));
        // Only the user's choices are stored and reported; filling the menu in code is not.
        connect(popUp, &QComboBox::activated, this, [this, setting](int index) { chooseItem(setting, index); });
        labels_[slot(setting)] = label;
        popUps_[slot(setting)] = popUp;
    }
}

void SettingWindowController::buildCustomFields() {
    const auto makeField = [this](int x, int y, int width, int height, int tag, int maxDigits) {
        auto* field = new kestrel::widgets::RDTextField(videoBackView);
        field->setGeometry(x, y, width, height);
        field->setAlignment(Qt::AlignCenter);
        // The validator only limits the digits; the real bounds are checked in customValueChange,
        // since a number on its way to a valid one may still be too small.
        field->setValidator(new QIntValidator(0, maxDigits == 5 ? 99999 : 999999, field));
        field->setMaxLength(maxDigits);
        field->setProperty("tag", tag);
        field->setPointColor(style::kSettingsTextColor);
        field->setMouseDelegate(this);
        field->setEnabled(true);  // the kit's fields start disabled; these are typed in whenever shown
        field->setStyleSheet(QStringLiteral("color: rgb(170, 177, 185); background: transparent; "
                                            "border: 1px solid rgb(49, 60, 72);"));
        // textEdited reports typing only, so the setText calls that fill or restore a field do not
        // store anything.
        connect(field, &QLineEdit::textEdited, this, [this, field] { customValueChange(field); });
        connect(field, &QLineEdit::editingFinished, this, [this, field] { customValueFinished(field); });
        return field;
    };
    // Placed beside their pop-ups by layoutForWidth.
    customWidth = makeField(0, 0, 56, 21, 2000, 5);
    sp = new QLabel(QStringLiteral("*"), videoBackView);
    sp->resize(15, 21);
    sp->setAlignment(Qt::AlignCenter);
    style::styleCaption(sp, style::kSettingsTextColor, 16);
    customHeight = makeField(0, 0, 56, 21, 3000, 5);
    customVideoBit = makeField(0, 0, 70, 21, 4000, 6);

    // A stored number is shown only while the matching choice is custom, and hasKey keeps a
    // missing number from appearing as a value.
    auto& defaults = platform::UserDefaults::standard();
    const bool sizeCustom = defaults.stringForKey(keys().resolution) == kCustomValue;
    if (sizeCustom) {
        if (defaults.hasKey(kCustomWidthKey)) customWidth->setText(QString::number(defaults.integerForKey(kCustomWidthKey)));
        if (defaults.hasKey(kCustomHeightKey)) customHeight->setText(QString::number(defaults.integerForKey(kCustomHeightKey)));
    }
    // The fields exist even when the choice is not custom; chooseItem only shows or hides them.
    for (QWidget* view : {static_cast<QWidget*>(customWidth), static_cast<QWidget*>(sp), static_cast<QWidget*>(customHeight)})
        view->setVisible(sizeCustom);
    const bool bitrateCustom = defaults.stringForKey(keys().bitrate) == kCustomValue;
    if (bitrateCustom && defaults.hasKey(kCustomBitrateKey))
        customVideoBit->setText(QString::number(defaults.integerForKey(kCustomBitrateKey)));
    customVideoBit->setVisible(bitrateCustom);
}

void SettingWindowController::changeLanguage() {
    windowTitleLabel->setText(services::localized(advanced_ ? QStringLiteral("Advanced_settingsTitle")
                                                            : QStringLiteral("Edit_settingsTitle")));
    setWindowTitle(windowTitleLabel->text());
    videoTitleLabel->setText(services::localized(QStringLiteral("VideoLabelTitle")));
    audioTitleLabel->setText(services::localized(QStringLiteral("AudioLabelTitle")));
    for (Setting setting : settings::kAllSettings)
        if (labels_[slot(setting)]) labels_[slot(setting)]->setText(services::localized(QLatin1String(kLabelKeys[slot(setting)])));
    defaultBtn->setContentTitle(services::localized(QStringLiteral("DefaultBtnTitle")));
    createCustomBtn->setText(services::localized(QStringLiteral("CreateCustomBtnTitle")));
    style::applyTextDirection(this);
    // The new captions may need another column width. Starting from the base width instead of the
    // current one lets the window shrink again after a language with longer words.
    layoutForWidth(baseWidth_);
}

// Labels that were not built are skipped, so a dialog for sound alone is measured by its audio
// captions.
int SettingWindowController::widestCaption() const {
    int widest = 0;
    for (const QLabel* label : labels_)
        if (label) widest = std::max(widest, style::textWidth(label, label->text()));
    return widest;
}

void SettingWindowController::layoutForWidth(int baseWidth) {
    baseWidth_ = baseWidth;
    const int height = fileType_ == 2 ? 292 : 480;
    // The rows keep their places unless a language's captions need a wider column; then the
    // pop-ups move right and the window grows by as much (it never gets narrower than asked).
    // A caption keeps at least 4 points to its pop-up; its frame reaches to 2 points before it.
    const int popUpX = std::max(kCaptionX + kCaptionMinWidth + kPopUpGap, kCaptionX + widestCaption() + 4);
    // A widest caption of 130 puts the pop-ups at 14 + 130 + 4 = 148 and makes the captions 132
    // wide, so they end at 146. Captions up to 102 leave the pop-ups at 120.
    for (Setting setting : settings::kAllSettings) {
        QLabel* label = labels_[slot(setting)];
        QComboBox* popUp = popUps_[slot(setting)];
        if (!label) continue;
        label->resize(popUpX - kCaptionX - 2, label->height());
        popUp->move(popUpX, popUp->y());
    }
    // With the pop-ups at 120 this is 120 + 170 + 26 = 316, and two section margins of 22 bring
    // the window to 360.
    int contentRight = popUpX + kPopUpWidth + 26;  // 360 wide with the narrowest column
    if (customWidth) {
        // QRect's right() is the last point inside, hence the + 1. With the pop-up ending at 290,
        // the width field starts at 296, the star at 352 and the height field at 367; that one
        // ends at 423, so the window needs 423 + 11 + 44 = 478 and fits in 480.
        const QRect size = popUps_[slot(Setting::FrameSize)]->geometry();
        customWidth->move(size.right() + 1 + kFieldGap, size.y() + 2);
        sp->move(customWidth->geometry().right() + 1, size.y() + 2);
        customHeight->move(sp->geometry().right() + 1, size.y() + 2);
        const QRect bitrate = popUps_[slot(Setting::VideoBitrate)]->geometry();
        customVideoBit->move(bitrate.right() + 1 + kFieldGap, bitrate.y() + 2);
        // Shown custom fields keep an 11-point margin to the section's border.
        if (!customWidth->isHidden()) contentRight = std::max(contentRight, customHeight->geometry().right() + 1 + 11);
        // isHidden tells the field's own state. isVisible would be false for every field until the
        // window is shown, and the first layout would then leave no room for them.
        if (!customVideoBit->isHidden()) contentRight = std::max(contentRight, customVideoBit->geometry().right() + 1 + 11);
    }
    const int defaultWidth = std::max(110, style::textWidth(defaultBtn, defaultBtn->contentTitle()) + 20);
    const int createWidth = std::max(120, createCustomBtn->sizeHint().width());
    // The widest need wins. The two buttons at their smallest ask for 22 + 110 + 20 + 120 + 20 =
    // 292, so only long translations make them decide.
    const int width = std::max({baseWidth, contentRight + 2 * kSectionX, kSectionX + defaultWidth + 20 + createWidth + 20,
                                style::textWidth(windowTitleLabel, windowTitleLabel->text()) + 40});
    if (isVisible()) {
        // Keep the window's centre where it was.
        const QPoint centre = geometry().center();
        setGeometry(centre.x() - width / 2, centre.y() - height / 2, width, height);
    } else {
        resize(width, height);
    }
    windowTitleLabel->setGeometry(0, 10, width, 24);
    // With video, its box runs from 66 to 222 and the audio box from 254 to 410, above buttons at
    // 437. For sound alone the audio box takes 66 to 222 and the buttons sit at 249.
    int y = 44;
    if (fileType_ != 2) {
        videoTitleLabel->setGeometry(kSectionX, y, width - 2 * kSectionX, 20);
        videoBackView->setGeometry(kSectionX, y + 22, width - 2 * kSectionX, kSectionHeight);
        y += 22 + kSectionHeight + 10;
    }
    audioTitleLabel->setGeometry(kSectionX, y, width - 2 * kSectionX, 20);
    audioBackView->setGeometry(kSectionX, y + 22, width - 2 * kSectionX, kSectionHeight);
    defaultBtn->setGeometry(kSectionX, height - 43, defaultWidth, 23);
    createCustomBtn->setGeometry(width - 20 - createWidth, height - 43, createWidth, 23);
}

// Showing the dialog builds it but does not fill the pop-ups; this does both, and calling it again
// refills them from the stored choice.
void SettingWindowController::displayViewChildes() {
    loadWindow();
    setViewChildes();
}

// The loaded clip's own value as a menu title, which defaultSettings uses where the profile names
// none. Without a clip there is no title.
std::optional<QString> SettingWindowController::sourceTitle(Setting setting) const {
    if (!simpdata_) return std::nullopt;
    const MediaProperties& s = *simpdata_;
    // Zero means the clip's value is not known and gives no title.
    const auto number = [](double value) { return value != 0 ? std::optional<QString>(QString::number(value)) : std::nullopt; };
    switch (setting) {
    case Setting::VideoCodec: return s.metadata_vcodec;
    case Setting::FrameSize:
        return s.width && s.height ? std::optional<QString>(QStringLiteral("%1x%2").arg(s.width).arg(s.height)) : std::nullopt;
    // The rate is rounded to a whole number: 29.97 becomes "30".
    case Setting::FrameRate: return s.fps != 0 ? std::optional<QString>(QString::number(s.fps, 'f', 0)) : std::nullopt;
    case Setting::VideoBitrate: return number(s.bitrate);
    case Setting::AudioCodec: return s.a_codec;
    case Setting::Channels: return number(s.a_channel);
    case Setting::SampleRate: return number(s.a_samplerate);
    case Setting::AudioBitrate: return number(s.a_bitrate);
    }
    return std::nullopt;
}

// Takes the selections from the stored choice, not from the profile, which only supplies the
// menus' items. It can run again at any time, as each title is worked out anew.
void SettingWindowController::setViewChildes() {
    const settings::ProfileOptions options = settings::readProfileOptions(pfPath_.isEmpty() ? defaultProfilePath() : pfPath_);
    auto& defaults = platform::UserDefaults::standard();
    for (Setting setting : settings::kAllSettings) {
        std::optional<QString>& title = selectTitles_[slot(setting)];
        const QString key = settings::keyOf(setting, keys());
        // A profile that keeps the original ignores stored values, and a missing key stays apart
        // from a stored empty text.
        title = options.keepOriginal || !defaults.hasKey(key) ? std::nullopt : std::optional<QString>(defaults.stringForKey(key));
        if (title && !settings::isVideoSetting(setting))
            title = exportkit::new_startAndendnospaceString(*title);
    }
    fillMenus(options, true);
    // bitrateIsCustom reads the pop-up once it exists, so this must follow fillMenus.
    if (customVideoBit && bitrateIsCustom() && defaults.hasKey(kCustomBitrateKey))
        customVideoBit->setText(QString::number(defaults.integerForKey(kCustomBitrateKey)));
    // Needs the codec, channel and sample rate pop-ups filled. It may move the audio bit rate, so
    // opening the dialog can already store a value and report it.
    fitAudioBitrates();
}

// Replaces the stored choice with the profile's own values, in three steps: work out the titles,
// fill the menus from them, then write them to the user defaults.
void SettingWindowController::defaultSettings() {
    const settings::ProfileOptions options = settings::readProfileOptions(pfPath_.isEmpty() ? defaultProfilePath() : pfPath_);
    auto& defaults = platform::UserDefaults::standard();
    for (Setting setting : settings::kAllSettings) {
        std::optional<QString>& title = selectTitles_[slot(setting)];
        if (options.keepOriginal) {
            // An empty title makes the loop below remove the key, so no earlier choice outlives
            // the reset.
            title = QString();
        } else {
            title = options.selected[slot(setting)];
            // A setting the profile leaves blank takes the loaded clip's value; without a clip it
            // stays without one and its key is removed.
            if (isBlank(title)) title = sourceTitle(setting);
        }
    }
    fillMenus(options, false);
    for (Setting setting : settings::kAllSettings) {
        // A dialog for sound alone leaves the stored video choices as they are.
        if (fileType_ == 2 && settings::isVideoSetting(setting)) continue;
        const std::optional<QString>& title = selectTitles_[slot(setting)];
        const QString key = settings::keyOf(setting, keys());
        if (title && !title->isEmpty())
            defaults.setString(key, *title);
        else
            defaults.removeObjectForKey(key);
    }
    // The profile's bit rate may be out of the coder's reach with the restored channels and sample
    // rate, so it is fitted after those are stored.
    fitAudioBitrates();
}

void SettingWindowController::actiondefaultBtn() {
    defaultSettings();
    if (customVideoBit) {
        // The fields must be hidden before the layout, which widens the window for those still
        // shown.
        for (QWidget* view : {static_cast<QWidget*>(customWidth), static_cast<QWidget*>(sp), static_cast<QWidget*>(customHeight),
                              static_cast<QWidget*>(customVideoBit)})
            view->hide();
        if (fileType_ == 1) layoutForWidth(360);
    }
    // Runs after everything is stored, so the owner can read the restored values from the user
    // defaults.
    if (settingCallbackBlock_) settingCallbackBlock_();
}

void SettingWindowController::fillMenus(const settings::ProfileOptions& options, bool onOpening) {
    // Kept whole for fitAudioBitrates, which filters this list anew each time; a rate dropped for
    // one codec can thus come back with another.
    options_ = options;
    for (Setting setting : settings::kAllSettings) {
        if (!popUps_[slot(setting)]) continue;
        setMenu(setting, settings::buildMenu(setting, options.items[slot(setting)], selectTitles_[slot(setting)], joinner_,
                                             options.keepOriginal, onOpening, keepOriginalTitle()));
    }
}

void SettingWindowController::setMenu(Setting setting, const settings::SettingMenu& menu) {
    QComboBox* popUp = popUps_[slot(setting)];
    popUp->clear();
    popUp->addItems(menu.titles);
    // An empty menu has nothing to select, whatever index it carries.
    popUp->setCurrentIndex(menu.titles.isEmpty() ? -1 : menu.selected);
}

// The pop-up decides once it is built. Before that, and in a dialog without a video section, the
// stored choice does.
bool SettingWindowController::sizeIsCustom() const {
    if (QComboBox* popUp = popUps_[slot(Setting::FrameSize)]) return popUp->currentText() == kCustomValue;
    return platform::UserDefaults::standard().stringForKey(keys().resolution) == kCustomValue;
}

bool SettingWindowController::bitrateIsCustom() const {
    if (QComboBox* popUp = popUps_[slot(Setting::VideoBitrate)]) return popUp->currentText() == kCustomValue;
    return platform::UserDefaults::standard().stringForKey(keys().bitrate) == kCustomValue;
}

// Stores the chosen value, adjusts the custom fields and the window, then reports the change. An
// index outside the menu is ignored.
void SettingWindowController::chooseItem(Setting setting, int index) {
    QComboBox* popUp = popUps_[slot(setting)];
    if (!popUp || index < 0 || index >= popUp->count()) return;
    // For calls from code, where the pop-up has not moved yet; setCurrentIndex does not emit
    // activated, so this does not come back here.
    popUp->setCurrentIndex(index);
    const QString title = popUp->itemText(index);
    const std::optional<QString> value = settings::storedValueForTitle(setting, title, keepOriginalTitle());
    auto& defaults = platform::UserDefaults::standard();
    const QString key = settings::keyOf(setting, keys());
    // A title that stands for no stored value removes the key instead of leaving the previous
    // choice behind.
    if (value)
        defaults.setString(key, *value);
    else
        defaults.removeObjectForKey(key);

    if (setting == Setting::FrameSize) {
        const bool custom = title == kCustomValue;
        for (QWidget* view : {static_cast<QWidget*>(customWidth), static_cast<QWidget*>(sp), static_cast<QWidget*>(customHeight)})
            view->setVisible(custom);
        // Either custom row needs the wide window: with a custom bit rate still chosen, leaving
        // the custom size keeps 480, and only when neither is custom does it go back to 360.
        if (fileType_ == 1) layoutForWidth(custom || bitrateIsCustom() ? 480 : 360);
    } else if (setting == Setting::VideoBitrate) {
        const bool custom = title == kCustomValue;
        customVideoBit->setVisible(custom);
        if (fileType_ == 1) layoutForWidth(custom || sizeIsCustom() ? 480 : 360);
    }
    // The value is already stored here, so the owner can read it as soon as it hears of the
    // change.
    if (selectSettingCallbackBlock_) selectSettingCallbackBlock_(settings::flagOf(setting));
    // These three decide which bit rates the coder reaches. The fit comes after the report, so a
    // bit rate that has to move is reported as a second change.
    if (setting == Setting::AudioCodec || setting == Setting::Channels || setting == Setting::SampleRate) fitAudioBitrates();
}

// The number a pop-up stands for, meant for the channels and the sample rate: any other setting
// that keeps the original would be read as a sample rate.
std::optional<int> SettingWindowController::chosenNumber(Setting setting) const {
    const QComboBox* popUp = popUps_[slot(setting)];
    if (!popUp || popUp->currentIndex() < 0) return std::nullopt;
    int number = 0;
    if (popUp->currentText() == keepOriginalTitle()) {
        const bool channels = setting == Setting::Channels;
        // For a kept original the sources are tried in turn: the loaded clip, the remembered
        // source values, then the smallest number on offer. With 48000, 44100 and 22050 offered
        // and nothing known, 22050 is used.
        if (simpdata_) number = static_cast<int>(channels ? simpdata_->a_channel : simpdata_->a_samplerate);
        if (number <= 0) number = channels ? sourceChannels_ : sourceSampleRate_;
        // Unknown: the rates offered must hold for any source, so the one that reaches the fewest decides.
        if (number <= 0)
            for (const QString& item : options_.items[slot(setting)])
                if (const int offered = leadingInt(item); offered > 0 && (number <= 0 || offered < number)) number = offered;
    } else {
        number = leadingInt(popUp->currentText());
    }
    // A title without a positive number gives none, and fitAudioBitrates then leaves the menu
    // alone.
    return number > 0 ? std::optional<int>(number) : std::nullopt;
}

// Limits the audio bit rate menu to what the chosen codec reaches with the chosen channels and
// sample rate, and moves a choice that dropped out to the nearest one left.
void SettingWindowController::fitAudioBitrates() {
    QComboBox* popUp = popUps_[slot(Setting::AudioBitrate)];
    const QComboBox* codecPopUp = popUps_[slot(Setting::AudioCodec)];
    if (!popUp || !codecPopUp || popUp->count() == 0) return;
    const QString codec = codecPopUp->currentText().trimmed();
    const std::optional<int> channels = chosenNumber(Setting::Channels), rate = chosenNumber(Setting::SampleRate);
    // With the codec left to the source the coder is not known here: the writer brings a
    // refused rate to one the coder takes.
    if (codec.isEmpty() || codec == keepOriginalTitle() || !channels || !rate) return;
    // The items count in thousands while the coder check takes bits per second: 320 is asked as
    // 320000.
    const QStringList items = settings::itemsTaken(options_.items[slot(Setting::AudioBitrate)], [&](int kbps) {
        return kestrel::engine::audioCoderReaches(codec.toStdString(), *channels, *rate, int64_t{kbps} * 1000);
    });
    std::optional<QString> title = settings::storedValueForTitle(Setting::AudioBitrate, popUp->currentText(), keepOriginalTitle());
    bool moved = false;
    if (title && !title->isEmpty()) {
        const int chosen = leadingInt(*title);
        // With 320 chosen and only 128 and 160 left, the choice moves to 160. A negative index
        // means no item is left, and the choice stays as it is.
        const int nearest = settings::nearestItem(items, chosen);
        if (nearest >= 0 && leadingInt(items[nearest]) != chosen) {
            title = QString::number(leadingInt(items[nearest]));
            moved = true;
        }
    }
    // The menu is rebuilt even when the choice stands, because the rates on offer may have changed
    // around it.
    setMenu(Setting::AudioBitrate, settings::buildMenu(Setting::AudioBitrate, items, title, joinner_, options_.keepOriginal,
                                                       false, keepOriginalTitle()));
    // An unmoved choice is neither stored nor reported again. A moved one has a title for certain,
    // which the next line relies on.
    if (!moved) return;
    platform::UserDefaults::standard().setString(settings::keyOf(Setting::AudioBitrate, keys()), *title);
    if (selectSettingCallbackBlock_) selectSettingCallbackBlock_(settings::flagOf(Setting::AudioBitrate));
}

// Runs on every keystroke, so the stored number follows the typing as long as it is within bounds.
void SettingWindowController::customValueChange(QWidget* field) {
    auto& defaults = platform::UserDefaults::standard();
    // Only the first keystroke of an edit records the stored value, before anything below
    // overwrites it. An invalid QVariant notes that there was none.
    if (field && !valueBeforeEdit_.contains(field)) {
        const QString key = customKeyOf(field);
        valueBeforeEdit_.insert(field, defaults.hasKey(key) ? QVariant(defaults.integerForKey(key)) : QVariant());
    }
    // A value is stored only inside sane bounds; an empty field forgets it. A value outside them
    // is refused where the user sees it.
    const auto store = [&](kestrel::widgets::RDTextField* edit, const QString& key, int low, int high) {
        if (edit->text().isEmpty()) {
            defaults.removeObjectForKey(key);
            markCustomValue(edit, false, low, high);
            return;
        }
        const int value = fieldNumber(edit);
        const bool accepted = value >= low && value <= high;
        if (accepted) defaults.setInteger(key, value);
        markCustomValue(edit, !accepted, low, high);
    };
    if (field == customVideoBit) {
        store(customVideoBit, kCustomBitrateKey, settings::kMinCustomBitrate, settings::kMaxCustomBitrate);
        if (selectSettingCallbackBlock_) selectSettingCallbackBlock_(kSettingVideoBitrate);
    } else if (field == customWidth || field == customHeight) {
        // Both sides are handled whichever was typed in, so the stored pair follows what the two
        // fields show; an empty one removes its key.
        store(customWidth, kCustomWidthKey, settings::kMinCustomSide, settings::kMaxCustomSide);
        store(customHeight, kCustomHeightKey, settings::kMinCustomSide, settings::kMaxCustomSide);
        if (selectSettingCallbackBlock_) selectSettingCallbackBlock_(kSettingFrameSize);
    }
}

// The mark lives in a property of the field itself; a null field or one never marked counts as not
// refused.
bool SettingWindowController::customValueRefused(const QWidget* field) const {
    return field && field->property("refused").toBool();
}

void SettingWindowController::markCustomValue(kestrel::widgets::RDTextField* field, bool refused, int low, int high) {
    // Only a field that was fine and still is can be skipped. A repeated refusal sets the tool tip
    // again.
    if (customValueRefused(field) == refused && !refused) return;
    field->setProperty("refused", refused);
    const QString border = refused ? QStringLiteral("2px solid rgb(235, 87, 87)") : QStringLiteral("1px solid rgb(49, 60, 72)");
    // The new sheet replaces the whole old one, so colour and background have to be repeated with
    // the border.
    field->setStyleSheet(QStringLiteral("color: rgb(170, 177, 185); background: transparent; border: %1;").arg(border));
    field->setToolTip(refused ? services::localized(QStringLiteral("CustomValueOutOfRangeTip"))
                                    .arg(QString::number(low), QString::number(high))
                              : QString());
}

void SettingWindowController::customValueFinished(kestrel::widgets::RDTextField* field) {
    // Return and the focus leaving both end an edit; only the first finds one to end.
    if (!valueBeforeEdit_.contains(field)) return;
    // Taking the entry out lets the next edit record its own starting value.
    const QVariant before = valueBeforeEdit_.take(field);
    // An accepted or emptied value was already stored or removed while typing, so there is nothing
    // left to do.
    if (!customValueRefused(field)) return;
    // Keystrokes on the way to the refused value may have stored a part of it ("999" of
    // "99999"): the value in force before the edit comes back, and the field shows it. The mark
    // stays to say the typed value was not taken.
    const QString key = customKeyOf(field);
    auto& defaults = platform::UserDefaults::standard();
    if (before.isValid())
        defaults.setInteger(key, before.toInt());
    else
        defaults.removeObjectForKey(key);
    field->setText(before.isValid() ? QString::number(before.toInt()) : QString());
    // Reported once more, because the keystrokes before may have announced a value that has now
    // been taken back.
    if (selectSettingCallbackBlock_) selectSettingCallbackBlock_(field == customVideoBit ? kSettingVideoBitrate : kSettingFrameSize);
}

// Meant for the three custom fields only: whatever is neither the bit rate nor the width field
// gets the height key.
QString SettingWindowController::customKeyOf(const QWidget* field) const {
    return field == customVideoBit ? kCustomBitrateKey : field == customWidth ? kCustomWidthKey : kCustomHeightKey;
}

// Closes this dialog and then asks for the name of a custom profile based on the current one. The
// prompt belongs to this dialog's parent, as the dialog itself is gone from the screen by then.
void SettingWindowController::actionCreateCustomBtn() {
    auto prompt = std::make_unique<InputFileNameWindowController>(parentWidget());
    // Fields holding 1280 and 720 give "custom={1280x720}"; without a video section both places
    // stay empty.
    prompt->setCustomValue(QStringLiteral("custom={%1x%2}")
                               .arg(customWidth ? customWidth->text() : QString(), customHeight ? customHeight->text() : QString()));
    prompt->setBaseProfile(pfPath_.isEmpty() ? defaultProfilePath() : pfPath_, keys());
    // Centres the prompt over this dialog, whose place is read while it is still on the screen.
    const QRect area = geometry();
    prompt->move(area.x() + (area.width() - prompt->width()) / 2, area.y() + (area.height() - prompt->height()) / 2);
    hide();
    done(QDialog::Accepted);
    // The prompt is destroyed when this method returns, so a runner has to finish with it before
    // returning and must not keep the pointer.
    if (promptRunner_) promptRunner_(prompt.get());
}

}  // namespace exportkit
