// Every window of the gallery (home, dialogs, the editor on each tile's tool, every tool window)
// in every interface language: each shown text has room for itself, stays clear of other
// controls, and reads right to left inside its control in Arabic while the window keeps its
// layout (the shared check of tests/support/text_fit.h). The screenshot program renders the
// same windows.
#include "tests/app/window_gallery_fixture.h"
#include "tests/support/text_fit.h"

#include "export/ui/output_format_bar.h"

#include <QWidget>
#include <gtest/gtest.h>

namespace kestrel::test {
namespace {

class WindowsTextFit : public GalleryWindowTest {};

TEST_P(WindowsTextFit, EveryTextFits) {
    QWidget* window = openWindow();
    ASSERT_NE(window, nullptr) << windowName() << " did not open";
    TextFitRules rules;
    // The output-format bar has its own check (it scrolls its profiles and cuts long names).
    for (auto* bar : window->findChildren<exportkit::OutputFormatBar*>()) rules.skipped << bar;
    rules.rightToLeft = rightToLeft();
    EXPECT_GE(expectTextsFit(window, state(), rules), 1) << state() << " shows no text";
}

KESTREL_EVERY_GALLERY_WINDOW(WindowsTextFit);

}  // namespace
}  // namespace kestrel::test
