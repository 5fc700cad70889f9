#pragma once
// Windows as the window manager frames them. Under X a window gets its title bar and borders
// only once it is mapped, so a window placed before it shows does not know its frame yet; the
// frame of a window the manager has already framed stands in for it, and the window is fitted
// again once its own frame is known.
#include <QMargins>
#include <QRect>
#include <QSize>
#include <functional>

class QWidget;

namespace kestrel::widgets {

// The margins the window manager's frame adds around a top-level window (its title bar is the
// top margin): the window's own once it has been framed; before that, those of another shown
// window of the application (a window manager frames ordinary windows alike), or those the
// manager last gave one; none while no window has been framed.
QMargins frameMargins(const QWidget* window);

// The free area of the screen the window is on (the primary screen before it shows); empty
// without a screen.
QRect freeScreenArea(const QWidget* window);

// The largest size of the window's own area whose frame fits the free area.
QSize clientRoom(const QWidget* window);

// The window's frame as it will stand: its geometry with the frame's margins round it.
QRect frameRect(const QWidget* window);

enum class FramePlacement {
    Centred,  // centred on the free area
    Nearest,  // moved as little as it takes
};

// Moves the window so that its frame lies inside the free area. A frame larger than the area
// keeps its title bar and leading edge on the screen, where the window can be grabbed.
void placeFrameOnScreen(QWidget* window, FramePlacement placement);

// Shrinks the window to the room its frame has on the screen, never below its minimum size,
// then places its frame there. A window whose content needs more than the room scrolls it
// (screen_scroll.h).
void fitFrameOnScreen(QWidget* window, FramePlacement placement);

// Runs fit once more when the window manager frames the shown window with margins other than
// those frameMargins gave before (the application's first window, or a frame unlike the
// others). Runs at most once, when the frame first becomes known; a window the user moves or
// maximises later is left alone.
void fitAgainOnceFramed(QWidget* window, std::function<void()> fit);

}  // namespace kestrel::widgets
