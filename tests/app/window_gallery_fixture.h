#pragma once
// The fixture of the all-windows tests: one window of the gallery in one interface language.
// A process keeps one gallery for as long as its tests ask for the same language (its clip,
// picture and home screen are made once, and the windows open one after another from it, as a
// person opens them); a test in another language builds a new one. English is stored again
// when the suite ends.
#include "tests/app/window_gallery.h"

#include "services/language.h"

#include <gtest/gtest.h>
#include <string>
#include <tuple>

class QWidget;

namespace kestrel::test {

using WindowInLanguage = std::tuple<int, std::string>;

class GalleryWindowTest : public ::testing::TestWithParam<WindowInLanguage> {
public:
    static void TearDownTestSuite();

protected:
    void SetUp() override;
    void TearDown() override;
    int language() const { return std::get<0>(GetParam()); }
    const std::string& windowName() const { return std::get<1>(GetParam()); }
    bool rightToLeft() const;
    // "de, joiner": the language and the window, for messages.
    std::string state() const;
    // Opens and shows the test's window; nullptr when it did not open.
    QWidget* openWindow();
};

// "de_joiner": the case's name.
std::string galleryCaseName(const ::testing::TestParamInfo<WindowInLanguage>& info);

}  // namespace kestrel::test

// Instantiates a fixture derived from GalleryWindowTest for every window in every language.
#define KESTREL_EVERY_GALLERY_WINDOW(Fixture)                                                                           \
    INSTANTIATE_TEST_SUITE_P(AllWindows, Fixture,                                                                      \
                             ::testing::Combine(::testing::Range(0, ::services::Language::kLanguageCount),          \
                                                ::testing::ValuesIn(::kestrel::test::galleryWindowNames())),       \
                             ::kestrel::test::galleryCaseName)
