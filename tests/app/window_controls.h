#pragma once
// What the on-screen checks look at in a window: the controls a person presses, types into or
// drags, and how to name them and their places in a message.
#include <QRect>
#include <string>
#include <vector>

class QWidget;

namespace kestrel::test {

// A button, field, menu button, slider, tab bar or one of the kit's own controls.
bool isControl(const QWidget* w);
// True when the control sits in the content of a scrolled area below window (it is reached by
// scrolling), or inside another control (a part of it: the control is checked).
bool isPartOfScrolledOrControl(const QWidget* w, const QWidget* window);
// The shown controls of window a person reaches without scrolling, of some size.
std::vector<QWidget*> reachableControls(QWidget* window);

// The controls a window on a screen too small for it holds in its scrolled content (the screen
// scroller of widgets/screen_scroll.h), outside any further scrolled area or control; empty
// for a window that does not scroll.
std::vector<QWidget*> scrolledControls(QWidget* window);
// Scrolls the window's content as a person does until the control shows; the control's place
// on the screen then, and the part of the window's scrolled area that shows, in global
// coordinates.
struct ScrolledTo {
    QRect control;
    QRect shown;
};
ScrolledTo scrollTo(QWidget* window, QWidget* control);
// Scrolls the window's content back to where it opened (its top and leading edge).
void scrollToStart(QWidget* window);
// How far a person must scroll the window's content sideways to see all of it (0 when it shows
// its whole width).
int sidewaysScroll(QWidget* window);

// "ZorButton 'startBtn' \"Start\"": the control's class, name and title.
std::string describe(const QWidget* w);
// "1180x693 at 50,22".
std::string describe(const QRect& r);

}  // namespace kestrel::test
