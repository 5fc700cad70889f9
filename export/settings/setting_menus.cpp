/*
 * Builds the contents and the selected index of the output dialog's pop-ups and translates a
 * picked title back into the value to store. readProfileOptions reads the item lists and
 * preselections from a profile file, and buildMenu turns one list into titles with units and finds
 * the index to select. The order of the Setting enumerators ties everything together: it indexes
 * the lists and key tables and gives the flag bits. Selected indexes count the Keep Original item
 * in front, so the rules that add it and those that offset the selection must change together.
 */
#include "export/settings/setting_menus.h"

#include "export/profiles/ini_document.h"
#include "export/profiles/profile_tree.h"
#include "export/profiles/target_properties.h"
#include "export/settings/setting_values.h"

#include <QFileInfo>
#include <cstdlib>

namespace exportkit::settings {
namespace {

// The enumerator's position is the index into kAllSettings, ProfileOptions and the key tables
// below, so a reordered enum needs all of them reordered.
size_t indexOf(Setting setting) { return static_cast<size_t>(setting); }

bool isBlank(const std::optional<QString>& title) { return !title || *title == QLatin1String(" "); }

// Whether the Keep Original item leads the menu.
bool hasKeepOriginalItem(Setting setting, bool joinner, bool keepOriginalProfile, bool onOpening) {
    // The codec menus get the item just for the Keep Original profile while the dialog opens; the
    // other menus have it in the editor and not in the joiner.
    if (setting == Setting::VideoCodec || setting == Setting::AudioCodec) return keepOriginalProfile && onOpening;
    return !joinner;
}

// Compares whole numbers, so units and fractions do not matter: "29.97" finds an item "29". The
// first of several equal items wins.
int integerMatch(const QStringList& items, const QString& title) {
    const int wanted = leadingInt(title);
    for (int i = 0; i < items.size(); ++i)
        if (leadingInt(items[i]) == wanted) return i;
    return -1;
}

int selectionFor(Setting setting, const QStringList& items, const std::optional<QString>& title, bool joinner,
                 bool onOpening) {
    // The editor's menus for the non-codec settings start with Keep Original, which moves each
    // listed item down by one.
    const int offset = joinner ? 0 : 1;
    const int n = static_cast<int>(items.size());
    switch (setting) {
    case Setting::VideoCodec: {
        if (isBlank(title)) return 0;
        QString wanted = *title;
        // The lists from readProfileOptions have no spaces inside their items, so the title must
        // lose its own to be found.
        if (onOpening) wanted.remove(QLatin1Char(' '));
        return std::max(0, static_cast<int>(items.indexOf(wanted)));
    }
    case Setting::AudioCodec:
        return isBlank(title) ? 0 : std::max(0, static_cast<int>(items.indexOf(*title)));
    case Setting::FrameSize: {
        const int fallback = joinner ? n / 2 : 0;
        if (isBlank(title)) return fallback;
        // Custom is appended after the n items, so its index is n in the joiner and n + 1 in the
        // editor.
        if (*title == kCustomValue) return onOpening ? n + offset : fallback;
        const int at = static_cast<int>(items.indexOf(*title));
        return at >= 0 ? at + offset : fallback;
    }
    case Setting::Channels: {
        const int at = isBlank(title) ? -1 : static_cast<int>(items.indexOf(*title));
        return at >= 0 ? at + offset : 0;
    }
    case Setting::VideoBitrate:
        // Just the joiner's bit rate menu ends with Custom; in the editor a custom rate selects
        // the first item.
        if (!isBlank(title) && *title == kCustomValue) return joinner ? n : 0;
        [[fallthrough]];
    case Setting::FrameRate:
    case Setting::SampleRate:
    case Setting::AudioBitrate: {
        // When the joiner's defaults are filled in, an open frame rate selects the middle of the
        // list: index 2 of five items.
        const int fallback = (setting == Setting::FrameRate && !onOpening && joinner) ? n / 2 : 0;
        if (isBlank(title)) return fallback;
        const int at = integerMatch(items, *title);
        return at >= 0 ? at + offset : fallback;
    }
    }
    return 0;
}

}  // namespace

// The four video settings come first in the enum.
bool isVideoSetting(Setting setting) { return indexOf(setting) < 4; }

// Must agree with SettingFlag, which applySettingChange switches on: AudioCodec has index 4 and
// gives 16, the value of kSettingAudioCodec.
int flagOf(Setting setting) { return 1 << indexOf(setting); }

QString keyOf(Setting setting, const ChoiceKeys& keys) {
    const std::array<QString, 8> names = {keys.vcodec,  keys.resolution, keys.framerate,   keys.bitrate,
                                          keys.acodec,  keys.achannel,   keys.asamplerate, keys.abitrate};
    return names[indexOf(setting)];
}

QString profileKeyOf(Setting setting) {
    static const std::array<QString, 8> names = {QStringLiteral("vcodec"), QStringLiteral("s"),  QStringLiteral("r"),
                                                 QStringLiteral("b"),      QStringLiteral("acodec"), QStringLiteral("ac"),
                                                 QStringLiteral("ar"),     QStringLiteral("ab")};
    return names[indexOf(setting)];
}

// The leading blank belongs to the unit: storedValueForTitle cuts where the unit starts, so the
// stored number has no trailing space.
QString unitOf(Setting setting) {
    switch (setting) {
    case Setting::FrameRate: return QStringLiteral(" fps");
    case Setting::VideoBitrate:
    case Setting::AudioBitrate: return QStringLiteral(" kbps");
    case Setting::SampleRate: return QStringLiteral(" hz");
    default: return QString();
    }
}

ProfileOptions readProfileOptions(const QString& pfPath) {
    ProfileOptions options;
    options.keepOriginal = QFileInfo(pfPath).completeBaseName() == kKeepOriginalProfile;
    IniDocument file;
    file.load(pfPath);
    for (Setting setting : kAllSettings) {
        // The list and the selection come from the same text. An absent key reads as empty and
        // gives an empty list and no selection.
        const QString value = file.value(QStringLiteral("Parameter"), profileKeyOf(setting)).value_or(QString());
        options.items[indexOf(setting)] = resultContentStrForArr(value).value_or(QStringList());
        options.selected[indexOf(setting)] = resultSelectItemTitleForContentStr(value);
    }
    return options;
}

// In the editor, items 24, 30 and 60 with the title "30" give Keep Original, "24 fps", "30 fps",
// "60 fps" and the index 2.
SettingMenu buildMenu(Setting setting, const QStringList& items, const std::optional<QString>& title, bool joinner,
                      bool keepOriginalProfile, bool onOpening, const QString& keepOriginalTitle) {
    SettingMenu menu;
    if (hasKeepOriginalItem(setting, joinner, keepOriginalProfile, onOpening)) menu.titles.append(keepOriginalTitle);
    for (QString item : items) {
        item.remove(QLatin1Char('"'));
        if (item.isEmpty()) continue;
        menu.titles.append(item + unitOf(setting));
    }
    if (setting == Setting::FrameSize || (setting == Setting::VideoBitrate && joinner)) menu.titles.append(kCustomValue);
    // The upper bound is held at 0 or more because std::clamp needs its bounds in order, even for
    // an empty menu.
    menu.selected = std::clamp(selectionFor(setting, items, title, joinner, onOpening), 0,
                               std::max(0, static_cast<int>(menu.titles.size()) - 1));
    return menu;
}

QStringList itemsTaken(const QStringList& items, const std::function<bool(int kbps)>& takes) {
    QStringList taken;
    for (const QString& item : items)
        if (takes(leadingInt(item))) taken.append(item);
    return taken.isEmpty() ? items : taken;
}

// The result does not depend on the list's order: 160 lies 32 from both 128 and 192, and 128 is
// picked wherever it stands. The test for nearest < 0 must come first, since it keeps items[-1]
// from being read.
int nearestItem(const QStringList& items, int wanted) {
    int nearest = -1;
    for (int i = 0; i < items.size(); ++i) {
        const int distance = std::abs(leadingInt(items[i]) - wanted);
        if (nearest < 0 || distance < std::abs(leadingInt(items[nearest]) - wanted) ||
            (distance == std::abs(leadingInt(items[nearest]) - wanted) && leadingInt(items[i]) < leadingInt(items[nearest])))
            nearest = i;
    }
    return nearest;
}

// "128 kbps" becomes "128". Titles without a unit, such as sizes, codecs and Custom, are stored
// unchanged.
std::optional<QString> storedValueForTitle(Setting setting, const QString& title, const QString& keepOriginalTitle) {
    if (title == keepOriginalTitle) return std::nullopt;
    const QString unit = unitOf(setting);
    if (!unit.isEmpty() && title.contains(unit)) return title.left(title.indexOf(unit));
    return title;
}

}  // namespace exportkit::settings
