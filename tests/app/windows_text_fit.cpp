// Every window of the gallery (home, dialogs, the editor on each tile's tool, every tool window)
// in every interface language: each shown text has room for itself, stays clear of other
// controls, and reads right to left inside its control in Arabic while the window keeps its
// layout (the shared check of tests/support/text_fit.h). The screenshot program renders the
// same windows.
#include "tests/app/window_gallery_fixture.h"
#include "tests/support/text_fit.h"

#include "export/ui/output_format_bar.h"
#include "services/language.h"
#include "widgets/zor_button.h"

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

    // The format bar's header reads in the window's language: its title as the language's table
    // words it, never the English title in another language.
    const bool english = services::Language::languageFolder(language()) == QLatin1String("en");
    const QString title = services::localized(QStringLiteral("FormatBarTargetFormat")).arg(QString());
    for (const auto* bar : window->findChildren<exportkit::OutputFormatBar*>()) {
        const QString shown = bar->showFunctionBtn()->contentTitle();
        EXPECT_TRUE(shown.startsWith(title)) << state() << ": the format bar's header reads \"" << shown.toStdString()
                                             << "\", not \"" << title.toStdString() << "...\"";
        if (!english) { EXPECT_FALSE(shown.startsWith(QLatin1String("Target Format"))) << state() << ": header \"" << shown.toStdString() << "\""; }
    }
}

KESTREL_EVERY_GALLERY_WINDOW(WindowsTextFit);

}  // namespace
}  // namespace kestrel::test
