// The export dialogs and format bars are tested as the program shows them: with the look main
// installs application-wide before the first window (style, palette, and the pop-up placement
// that moves every menu as it opens).
#include "widgets/dialogs/dark_look.h"

#include <gtest/gtest.h>

namespace {

class ProgramLook : public ::testing::Environment {
public:
    void SetUp() override { kestrel::widgets::applyDarkLook(); }
};

[[maybe_unused]] ::testing::Environment* const programLook = ::testing::AddGlobalTestEnvironment(new ProgramLook);

}  // namespace
