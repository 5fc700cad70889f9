#pragma once
// A window whose content needs more room than the screen's free area has for it (a netbook's
// 1024 x 600, a small laptop's 1024 x 768) scrolls instead of running off the screen: its content
// moves into a scroll area that fills the window, and the window's own minimum becomes what the
// screen holds. Title bar, edges and every control stay reachable, on the screen or by scrolling.
#include <QSize>

class QScrollArea;
class QWidget;

namespace kestrel::widgets {

// Moves the window's content into a scroll area when the least size its content takes (its
// minimum, its layout's) does not fit the room the window's frame has on the screen, and bounds
// the window's minimum by that room. Later calls (the frame became known, the screen changed)
// bound it again by the room then. A window laid out by a layout keeps its layout on the
// content, and a main window its central widget; the menu bar stays above the scrolled part
// (contentTop is 0 then: the content lies below the bar, not under it). A window laid out by
// hand gets a resize event whenever its content's size changes and lays itself out in
// screenContentSize.
void scrollWhenLargerThanScreen(QWidget* window);

// The scroll area holding the window's content once it scrolls; nullptr while it does not.
QScrollArea* screenScroller(const QWidget* window);

// The size a window laid out by hand lays its children out in: its scrolled content's once it
// scrolls (no smaller than the content's minimum), else its own.
QSize screenContentSize(const QWidget* window);

// Sets the least size of a hand-laid window's content (its own size below the menu bar): the
// scrolled content's minimum once the window scrolls, the window's bounded by the screen's room
// then, else the window's own minimum.
void setLeastContentSize(QWidget* window, QSize least);

}  // namespace kestrel::widgets
