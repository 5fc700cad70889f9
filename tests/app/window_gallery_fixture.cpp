/*
 * Lends each parameterised test one window of a gallery shared by the whole process. SetUp()
 * builds the gallery when there is none in the test's language, openWindow() opens the window from
 * it, and TearDown() closes only the window, so the gallery serves the next test.
 */
#include "tests/app/window_gallery_fixture.h"

#include "platform/user_defaults.h"

#include <QGuiApplication>
#include <memory>

namespace kestrel::test {

namespace {

struct LanguageGallery {
    std::unique_ptr<WindowGallery> gallery;
    int language = -1;
};

LanguageGallery& shared() {
    static LanguageGallery current;
    return current;
}

void useLanguage(int language) {
    platform::UserDefaults::standard().setInteger(QStringLiteral("AppLanguage"), language);
    services::Language::setLanguage();
    // As the application does: Qt's own Arabic translation would mirror whole windows.
    QGuiApplication::setLayoutDirection(Qt::LeftToRight);
}

}  // namespace

void GalleryWindowTest::SetUp() {
    LanguageGallery& current = shared();
    if (current.gallery && current.language == language()) return;
    // The windows are built in the language chosen before them.
    current.gallery.reset();
    current.language = -1;
    useLanguage(language());
    current.gallery = std::make_unique<WindowGallery>();
    current.language = language();
}

void GalleryWindowTest::TearDown() {
    if (shared().gallery) shared().gallery->close();
}

void GalleryWindowTest::TearDownTestSuite() {
    shared().gallery.reset();
    shared().language = -1;
    platform::UserDefaults::standard().setInteger(QStringLiteral("AppLanguage"), 0);
    services::Language::setLanguage();
}

bool GalleryWindowTest::rightToLeft() const { return services::Language::languageFolder(language()) == QStringLiteral("ar"); }

std::string GalleryWindowTest::state() const {
    return services::Language::languageFolder(language()).toStdString() + ", " + windowName();
}

QWidget* GalleryWindowTest::openWindow() { return shared().gallery ? shared().gallery->open(windowName()) : nullptr; }

std::string galleryCaseName(const ::testing::TestParamInfo<WindowInLanguage>& info) {
    // Test names may hold only letters, digits and underscores, so a folder like pt-BR would give
    // pt_BR_joiner.
    return services::Language::languageFolder(std::get<0>(info.param)).replace('-', '_').toStdString() + "_" +
           std::get<1>(info.param);
}

}  // namespace kestrel::test
