// Every window of the gallery on a laptop screen (1280 x 720, and 1024 x 768 and 1024 x 600), in
// every interface language: with its output-format bar unfolded as a person unfolds it (a click
// on the bar's header), the window and every shown button, field, tab and slider lie wholly on
// the screen's free area and inside their window's edges, and every text still fits. The window
// is framed (the platform's frame margins, a few pixels here); desktop_frames.cpp opens the tool
// windows under a real window manager's title bars.
// Controls inside a scrolled area count where the area shows them: the area itself is checked. A
// window too large for the screen (1024 x 600) scrolls its content: its controls are checked
// scrolled to. None scrolls sideways.
#include "tests/app/window_controls.h"
#include "tests/app/window_gallery_fixture.h"
#include "tests/support/text_fit.h"
#include "tests/support/user_input.h"

#include "export/ui/output_format_bar.h"
#include "widgets/zor_button.h"

#include <QScreen>
#include <QWidget>
#include <gtest/gtest.h>

namespace kestrel::test {
namespace {


class WindowsOnScreen : public GalleryWindowTest {};

TEST_P(WindowsOnScreen, EveryControlLiesWhollyOnTheScreen) {
    QWidget* window = openWindow();
    ASSERT_NE(window, nullptr) << windowName() << " did not open";
    ASSERT_NE(window->screen(), nullptr);
    const QRect area = window->screen()->availableGeometry();
    ASSERT_LT(area.height(), 780) << "a screen lower than the tool windows are laid out for";
    const std::string state = this->state();

    // The format bar's header names the chosen profile whole, folded and unfolded: the bar has
    // the room, and a cut name is shown only when it has not.
    const auto expectWholeHeaders = [&](const char* when) {
        for (auto* bar : window->findChildren<exportkit::OutputFormatBar*>()) {
            if (!bar->isVisible()) continue;
            const QString shown = bar->showFunctionBtn()->contentTitle();
            EXPECT_FALSE(shown.contains(QChar(0x2026))) << state << ", " << when << ": the format bar's header reads \""
                                                        << shown.toStdString() << "\"";
        }
    };
    expectWholeHeaders("folded");

    // Unfolded as a person unfolds it; a folded bar hides its tabs and profiles.
    for (auto* bar : window->findChildren<exportkit::OutputFormatBar*>()) {
        if (!bar->isVisible() || !bar->folded()) continue;
        // Scrolled to first in a window that scrolls, as a person scrolls to it.
        if (scrolledControls(window).size() > 0) scrollTo(window, bar->showFunctionBtn());
        click(bar->showFunctionBtn());
        letWindowSettle(window);
        EXPECT_FALSE(bar->folded()) << state << ": the format bar's header did not unfold it";
    }
    letWindowSettle(window);
    expectWholeHeaders("unfolded");

    // A screen 1024 wide holds every window's width: nothing is reached only by scrolling
    // sideways (a netbook's low screen may scroll up and down).
    EXPECT_EQ(sidewaysScroll(window), 0) << state << ": the window's content scrolls sideways by " << sidewaysScroll(window)
        << " px in a " << window->width() << " px wide window";
    const QRect frame = window->frameGeometry();
    EXPECT_TRUE(area.contains(frame)) << state << ": window " << describe(frame) << " on a screen area of " << describe(area);
    int checked = 0;
    for (QWidget* w : reachableControls(window)) {
        ++checked;
        const QRect global(w->mapToGlobal(QPoint(0, 0)), w->size());
        EXPECT_TRUE(area.contains(global)) << state << ": " << describe(w) << " " << describe(global) << " is not wholly on the screen area "
                                           << describe(area);
        // Not cut by the window's edges either.
        const QRect inWindow(w->mapTo(window, QPoint(0, 0)), w->size());
        EXPECT_TRUE(window->rect().contains(inWindow)) << state << ": " << describe(w) << " " << describe(inWindow)
                                                       << " runs past the edge of its " << window->width() << "x" << window->height()
                                                       << " window";
    }
    // A window too large for the screen scrolls its content: each control is scrolled to as a
    // person scrolls to it, and must then show whole on the screen.
    for (QWidget* w : scrolledControls(window)) {
        ++checked;
        const ScrolledTo seen = scrollTo(window, w);
        EXPECT_TRUE(seen.shown.contains(seen.control) && area.contains(seen.control))
            << state << ": " << describe(w) << " scrolled to lies at " << describe(seen.control) << ", the window shows "
            << describe(seen.shown) << " of its content on a screen area of " << describe(area);
    }
    EXPECT_GE(checked, 1) << state << " shows no control";

    TextFitRules rules;
    for (auto* bar : window->findChildren<exportkit::OutputFormatBar*>()) rules.skipped << bar;
    rules.rightToLeft = rightToLeft();
    expectTextsFit(window, state + " on a small screen", rules);
}

KESTREL_EVERY_GALLERY_WINDOW(WindowsOnScreen);

}  // namespace
}  // namespace kestrel::test
