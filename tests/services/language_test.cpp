// Text and picture lookups against a Resources folder built by the test (KESTREL_RESOURCES).
#include "platform/user_defaults.h"
#include "services/language.h"
#include "tests/support/temp_dir.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QPixmap>
#include <QRegularExpression>
#include <gtest/gtest.h>
#include <cstdlib>

using services::Language;

namespace {

// A failed ASSERT leaves only this helper, not the test that called it, but the test is still
// marked as failed. The file is flushed and closed when it goes out of scope, so the lookup reads
// complete bytes.
void writeFile(const QString& path, const QByteArray& bytes) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

// The format is given and not taken from the suffix, so a path ending in .bmp receives PNG data.
void writePicture(const QString& path, int width, int height) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QImage image(width, height, QImage::Format_ARGB32);
    image.fill(Qt::red);
    ASSERT_TRUE(image.save(path, "PNG"));
}

void setLanguageIndex(qint64 index) { platform::UserDefaults::standard().setInteger("AppLanguage", index); }

// Each test gets its own empty Resources folder, named by the environment variable, and starts
// with no stored language. Both settings are shared by the whole process, so TearDown has to undo
// them.
class LanguageTest : public ::testing::Test {
protected:
    void SetUp() override {
        root_ = QString::fromStdString(dir_.path());
        // Read before the variable is replaced. An unset variable reads as empty, and TearDown
        // then unsets it again.
        previousResources_ = qgetenv("KESTREL_RESOURCES");
        setenv("KESTREL_RESOURCES", dir_.path().c_str(), 1);
        platform::UserDefaults::standard().removeObjectForKey("AppLanguage");
    }
    void TearDown() override {
        // Back to the build's Resources for the tests that follow in this program.
        if (previousResources_.isEmpty()) unsetenv("KESTREL_RESOURCES");
        else setenv("KESTREL_RESOURCES", previousResources_.constData(), 1);
        platform::UserDefaults::standard().removeObjectForKey("AppLanguage");
    }
    // One table per language folder; the text of "Greeting" names the folder.
    void writeNineTables(bool withFourthLanguageItem = true) {
        // The folder names come from Language itself, so each table sits where the lookup for that
        // index expects it.
        for (int i = 0; i < Language::kLanguageCount; ++i) {
            const QString folder = Language::languageFolder(i);
            QByteArray table = "\"Greeting\" = \"hello " + folder.toUtf8() + "\";\n";
            // The misspelt key is the one the lookup knows; its presence tells the nine-language
            // list from the four-language one.
            if (withFourthLanguageItem) table += "\"LangeuageItem4\" = \"Deutsch\";\n";
            writeFile(root_ + "/" + folder + ".lproj/Main.strings", table);
        }
    }
    QString bundle() const { return root_ + "/Settings.bundle/"; }

    // Holds the folder for the length of one test; root_ is its path and can be pointed elsewhere
    // by a test.
    kestrel::test::TempDir dir_;
    QString root_;
    QByteArray previousResources_;
};

}  // namespace

// Only the stored index changes between the calls. The text must follow without a call to
// setLanguage(), so the choice must not be kept from an earlier lookup.
TEST_F(LanguageTest, TextFollowsTheStoredLanguageAtEveryCall) {
    writeNineTables();
    // Written out, not taken from Language, because stored indexes depend on this order.
    const char* const folders[] = {"en", "zh-Hans", "zh-Hant", "fr", "de", "ja", "es", "pt-PT", "ar"};
    for (int i = 0; i < 9; ++i) {
        setLanguageIndex(i);
        EXPECT_EQ(services::localized("Greeting"), QString("hello ") + folders[i]) << i;
        EXPECT_EQ(Language::languageFolder(i), folders[i]);
    }
}

// An index below the range counts as 0 and one above it as the last, so 12 gives 8, Arabic, which
// is also the one right-to-left case here. Without a stored value the language is English.
TEST_F(LanguageTest, StoredIndexIsClamped) {
    writeNineTables();
    struct Case {
        bool stored;
        qint64 value;
        const char* text;
        bool english;
        bool rightToLeft;
        int index;
    };
    const Case cases[] = {
        {false, 0, "hello en", true, false, 0},
        {true, -1, "hello en", true, false, 0},
        {true, 12, "hello ar", false, true, 8},
        {true, 8, "hello ar", false, true, 8},
        {true, 3, "hello fr", false, false, 3},
    };
    for (const Case& c : cases) {
        // Removing the key is not the same as storing 0; the first case checks a setting that was
        // never made.
        if (c.stored)
            setLanguageIndex(c.value);
        else
            platform::UserDefaults::standard().removeObjectForKey("AppLanguage");
        EXPECT_EQ(services::localized("Greeting"), c.text) << c.value;
        EXPECT_EQ(Language::isEnglishLanguage(), c.english) << c.value;
        EXPECT_EQ(Language::isalaboLanguage(), c.rightToLeft) << c.value;
        EXPECT_EQ(Language::currentLanguageIndex(), c.index) << c.value;
    }
}

TEST_F(LanguageTest, MissingKeysAndFoldersFallBack) {
    writeFile(root_ + "/en.lproj/Main.strings", "\"Greeting\" = \"hello en\";\n");
    writeFile(root_ + "/fr.lproj/Main.strings", "\"Greeting\" = \"bonjour\";\n");

    setLanguageIndex(3);
    // The French table exists, so a key it lacks gives the key itself, or the given value when one
    // was passed.
    EXPECT_EQ(services::localized("Greeting"), "bonjour");
    EXPECT_EQ(services::localized("No such key"), "No such key");
    EXPECT_EQ(Language::localizedStringForKey("No such key", "given value"), "given value");

    // No German folder: the base (English) table answers, and the given value is not used.
    setLanguageIndex(4);
    EXPECT_EQ(services::localized("Greeting"), "hello en");
    EXPECT_EQ(Language::localizedStringForKey("No such key", "given value"), "No such key");
}

// Unlike the text lookup, the attached folder changes only when setLanguage() is called, so each
// change below is followed by that call.
TEST_F(LanguageTest, SetLanguageAttachesTheChosenFolder) {
    writeNineTables(true);
    setLanguageIndex(2);
    Language::setLanguage();
    EXPECT_EQ(Language::attachedLanguageFolder(), "zh-Hant");

    // A table without "LangeuageItem4" was written for the four-language list: index 2 is French.
    kestrel::test::TempDir older;
    setenv("KESTREL_RESOURCES", older.path().c_str(), 1);
    // writeNineTables() writes below root_, so it has to move together with the variable.
    root_ = QString::fromStdString(older.path());
    // All nine folders are there again; only the missing item makes index 2 mean French and not
    // zh-Hant.
    writeNineTables(false);
    Language::setLanguage();
    EXPECT_EQ(Language::attachedLanguageFolder(), "fr");
    // Index 6 lies outside the four-language list and falls back to English.
    setLanguageIndex(6);
    Language::setLanguage();
    EXPECT_EQ(Language::attachedLanguageFolder(), "en");

    // A folder that is not there attaches nothing.
    QDir(root_ + "/en.lproj").removeRecursively();
    Language::setLanguage();
    EXPECT_EQ(Language::attachedLanguageFolder(), "");
}

// Every picture has a size of its own within its group, so the size tells which file answered.
TEST_F(LanguageTest, PicturesFallBackThroughPngAndScaledNames) {
    writePicture(bundle() + "ZantImage/Main/onlyDouble@2x.png", 40, 20);
    writePicture(bundle() + "ZantImage/Main/both.png", 10, 10);
    writePicture(bundle() + "ZantImage/Main/both@2x.png", 20, 20);
    writePicture(bundle() + "ZantImage/Main/triple@3x.png", 30, 30);
    writePicture(bundle() + "ZantImage/Main/triple@2x.png", 20, 20);
    writePicture(bundle() + "ZantImage/Reverse/imgProfile.bmp", 8, 4);  // PNG data under a .bmp name

    // Only the @2x file exists. The image keeps its 40x20 pixels and gets ratio 2, so it is laid
    // out as 20x10.
    const QImage doubled = Language::imageWithfileName("ZantImage/Main/onlyDouble");
    ASSERT_FALSE(doubled.isNull());
    EXPECT_EQ(doubled.size(), QSize(40, 20));
    EXPECT_EQ(doubled.devicePixelRatio(), 2.0);
    const QPixmap pixmap = Language::pixmapWithfileName("ZantImage/Main/onlyDouble");
    EXPECT_EQ(pixmap.deviceIndependentSize(), QSizeF(20, 10));

    // Without a suffix the plain PNG comes before the scaled ones, and @3x comes before @2x.
    EXPECT_EQ(Language::imageWithfileName("ZantImage/Main/both").size(), QSize(10, 10));
    EXPECT_EQ(Language::imageWithfileName("ZantImage/Main/triple").size(), QSize(30, 30));
    EXPECT_EQ(Language::imageWithfileName("ZantImage/Main/both@2x.png").size(), QSize(20, 20));
    // The content decides how the file is decoded, not its suffix.
    EXPECT_EQ(Language::imageWithfileName("ZantImage/Reverse/imgProfile.bmp").size(), QSize(8, 4));
    EXPECT_TRUE(Language::imageWithfileName("ZantImage/Main/none").isNull());
    EXPECT_TRUE(Language::pixmapWithfileName("ZantImage/Main/none").isNull());
    EXPECT_TRUE(Language::imageWithfileName("").isNull());

    // The bundle-object form takes the name exactly as given.
    EXPECT_TRUE(Language::bundleImageWithfileName("ZantImage/Main/onlyDouble").isNull());
    EXPECT_EQ(Language::bundleImageWithfileName("ZantImage/Main/onlyDouble@2x.png").size(), QSize(40, 20));

    // The path form looks for the exact name too and answers an empty text when there is no such
    // file.
    EXPECT_EQ(Language::pathWithfileName("ZantImage/Main/both.png"), bundle() + "ZantImage/Main/both.png");
    EXPECT_EQ(Language::pathWithfileName("ZantImage/Main/both"), "");
    EXPECT_EQ(Language::resourceBundlePath() + "/", bundle());
}

// Pictures are read and made into pixmaps once; a file written again since shows its new picture.
TEST_F(LanguageTest, APictureWrittenAgainShowsItsNewPicture) {
    const QString path = bundle() + "ZantImage/Main/changing.png";
    writePicture(path, 10, 10);
    // This first lookup is the one that may be kept; the file is then replaced under the same
    // path.
    const QPixmap first = Language::pixmapWithfileName("ZantImage/Main/changing.png");
    ASSERT_EQ(first.size(), QSize(10, 10));
    EXPECT_EQ(first.toImage().pixelColor(5, 5), QColor(Qt::red));

    // Size and colour both differ from the first picture, so neither an old size nor old pixels
    // could pass.
    QImage blue(12, 8, QImage::Format_ARGB32);
    blue.fill(Qt::blue);
    ASSERT_TRUE(blue.save(path, "PNG"));
    const QPixmap second = Language::pixmapWithfileName("ZantImage/Main/changing.png");
    EXPECT_EQ(second.size(), QSize(12, 8));
    EXPECT_EQ(second.toImage().pixelColor(5, 5), QColor(Qt::blue));
    // The pixmap handed out before keeps its picture.
    EXPECT_EQ(first.toImage().pixelColor(5, 5), QColor(Qt::red));
}

// Two or three groups of digits are accepted as a version. A ratio text needs exactly two numbers
// around one colon; anything else, and a zero divisor, gives 0.
TEST(LanguageInfo, VersionAndRatios) {
    EXPECT_TRUE(QRegularExpression("^\\d+\\.\\d+(\\.\\d+)?$").match(Language::getCurrentVersion()).hasMatch())
        << Language::getCurrentVersion().toStdString();
    EXPECT_FALSE(Language::getCurrentBundleIdentifier().isEmpty());

    struct Case {
        const char* text;
        double ratio;
    };
    // The expected values go through float as the result does: double(2.35f) is about 2.3499999,
    // too far from 2.35 for EXPECT_DOUBLE_EQ.
    const Case cases[] = {
        {"16:9", double(16.0f) / double(9.0f)}, {"4:3", double(4.0f) / double(3.0f)}, {"1:1", 1.0},
        {"2.35:1", double(2.35f)}, {" 9 :16", double(9.0f) / double(16.0f)}, {"4", 0}, {"", 0},
        {"16:9:1", 0}, {"a:b", 0}, {"16:0", 0}, {"16:", 0},
    };
    for (const Case& c : cases) EXPECT_DOUBLE_EQ(services::ratioValue(c.text), c.ratio) << c.text;
    EXPECT_EQ(services::charValue(QString::fromUtf8("d\xC3\xA9j\xC3\xA0")), QByteArray("d\xC3\xA9j\xC3\xA0"));
}

// Qt's table for a locale: the locale's own, else its language's, else another country's of the
// language (Qt ships Portuguese as pt_BR alone), never another language's.
TEST(QtTranslationFile, TheNearestTableOfTheLanguage) {
    kestrel::test::TempDir dir;
    const QString folder = QString::fromStdString(dir.path());
    // The files hold one byte and are no real tables, so the choice must come from the names
    // alone.
    for (const char* name : {"qtbase_pt_BR.qm", "qtbase_de.qm", "qtbase_zh_CN.qm", "qtbase_zh_TW.qm", "qtbase_es.qm", "qtbase_es_AR.qm"})
        writeFile(folder + "/" + name, "x");
    struct Case {
        const char* locale;
        const char* file;  // empty: none
    };
    // es_MX takes the plain Spanish table although es_AR is there too. "p" must not match
    // Portuguese just because the letters begin alike.
    for (const Case& c : {Case{"pt_PT", "qtbase_pt_BR.qm"}, Case{"de", "qtbase_de.qm"}, Case{"zh_TW", "qtbase_zh_TW.qm"},
                          Case{"es_MX", "qtbase_es.qm"}, Case{"fr", ""}, Case{"p", ""}}) {
        const QString found = Language::qtTranslationFile(QString::fromLatin1(c.locale), folder);
        // An empty path has an empty file name, so the cases without a table compare equal to "".
        EXPECT_EQ(QFileInfo(found).fileName(), QString::fromLatin1(c.file)) << c.locale;
    }
}
