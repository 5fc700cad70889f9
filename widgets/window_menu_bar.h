#pragma once
// A menu bar along the top of a window, given by whoever shows the window (the application
// shell gives every tool window its menu, which the windows themselves cannot build). The window
// grows by the bar's height, so its own content keeps its size and its place below the bar.
class QMenuBar;
class QWidget;

namespace kestrel::widgets {

// Puts bar (which the window then owns) at the window's top. A window with a layout has the bar
// laid out above it; in one whose children are placed by hand they move down by the bar's
// height once, and its own later placements add menuBarHeight.
void installMenuBar(QWidget* window, QMenuBar* bar);

// The bar installed on window, or null.
QMenuBar* installedMenuBar(const QWidget* window);
// The height the installed bar takes at the window's top (0 without one).
int menuBarHeight(const QWidget* window);
// Where a window's hand-placed children start: below the bar, or at the top of the scrolled
// content once the window scrolls (screen_scroll.h; the bar stays above the scrolled part).
int contentTop(const QWidget* window);

}  // namespace kestrel::widgets
