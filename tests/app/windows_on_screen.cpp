// Every window of the gallery on a laptop screen (the test runs on a 1280 x 720 desktop), in
// every interface language: with its output-format bar unfolded as a person unfolds it (a click
// on the bar's header), the window and every shown button, field, tab and slider lie wholly on
// the screen's free area and inside their window's edges, and every text still fits.
// Controls inside a scrolled area count where the area shows them: the area itself is checked.
#include "tests/app/window_gallery_fixture.h"
#include "tests/support/text_fit.h"
#include "tests/support/user_input.h"

#include "export/ui/output_format_bar.h"
#include "widgets/knob_slider.h"
#include "widgets/music_range_slider.h"
#include "widgets/rd_button.h"
#include "widgets/rd_custom_button.h"
#include "widgets/rd_cut_progress_view.h"
#include "widgets/rd_radio_button.h"
#include "widgets/rd_switch_button.h"
#include "widgets/xj_graphic_button.h"
#include "widgets/zor_button.h"

#include <QAbstractButton>
#include <QAbstractScrollArea>
#include <QAbstractSlider>
#include <QAbstractSpinBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QLineEdit>
#include <QScreen>
#include <QTabBar>
#include <QTest>
#include <QWidget>
#include <gtest/gtest.h>
#include <sstream>

namespace kestrel::test {
namespace {

// What a person presses, types into or drags.
bool isControl(const QWidget* w) {
    return dynamic_cast<const QAbstractButton*>(w) || dynamic_cast<const QLineEdit*>(w) || dynamic_cast<const QComboBox*>(w) ||
           dynamic_cast<const QAbstractSpinBox*>(w) || dynamic_cast<const QAbstractSlider*>(w) || dynamic_cast<const QTabBar*>(w) ||
           dynamic_cast<const widgets::RDCustomButton*>(w) || dynamic_cast<const widgets::RDButton*>(w) ||
           dynamic_cast<const widgets::RDRadioButton*>(w) || dynamic_cast<const widgets::RDSwitchButton*>(w) ||
           dynamic_cast<const widgets::XJGraphicButton*>(w) || dynamic_cast<const widgets::KnobSlider*>(w) ||
           dynamic_cast<const widgets::MusicRangeSlider*>(w) || dynamic_cast<const widgets::RDCutProgressView*>(w);
}

// True when the control sits in the content of a scrolled area below window (it is reached by
// scrolling), or inside another control (a part of it: the control is checked).
bool isPartOfScrolledOrControl(const QWidget* w, const QWidget* window) {
    for (const QWidget* p = w->parentWidget(); p && p != window; p = p->parentWidget()) {
        if (dynamic_cast<const QAbstractScrollArea*>(p)) return true;
        if (isControl(p)) return true;
    }
    return false;
}

std::string describe(const QWidget* w) {
    std::ostringstream out;
    out << w->metaObject()->className();
    if (!w->objectName().isEmpty()) out << " '" << w->objectName().toStdString() << "'";
    if (const auto* button = dynamic_cast<const QAbstractButton*>(w); button && !button->text().isEmpty())
        out << " \"" << button->text().toStdString() << "\"";
    if (const auto* button = dynamic_cast<const widgets::ZorButton*>(w); button && !button->contentTitle().isEmpty())
        out << " \"" << button->contentTitle().toStdString() << "\"";
    return out.str();
}

std::string describe(const QRect& r) {
    std::ostringstream out;
    out << r.width() << "x" << r.height() << " at " << r.x() << "," << r.y();
    return out.str();
}

void pump() {
    for (int i = 0; i < 20; ++i) {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    QTest::qWait(100);
    QCoreApplication::processEvents();
}

class WindowsOnScreen : public GalleryWindowTest {};

TEST_P(WindowsOnScreen, EveryControlLiesWhollyOnTheScreen) {
    QWidget* window = openWindow();
    ASSERT_NE(window, nullptr) << windowName() << " did not open";
    ASSERT_NE(window->screen(), nullptr);
    const QRect area = window->screen()->availableGeometry();
    ASSERT_LT(area.height(), 780) << "a screen lower than the tool windows are laid out for";
    const std::string state = this->state();

    // Unfolded as a person unfolds it; a folded bar hides its tabs and profiles.
    for (auto* bar : window->findChildren<exportkit::OutputFormatBar*>()) {
        if (!bar->isVisible() || !bar->folded()) continue;
        click(bar->showFunctionBtn());
        pump();
        EXPECT_FALSE(bar->folded()) << state << ": the format bar's header did not unfold it";
    }
    pump();

    const QRect frame = window->frameGeometry();
    EXPECT_TRUE(area.contains(frame)) << state << ": window " << describe(frame) << " on a screen area of " << describe(area);
    int checked = 0;
    for (QWidget* w : window->findChildren<QWidget*>()) {
        if (!isControl(w) || !w->isVisibleTo(window) || isPartOfScrolledOrControl(w, window)) continue;
        if (w->width() <= 0 || w->height() <= 0) continue;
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
    EXPECT_GE(checked, 1) << state << " shows no control";

    TextFitRules rules;
    for (auto* bar : window->findChildren<exportkit::OutputFormatBar*>()) rules.skipped << bar;
    rules.rightToLeft = rightToLeft();
    expectTextsFit(window, state + " on a small screen", rules);
}

KESTREL_EVERY_GALLERY_WINDOW(WindowsOnScreen);

}  // namespace
}  // namespace kestrel::test
