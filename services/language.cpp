/*
 * Turns the stored language number into a folder name, and a key into text from that folder's
 * strings table. Text lookups read the stored number on every call, so they follow a switch by
 * themselves. setLanguage handles what lasts between calls: it reads the table ahead, records the
 * attached folder and swaps Qt's translator. That record and the translator share one mutex, which
 * the text lookups do not take.
 */
#include "services/language.h"

#include "platform/user_defaults.h"
#include "services/strings_table_cache.h"

#include <QCoreApplication>
#include <QDir>
#include <QLibraryInfo>
#include <QTranslator>
#include <algorithm>
#include <mutex>

#ifndef KESTREL_VERSION
#error "KESTREL_VERSION must be defined by the build"
#endif

namespace services {

namespace {

// The position is the stored number, so the order must not change. kQtLocales runs parallel: "de"
// stands at 4 in both.
constexpr const char* kNineLanguageFolders[Language::kLanguageCount] = {
    "en", "zh-Hans", "zh-Hant", "fr", "de", "ja", "es", "pt-PT", "ar"};
// Older builds shipped four languages; a strings table without "LangeuageItem4" is one of them.
constexpr const char* kFourLanguageFolders[Language::kLanguageCount] = {
    "en", "zh-Hant", "fr", "ja", "en", "en", "en", "en", "en"};
// Qt's own translations ("qtbase_<locale>") for each folder, so standard dialogs follow the choice.
constexpr const char* kQtLocales[Language::kLanguageCount] = {
    "en", "zh_CN", "zh_TW", "fr", "de", "ja", "es", "pt_PT", "ar"};

const QString kMainTable = QStringLiteral("Main.strings");

qint64 storedLanguageIndex() {
    return platform::UserDefaults::standard().integerForKey(QStringLiteral("AppLanguage"));
}

QString folderFor(int index, bool fourLanguageList) {
    const int usable = fourLanguageList ? 4 : Language::kLanguageCount;
    // Number 0, negative numbers and numbers past the list in use all end as "en". Number 5 gives
    // "ja" from the nine folders, but "en" from the four.
    if (index < 1 || index >= usable) return QStringLiteral("en");
    return QString::fromLatin1(fourLanguageList ? kFourLanguageFolders[index] : kNineLanguageFolders[index]);
}

QString tablePath(const QString& folder) {
    return Language::resourcesPath() + "/" + folder + ".lproj/" + kMainTable;
}

bool languageFolderExists(const QString& folder) {
    return QDir(Language::resourcesPath() + "/" + folder + ".lproj").exists();
}

// What setLanguage attached: the folder name and Qt's translator for it.
struct AttachedLanguage {
    std::mutex mutex;
    QString folder;
    std::unique_ptr<QTranslator> qtTranslator;
};

AttachedLanguage& attached() {
    static AttachedLanguage instance;
    return instance;
}

// The caller holds state.mutex.
void installQtTranslation(AttachedLanguage& state, const QString& folder) {
    // The old translator goes before the early returns below, so a switch to English leaves none
    // installed.
    if (state.qtTranslator) {
        QCoreApplication::removeTranslator(state.qtTranslator.get());
        state.qtTranslator.reset();
    }
    // Qt's source texts are English already, so "en" needs no table.
    if (!QCoreApplication::instance() || folder.isEmpty() || folder == "en") return;
    const int index = int(std::find(std::begin(kNineLanguageFolders), std::end(kNineLanguageFolders), folder) -
                          std::begin(kNineLanguageFolders));
    // A folder not in the list makes find return the end, which is index 9.
    if (index >= Language::kLanguageCount) return;
    const QString file = Language::qtTranslationFile(QString::fromLatin1(kQtLocales[index]),
                                                     QLibraryInfo::path(QLibraryInfo::TranslationsPath));
    auto translator = std::make_unique<QTranslator>();
    if (!file.isEmpty() && translator->load(file)) {
        QCoreApplication::installTranslator(translator.get());
        // Installing does not pass ownership to the application, so the state keeps the translator
        // alive until the next switch.
        state.qtTranslator = std::move(translator);
    }
}

}  // namespace

QString Language::qtTranslationFile(const QString& locale, const QString& folder) {
    const QDir dir(folder);
    const auto file = [&](const QString& name) { return QStringLiteral("qtbase_") + name + QStringLiteral(".qm"); };
    if (dir.exists(file(locale))) return dir.filePath(file(locale));
    // Qt does not ship every country's table of a language (Portuguese comes as pt_BR alone):
    // the language's own, else another country's, rather than English in a translated window.
    const QString language = locale.section(QLatin1Char('_'), 0, 0);
    if (dir.exists(file(language))) return dir.filePath(file(language));
    // Sorting by name makes the choice the same on every run when several countries match.
    const QStringList others = dir.entryList({file(language + QStringLiteral("_*"))}, QDir::Files, QDir::Name);
    return others.isEmpty() ? QString() : dir.filePath(others.first());
}

int Language::currentLanguageIndex() {
    // Clamped as 64 bits before narrowing: 4294967296 becomes 8, where a plain cast to int would
    // give 0.
    return int(std::clamp<qint64>(storedLanguageIndex(), 0, kLanguageCount - 1));
}

QString Language::languageFolder(int index) {
    return folderFor(std::clamp(index, 0, kLanguageCount - 1), false);
}

QString Language::localizedStringForKey(const QString& key, const QString& value) {
    const QString folder = folderFor(currentLanguageIndex(), kLanguageCount == 4);
    QString fallback = value;
    auto table = cachedStringsTable(tablePath(folder));
    // A missing table in an existing folder does not bring in English: the caller's value answers,
    // or the key if that is empty. Only a missing folder leads to the base table.
    if (!table && !languageFolderExists(folder)) {
        // No such language folder: the base table answers, and it takes no fallback value.
        table = cachedStringsTable(tablePath(QStringLiteral("en")));
        fallback.clear();
    }
    if (table) {
        const auto found = table->constFind(key);
        // An entry whose text is empty is returned empty; the key stands in only for a missing
        // entry.
        if (found != table->constEnd()) return found.value();
    }
    return fallback.isEmpty() ? key : fallback;
}

void Language::setLanguage() {
    // The table tells which list it was written for.
    const QString probeKey = QStringLiteral("LangeuageItem4");
    // A lookup without a fallback returns the key itself on a miss, so equality means that no text
    // was found for the probe.
    const bool fourLanguageList = localizedStringForKey(probeKey) == probeKey;
    const QString folder = folderFor(currentLanguageIndex(), fourLanguageList);
    const QString attach = languageFolderExists(folder) ? folder : QString();
    (void)cachedStringsTable(tablePath(folder));  // read it now rather than at the first text

    AttachedLanguage& state = attached();
    // Taken only after the table has been read, so attachedLanguageFolder does not wait for that
    // reading.
    const std::lock_guard<std::mutex> lock(state.mutex);
    state.folder = attach;
    installQtTranslation(state, attach);
}

QString Language::attachedLanguageFolder() {
    AttachedLanguage& state = attached();
    const std::lock_guard<std::mutex> lock(state.mutex);
    return state.folder;
}

bool Language::isEnglishLanguage() {
    // Negative numbers count as English, in line with the clamp to 0 in currentLanguageIndex.
    return std::min<qint64>(storedLanguageIndex(), kLanguageCount - 1) < 1;
}

bool Language::isalaboLanguage() {
    // Relies on "ar" being the last folder; a language added after it would break this test.
    return currentLanguageIndex() == kLanguageCount - 1;
}

QString Language::getCurrentVersion() {
    // QStringLiteral needs a string literal, so the build must define the macro with its quotes.
    return QStringLiteral(KESTREL_VERSION);
}

QString Language::getCurrentBundleIdentifier() {
    return QStringLiteral(KESTREL_BUNDLE_IDENTIFIER);
}

}  // namespace services
