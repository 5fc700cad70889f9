/*
 * Turns a person's actions into Qt events and reports what a person could not do as test failures,
 * without stopping the test. Pointer calls take a point in a widget and map it into its top-level
 * window; presses and wheel turns also check which widget lies there, while moves and releases do
 * not, since a drag may leave the widget it began on. Dragging, typing and picking from lists are
 * built from these steps. The held button lives in Qt, not here, so a press has to come before its
 * moves and be ended by a release.
 */
#include "tests/support/user_input.h"

#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QEnterEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPointer>
#include <QRegion>
#include <QScreen>
#include <QWheelEvent>
#include <QSlider>
#include <cmath>
#include <QTimer>
#include <QStyle>
#include <QStyleOptionSlider>
#include <QMainWindow>
#include <QScrollArea>
#include <QTest>
#include <QWidget>
#include <QWindow>
#include <algorithm>

// Only the bar's inline accessors and QWidget calls are used here, so the support library
// needs no link to the widget kit; the window tests that use the bar link it anyway.
#include "widgets/rd_cut_progress_view.h"

namespace kestrel::test {
namespace {

// Null is allowed because the focus widget, which is passed here for messages, may be missing.
std::string describe(const QWidget* widget) {
    if (!widget) return "nothing";
    std::string text = widget->metaObject()->className();
    if (!widget->objectName().isEmpty()) text += " \"" + widget->objectName().toStdString() + "\"";
    return text;
}

std::string describe(QPoint p) { return "(" + std::to_string(p.x()) + ", " + std::to_string(p.y()) + ")"; }

// The scroll area a window too large for the screen holds its content in (widgets/screen_scroll.h).
QScrollArea* screenScrollerOf(QWidget* top) {
    // A main window's central widget is returned whatever its name; windowOf compares the name
    // before it scrolls.
    if (auto* main = qobject_cast<QMainWindow*>(top)) return qobject_cast<QScrollArea*>(main->centralWidget());
    return top->findChild<QScrollArea*>(QStringLiteral("screenScroller"), Qt::FindDirectChildrenOnly);
}

// The window the pointer goes through and the point in it; null when the widget is not on screen.
// Pressing (scrollFirst), a person first scrolls a window that scrolls its content to the point.
QWindow* windowOf(QWidget* widget, QPoint at, QPoint* inWindow, bool scrollFirst = false) {
    // The point is mapped only after any scrolling, because scrolling shifts the widget within the
    // window and a point mapped earlier would miss it. On failure inWindow is left unset, so
    // callers must test the returned window first.
    QWidget* top = widget->window();
    if (!widget->isVisible() || !top->windowHandle()) {
        ADD_FAILURE() << describe(widget) << " is not on screen, so it cannot be pointed at";
        return nullptr;
    }
    // Only presses and clicks ask for this. Scrolling during a move or release would shift the
    // content under a held button.
    if (QScrollArea* scroller = scrollFirst ? screenScrollerOf(top) : nullptr;
        scroller && scroller->objectName() == QLatin1String("screenScroller") && scroller->widget() &&
        scroller->widget()->isAncestorOf(widget)) {
        const QPoint inContent = widget->mapTo(scroller->widget(), at);
        scroller->ensureVisible(inContent.x(), inContent.y(), 8, 8);
    }
    *inWindow = widget->mapTo(top, at);
    return top->windowHandle();
}

// A hit on a child of the widget counts, since composite controls are covered by their own parts.
// A miss is only reported: the caller still sends its press.
void expectUnderPointer(QWidget* widget, QPoint inWindow) {
    QWidget* top = widget->window();
    QWidget* hit = top->childAt(inWindow);
    // childAt gives null where no child lies, and there the window itself takes the press.
    if (!hit) hit = top;
    if (hit != widget && !widget->isAncestorOf(hit))
        ADD_FAILURE() << "a press at " << describe(inWindow) << " of the window lands on " << describe(hit) << ", not on "
                      << describe(widget);
}

// `button` is the one that changes and `buttons` those held after the event: left and left for a
// press, none and left for a move, left and none for a release.
void sendMouse(QWidget* widget, QEvent::Type type, QPointF at, Qt::MouseButton button, Qt::MouseButtons buttons) {
    QMouseEvent event(type, at, widget->mapToGlobal(at), button, buttons, Qt::NoModifier);
    QApplication::sendEvent(widget, &event);
}

const QWidget* trimView(const widgets::RDCutProgressView* bar, TrimPart part) {
    switch (part) {
    case TrimPart::Start: return bar->handLeftView();
    case TrimPart::End: return bar->handRightView();
    case TrimPart::Tick: break;
    }
    return bar->tickMarkView();
}

// Goes through global coordinates, so neither widget has to be the parent of the other. The
// rectangle is the whole part, not clipped as in visibleCentre.
QRect drawnIn(const QWidget* part, const QWidget* in) {
    return QRect(in->mapFromGlobal(part->mapToGlobal(QPoint(0, 0))), part->size());
}

}  // namespace

// ---- Pointer --------------------------------------------------------------------------------

void pressAt(QWidget* widget, QPoint at, Qt::MouseButton button) {
    QPoint p;
    QWindow* window = windowOf(widget, at, &p, true);
    if (!window) return;
    expectUnderPointer(widget, p);
    QTest::mousePress(window, button, Qt::NoModifier, p);
}

// The point is mapped afresh on each call, so if the widget itself moves during a drag, later
// points move with it.
void moveTo(QWidget* widget, QPoint at) {
    QPoint p;
    if (QWindow* window = windowOf(widget, at, &p)) QTest::mouseMove(window, p);
}

void releaseAt(QWidget* widget, QPoint at, Qt::MouseButton button) {
    QPoint p;
    if (QWindow* window = windowOf(widget, at, &p)) QTest::mouseRelease(window, button, Qt::NoModifier, p);
}

void drag(QWidget* widget, QPoint from, QPoint to, int steps) {
    pressAt(widget, from);
    steps = std::max(steps, 1);
    for (int i = 1; i <= steps; ++i) {
        // Each point is computed from the start, so rounding does not add up and the last move
        // lands exactly on `to`. From x 0 to 10 in 4 steps the moves go to 3, 5, 8 and 10.
        const QPointF step = QPointF(from) + QPointF(to - from) * (double(i) / steps);
        moveTo(widget, step.toPoint());
    }
    releaseAt(widget, to);
}

// A control scrolled wholly out of view has no visible area, so the centre of its full rectangle
// is used and clickAt scrolls the window to it.
void click(QWidget* control) { clickAt(control, visibleCentre(control, control)); }

void clickAt(QWidget* widget, QPoint at) {
    QPoint p;
    QWindow* window = windowOf(widget, at, &p, true);
    if (!window) return;
    expectUnderPointer(widget, p);
    // A press may close the window; the button then comes up over nothing.
    QPointer<QWindow> windowGuard(window);
    QTest::mousePress(window, Qt::LeftButton, Qt::NoModifier, p);
    if (windowGuard) QTest::mouseRelease(window, Qt::LeftButton, Qt::NoModifier, p);
}

void turnWheel(QWidget* widget, QPoint at, int notches) {
    QPoint p;
    if (!windowOf(widget, at, &p)) return;
    expectUnderPointer(widget, p);
    QWidget* top = widget->window();
    QWidget* hit = top->childAt(p);
    // Starts at the innermost widget under the pointer and climbs no further than its window. The
    // local point is worked out again for each widget, as each has its own origin.
    for (QWidget* w = hit ? hit : top; w; w = w->isWindow() ? nullptr : w->parentWidget()) {
        const QPointF local = w->mapFrom(top, QPointF(p));
        // Qt counts 120 units for one notch of an ordinary wheel, so -2 notches send -240 and
        // scroll down.
        QWheelEvent wheel(local, w->mapToGlobal(local), QPoint(), QPoint(0, 120 * notches), Qt::NoButton, Qt::NoModifier,
                          Qt::NoScrollPhase, false);
        QApplication::sendEvent(w, &wheel);
        if (wheel.isAccepted()) return;
    }
}

// ---- Where parts are drawn ------------------------------------------------------------------

QPoint visibleCentre(const QWidget* part, const QWidget* in) {
    QRect visible = part->visibleRegion().boundingRect();
    if (visible.isEmpty()) visible = part->rect();  // not shown yet: its whole rectangle
    return in->mapFromGlobal(part->mapToGlobal(visible.center()));
}

QPoint trimGrip(const widgets::RDCutProgressView* bar, TrimPart part) { return visibleCentre(trimView(bar, part), bar); }

QRect drawnTrack(const widgets::RDCutProgressView* bar) { return drawnIn(bar->progressBackView(), bar); }

double drawnEdgeX(const widgets::RDCutProgressView* bar, TrimPart part) {
    const QRect drawn = drawnIn(trimView(bar, part), bar);
    // QRect::right() is one less than x plus width, so the edge is added up here. A handle at x
    // 20, 10 wide, has edges 20 and 30: Start gives 30, or 20 when isFanxuan() holds, and the tick
    // gives 25.
    const double left = drawn.x(), right = drawn.x() + drawn.width();
    switch (part) {
    case TrimPart::Start: return bar->isFanxuan() ? left : right;
    case TrimPart::End: return bar->isFanxuan() ? right : left;
    case TrimPart::Tick: break;
    }
    return left + drawn.width() / 2.0;
}

// Moves by a difference, because the grip is seldom on the edge that counts. With a track at x 10,
// 200 wide, a share of 0.25 lies at 60; an edge now at 30 needs a drag of 30 from wherever the
// grip is. The distance is rounded to whole pixels, so the edge may end half a pixel off.
void dragTrimPart(widgets::RDCutProgressView* bar, TrimPart part, double share) {
    const QPoint from = trimGrip(bar, part);
    const QRect track = drawnTrack(bar);
    const double dx = track.x() + share * track.width() - drawnEdgeX(bar, part);
    drag(bar, from, from + QPoint(int(std::lround(dx)), 0), 8);
}

// A track without width, as before layout, gives 0 instead of a division by zero. With a track at
// x 10, 200 wide, x 60 gives 0.25 and x 0 gives -0.05.
double drawnFraction(const widgets::RDCutProgressView* bar, double x) {
    const QRect track = drawnTrack(bar);
    return track.width() > 0 ? (x - track.x()) / track.width() : 0.0;
}

// Measures the same edge against the same track as dragTrimPart, so the result can be compared
// with the share asked for, given a tolerance for pixel rounding.
double drawnValue(const widgets::RDCutProgressView* bar, TrimPart part) {
    return drawnFraction(bar, drawnEdgeX(bar, part));
}

QPoint sliderGrip(const QSlider* slider) {
    // The options QSlider paints itself with.
    QStyleOptionSlider option;
    // QSlider's own initStyleOption is protected, so the option is filled by hand. initFrom
    // supplies only what all widgets share, such as rectangle, palette, state and direction.
    option.initFrom(slider);
    option.subControls = QStyle::SC_None;
    option.activeSubControls = QStyle::SC_None;
    option.orientation = slider->orientation();
    option.minimum = slider->minimum();
    option.maximum = slider->maximum();
    option.tickPosition = slider->tickPosition();
    option.tickInterval = slider->tickInterval();
    // Has to be read before the direction is overwritten below. A plain horizontal slider gives
    // false, right to left gives true, and right to left with inverted appearance gives false
    // again. A plain vertical slider gives true, as its minimum is at the bottom.
    option.upsideDown = slider->orientation() == Qt::Horizontal
                            ? slider->invertedAppearance() != (option.direction == Qt::RightToLeft)
                            : !slider->invertedAppearance();
    option.direction = Qt::LeftToRight;  // upsideDown already carries the direction
    // The position and the value differ while a slider without tracking is dragged; the handle is
    // drawn at the position.
    option.sliderPosition = slider->sliderPosition();
    option.sliderValue = slider->value();
    option.singleStep = slider->singleStep();
    option.pageStep = slider->pageStep();
    if (slider->orientation() == Qt::Horizontal) option.state |= QStyle::State_Horizontal;
    return slider->style()->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderHandle, slider).center();
}

// ---- Keyboard -------------------------------------------------------------------------------

void activate(QWidget* widget) {
    QWidget* top = widget->window();
    if (top->isActiveWindow()) return;
    top->activateWindow();
    // Activation is granted by the window system some time after the request, hence the wait. If
    // it never comes, the failure is recorded and the caller goes on.
    if (!QTest::qWaitForWindowActive(top)) ADD_FAILURE() << describe(top) << " did not become the active window";
}

void typeInto(QWidget* field, const QString& text, Commit how, QWidget* elsewhere) {
    // A person types once the field is there to take it: shown and enabled (a window still
    // loading its file shows its fields disabled).
    if (!QTest::qWaitFor([field] { return field->isVisible() && field->isEnabled(); }, 30000)) {
        ADD_FAILURE() << describe(field) << " stayed " << (field->isVisible() ? "disabled" : "hidden") << ": nothing to type into";
        return;
    }
    activate(field);
    click(field);
    QWidget* focus = QApplication::focusWidget();
    // Focus may rest on an editor inside the field, or on the outer control when the field is its
    // inner part; both accept the keys. With focus anywhere else, typing would change another
    // control, so nothing is sent.
    if (!focus || !(focus == field || field->isAncestorOf(focus) || focus->isAncestorOf(field))) {
        ADD_FAILURE() << "a click on " << describe(field) << " leaves the keyboard focus on " << describe(focus);
        return;
    }
    // The first typed character replaces the selection. An empty text sends no character, so the
    // old content stays, merely selected.
    QTest::keyClick(focus, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(focus, text);
    switch (how) {
    case Commit::Tab: QTest::keyClick(focus, Qt::Key_Tab); break;
    case Commit::Return: QTest::keyClick(focus, Qt::Key_Return); break;
    case Commit::ClickElsewhere:
        if (elsewhere) click(elsewhere);
        else ADD_FAILURE() << "no control named to click after typing";
        break;
    }
}

void pressKey(QWidget* window, Qt::Key key, Qt::KeyboardModifiers modifiers) {
    activate(window);
    QWidget* top = window->window();
    // The window's own focus widget is asked, not the application's, so the key stays within this
    // window.
    QWidget* target = top->focusWidget();
    QTest::keyClick(target ? target : top, key, modifiers);
}

void pressEscape(QWidget* windowOrDialog) { pressKey(windowOrDialog, Qt::Key_Escape); }

bool closeWindow(QWidget* window) {
    // The window may be destroyed by closing, so it is held by a guarded pointer: null afterwards
    // counts as closed, while a window that refused is still visible and gives false.
    QPointer<QWidget> top = window->window();
    // The platform window's close is the path of the title bar's button: a close event the
    // window may refuse.
    if (QWindow* handle = top->windowHandle()) handle->close();
    else top->close();
    QCoreApplication::processEvents();
    return !top || !top->isVisible();
}

// ---- Waiting --------------------------------------------------------------------------------

namespace {

// Shared by the timer callbacks, which run after chooseInNextMenu has returned. The flag has its
// own shared pointer, so the test can keep it after the rest is gone.
struct MenuChoice {
    QString itemText;
    int timeoutMs = 0;
    QElapsedTimer clock;
    std::shared_ptr<bool> chosen;
};

// Runs from the menu's own event loop once it is open.
void pollForMenu(const std::shared_ptr<MenuChoice>& choice) {
    // Another kind of pop-up, such as a combo box list, fails the cast and is treated as no menu
    // yet.
    auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    if (!menu || !menu->isVisible()) {
        // When time runs out, polling ends without a failure and the flag stays false, so the test
        // has to check the flag.
        if (choice->clock.elapsed() < choice->timeoutMs) QTimer::singleShot(20, [choice] { pollForMenu(choice); });
        return;
    }
    for (QAction* action : menu->actions()) {
        // The comparison is exact apart from outer spaces, so a mnemonic's ampersand belongs in
        // itemText. Of several equal items the first is taken.
        if (action->text().trimmed() != choice->itemText.trimmed()) continue;
        // A menu or row with no area is never drawn by a window system: nobody can click it.
        if (menu->actionGeometry(action).isEmpty() || menu->width() <= 0 || menu->height() <= 0) {
            ADD_FAILURE() << "the menu item " << choice->itemText.toStdString() << " has no area on screen";
            QTest::keyClick(menu, Qt::Key_Escape);
            return;
        }
        // A row outside a scrolling menu's view is brought in with the wheel, as a person does.
        for (int turn = 0; turn < 100 && !menu->rect().contains(menu->actionGeometry(action)); ++turn)
            turnWheel(menu, menu->rect().center(), menu->actionGeometry(action).top() > menu->rect().center().y() ? -1 : 1);
        // Read again after the wheel turns, since scrolling shifts the rows.
        const QRect drawn = menu->actionGeometry(action);
        const QRect onScreen(menu->mapToGlobal(drawn.topLeft()), drawn.size());
        const QRect free = menu->screen() ? menu->screen()->availableGeometry() : onScreen;
        if (!menu->rect().contains(drawn) || !free.contains(onScreen)) {
            ADD_FAILURE() << "the menu item " << choice->itemText.toStdString() << " cannot be brought onto the screen: it stands at "
                          << onScreen.x() << "," << onScreen.y() << " on a screen area of " << free.width() << "x" << free.height();
            QTest::keyClick(menu, Qt::Key_Escape);
            return;
        }
        const QPoint at = drawn.center();
        // Through the menu's window, as a mouse does: an item drawn by a widget of its own
        // (a custom row) gets the click, not the menu under it.
        if (QWindow* window = menu->windowHandle()) {
            QTest::mouseMove(window, at);
            QTest::mouseClick(window, Qt::LeftButton, Qt::NoModifier, at);
        } else {
            QTest::mouseMove(menu, at);
            QTest::mouseClick(menu, Qt::LeftButton, Qt::NoModifier, at);
        }
        *choice->chosen = true;
        return;
    }
    ADD_FAILURE() << "the menu has no item " << choice->itemText.toStdString();
    // Escape ends the menu's own event loop; otherwise the call that opened the menu would not
    // return and the test would hang.
    QTest::keyClick(menu, Qt::Key_Escape);
}

}  // namespace

std::shared_ptr<bool> chooseInNextMenu(const QString& itemText, int timeoutMs) {
    auto choice = std::make_shared<MenuChoice>();
    choice->itemText = itemText;
    choice->timeoutMs = timeoutMs;
    choice->clock.start();
    choice->chosen = std::make_shared<bool>(false);
    // The poll first runs when the event loop next turns, normally inside the opened menu. The
    // timeout, however, counts from this call, not from the click that opens the menu.
    QTimer::singleShot(0, [choice] { pollForMenu(choice); });
    return choice->chosen;
}

bool chooseInList(QComboBox* box, int row) {
    // The row is counted under the box's own root index and in the column it shows, which need not
    // be the model's top level or first column.
    const QModelIndex index = box->model()->index(row, box->modelColumn(), box->rootModelIndex());
    if (!index.isValid()) {
        ADD_FAILURE() << describe(box) << " has no row " << row;
        return false;
    }
    QAbstractItemView* list = box->view();
    QWidget* rows = list->viewport();
    // A row is in view when its whole height is: its width may run past a narrow list.
    const auto inView = [&] {
        const QRect drawn = list->visualRect(index);
        // bottom() is the last pixel inside the row. In a view 100 high, a row 20 high at y 80
        // ends at 99 and fits; at y 81 it does not.
        return drawn.top() >= 0 && drawn.bottom() < rows->height() && drawn.intersects(rows->rect());
    };
    // Only the press: the button stays down while the wheel turns and is released on the row.
    pressAt(box, visibleCentre(box, box));
    if (!waitUntil([list] { return list->isVisible(); }, 30000)) {
        ADD_FAILURE() << "the list of " << describe(box) << " did not open";
        return false;
    }
    // The turns are limited so that a list that ignores the wheel ends in a failure, not an
    // endless loop. A row below the middle needs a turn toward the user, which is negative.
    for (int turn = 0; turn < 100 && !inView(); ++turn)
        turnWheel(rows, rows->rect().center(), list->visualRect(index).top() > rows->rect().center().y() ? -1 : 1);
    if (!inView()) {
        ADD_FAILURE() << "row " << row << " of " << describe(box) << " cannot be brought into view";
        // The button is still held here and has to come up before the list is closed.
        releaseAt(rows, rows->rect().center());
        QTest::keyClick(list, Qt::Key_Escape);
        return false;
    }
    // Onto the row in two moves, as a hand goes, then let go on it.
    const QPoint target = list->visualRect(index).intersected(rows->rect()).center();
    const QPoint pressed = rows->mapFromGlobal(box->mapToGlobal(visibleCentre(box, box)));
    // The box's press point is expressed in list coordinates, where it may be negative: from (40,
    // -10) to a row at (40, 50) the first move goes to (40, 20).
    moveTo(rows, (pressed + target) / 2);
    moveTo(rows, target);
    releaseAt(rows, target);
    if (list->isVisible()) clickAt(rows, target);
    // True means the list closed; the box's current row is not compared, so a test checks that
    // itself.
    return waitUntil([list] { return !list->isVisible(); }, 30000);
}

bool waitUntil(const std::function<bool()>& condition, int timeoutMs) { return QTest::qWaitFor(condition, timeoutMs); }

// ---- Straight to one widget, at exact points ------------------------------------------------

void sendPress(QWidget* widget, QPointF at) { sendMouse(widget, QEvent::MouseButtonPress, at, Qt::LeftButton, Qt::LeftButton); }

void sendMove(QWidget* widget, QPointF at) { sendMouse(widget, QEvent::MouseMove, at, Qt::NoButton, Qt::LeftButton); }

void sendRelease(QWidget* widget, QPointF at) {
    sendMouse(widget, QEvent::MouseButtonRelease, at, Qt::LeftButton, Qt::NoButton);
}

// Without steps the release falls on the press point, which makes a plain click.
void sendGesture(QWidget* widget, QPointF press, std::initializer_list<QPointF> steps) {
    sendPress(widget, press);
    QPointF last = press;
    for (QPointF step : steps) {
        sendMove(widget, step);
        last = step;
    }
    sendRelease(widget, last);
}

void sendEnter(QWidget* widget, QPoint at) {
    // sendEvent returns only after the widget has handled the event and does not take ownership,
    // so a local object is enough.
    QEnterEvent event(at, widget->mapToGlobal(at), widget->mapToGlobal(at));
    QApplication::sendEvent(widget, &event);
}

void sendLeave(QWidget* widget) {
    QEvent event(QEvent::Leave);
    QApplication::sendEvent(widget, &event);
}

}  // namespace kestrel::test
