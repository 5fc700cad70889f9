/*
 * Finds the controls of a window that a person can use and tells where they lie, for tests that
 * check whether they can be reached. Controls outside any scroll area and those in the window's
 * screen scroller are gathered separately, by the same filter with a different root. The scrolling
 * functions move the real scroll bars and process events, so a position read earlier may no longer
 * hold after them. The text helpers name widgets and rectangles for messages.
 */
#include "tests/app/window_controls.h"

#include "widgets/knob_slider.h"
#include "widgets/music_range_slider.h"
#include "widgets/rd_button.h"
#include "widgets/rd_custom_button.h"
#include "widgets/rd_cut_progress_view.h"
#include "widgets/rd_radio_button.h"
#include "widgets/rd_switch_button.h"
#include "widgets/xj_graphic_button.h"
#include "widgets/screen_scroll.h"
#include "widgets/zor_button.h"

#include <QAbstractButton>
#include <QAbstractScrollArea>
#include <QAbstractSlider>
#include <QAbstractSpinBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QScrollArea>
#include <QScrollBar>
#include <QLineEdit>
#include <QTabBar>
#include <QWidget>
#include <sstream>

namespace kestrel::test {

// Subclasses count through their base. A custom widget derived from none of these classes is
// silently left out until it is added here.
bool isControl(const QWidget* w) {
    return dynamic_cast<const QAbstractButton*>(w) || dynamic_cast<const QLineEdit*>(w) || dynamic_cast<const QComboBox*>(w) ||
           dynamic_cast<const QAbstractSpinBox*>(w) || dynamic_cast<const QAbstractSlider*>(w) || dynamic_cast<const QTabBar*>(w) ||
           dynamic_cast<const widgets::RDCustomButton*>(w) || dynamic_cast<const widgets::RDButton*>(w) ||
           dynamic_cast<const widgets::RDRadioButton*>(w) || dynamic_cast<const widgets::RDSwitchButton*>(w) ||
           dynamic_cast<const widgets::XJGraphicButton*>(w) || dynamic_cast<const widgets::KnobSlider*>(w) ||
           dynamic_cast<const widgets::MusicRangeSlider*>(w) || dynamic_cast<const widgets::RDCutProgressView*>(w);
}

// The walk starts at the parent and stops before "window", so neither end is judged. The line edit
// inside a spin box, for one, counts as part of the spin box.
bool isPartOfScrolledOrControl(const QWidget* w, const QWidget* window) {
    for (const QWidget* p = w->parentWidget(); p && p != window; p = p->parentWidget()) {
        if (dynamic_cast<const QAbstractScrollArea*>(p)) return true;
        if (isControl(p)) return true;
    }
    return false;
}

std::vector<QWidget*> reachableControls(QWidget* window) {
    std::vector<QWidget*> controls;
    for (QWidget* w : window->findChildren<QWidget*>()) {
        // isVisibleTo asks whether the widget would show if the window did, so the window itself
        // need not be on screen.
        if (!isControl(w) || !w->isVisibleTo(window) || isPartOfScrolledOrControl(w, window)) continue;
        if (w->width() <= 0 || w->height() <= 0) continue;
        controls.push_back(w);
    }
    return controls;
}

std::vector<QWidget*> scrolledControls(QWidget* window) {
    std::vector<QWidget*> controls;
    QScrollArea* scroller = widgets::screenScroller(window);
    if (!scroller || !scroller->widget()) return controls;
    QWidget* content = scroller->widget();
    for (QWidget* w : content->findChildren<QWidget*>()) {
        // The content is the root here. Measured up to the window, the scroller around it would
        // rule out every control.
        if (!isControl(w) || !w->isVisibleTo(content) || isPartOfScrolledOrControl(w, content)) continue;
        if (w->width() <= 0 || w->height() <= 0) continue;
        controls.push_back(w);
    }
    return controls;
}

ScrolledTo scrollTo(QWidget* window, QWidget* control) {
    QScrollArea* scroller = widgets::screenScroller(window);
    if (!scroller) return {};
    // With margins of 0 the view moves no further than the control needs. A control larger than
    // the viewport still cannot show whole.
    scroller->ensureWidgetVisible(control, 0, 0);
    QCoreApplication::processEvents();
    const QWidget* viewport = scroller->viewport();
    // Both rectangles are in global coordinates, so they can be compared directly.
    return {QRect(control->mapToGlobal(QPoint(0, 0)), control->size()), QRect(viewport->mapToGlobal(QPoint(0, 0)), viewport->size())};
}

void scrollToStart(QWidget* window) {
    if (QScrollArea* scroller = widgets::screenScroller(window)) {
        scroller->horizontalScrollBar()->setValue(scroller->horizontalScrollBar()->minimum());
        scroller->verticalScrollBar()->setValue(scroller->verticalScrollBar()->minimum());
        QCoreApplication::processEvents();
    }
}

// The bar's range is the width that does not fit: content 1000 wide in a viewport of 900 gives
// 100. A hidden bar counts as 0.
int sidewaysScroll(QWidget* window) {
    QScrollArea* scroller = widgets::screenScroller(window);
    if (!scroller || !scroller->horizontalScrollBar()->isVisibleTo(scroller)) return 0;
    return scroller->horizontalScrollBar()->maximum() - scroller->horizontalScrollBar()->minimum();
}

// Gives for example: QPushButton 'save' "Keep". Empty parts are left out, and a class without a
// meta-object of its own appears under its base's name.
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

// Size first, then position: "320x40 at 12,8".
std::string describe(const QRect& r) {
    std::ostringstream out;
    out << r.width() << "x" << r.height() << " at " << r.x() << "," << r.y();
    return out.str();
}

}  // namespace kestrel::test
