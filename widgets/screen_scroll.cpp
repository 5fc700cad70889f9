#include "widgets/screen_scroll.h"

#include "widgets/screen_fit.h"
#include "widgets/window_menu_bar.h"

#include <QApplication>
#include <QEvent>
#include <QLayout>
#include <QMainWindow>
#include <QMenuBar>
#include <QPointer>
#include <QResizeEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyle>
#include <QVBoxLayout>
#include <QWidget>
#include <algorithm>

namespace kestrel::widgets {

namespace {

constexpr const char* kScrollerName = "screenScroller";
constexpr const char* kContentName = "screenScrolledContent";

// Frameless and see-through: the window looks as it did, with scroll bars where the screen is
// too small. Its size hint is its content's, so a window sized to its hint keeps its natural
// size where the screen holds it.
class ScreenScroller : public QScrollArea {
public:
    explicit ScreenScroller(QWidget* parent) : QScrollArea(parent) {
        setObjectName(QLatin1String(kScrollerName));
        setFrameShape(QFrame::NoFrame);
        setWidgetResizable(true);
        // A press on a button that takes no focus leaves it where it was (in a field being
        // typed in), as in a window that does not scroll: the area itself never takes it.
        setFocusPolicy(Qt::NoFocus);
        setAutoFillBackground(false);
        viewport()->setAutoFillBackground(false);
    }

    QSize sizeHint() const override { return widget() ? widget()->sizeHint() : QScrollArea::sizeHint(); }
};

// The content of a window laid out by hand: the window lays its children out again whenever
// the content's size changes, as it did for its own size (it reads the size from
// screenContentSize).
class HandLaidContent : public QWidget {
public:
    HandLaidContent(QWidget* window) : window_(window) { setObjectName(QLatin1String(kContentName)); }

protected:
    void resizeEvent(QResizeEvent* event) override {
        QWidget::resizeEvent(event);
        if (!window_) return;
        QResizeEvent again(window_->size(), window_->size());
        QCoreApplication::sendEvent(window_, &again);
    }

private:
    QPointer<QWidget> window_;
};

int scrollBarExtent(const QWidget* window) { return window->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, window); }

// The least size of the window's content with the scroll bars it needs within room, bounded by
// room: a content taller than the room gets a vertical bar beside it where the width allows.
QSize boundedBy(QSize least, const QSize& room, int bar) {
    bool vertical = least.height() > room.height();
    bool horizontal = least.width() > room.width();
    if (vertical) least.rwidth() += bar;
    if (!horizontal && least.width() > room.width()) horizontal = true;
    if (horizontal) least.rheight() += bar;
    if (!vertical && least.height() > room.height()) least.rwidth() += bar;
    return least.boundedTo(room);
}

QSize contentLeast(const QWidget* content) {
    return content->minimumSize().expandedTo(content->layout() ? content->minimumSizeHint() : QSize());
}

// The window's limits follow the room: its minimum (and a fixed size) no larger than the room.
void boundLimits(QWidget* window, QWidget* content, const QSize& room, int barHeight, const QSize& fixedWanted) {
    const int bar = scrollBarExtent(window);
    const QSize least = contentLeast(content) + QSize(0, barHeight);
    if (fixedWanted.isValid()) {
        window->setFixedSize(boundedBy(fixedWanted.expandedTo(least), room, bar));
        return;
    }
    window->setMinimumSize(boundedBy(least, room, bar));
}

QMenuBar* layoutMenuBar(QWidget* window) {
    QLayout* layout = window->layout();
    return layout ? qobject_cast<QMenuBar*>(layout->menuBar()) : nullptr;
}

}  // namespace

QScrollArea* screenScroller(const QWidget* window) {
    if (!window) return nullptr;
    if (const auto* main = qobject_cast<const QMainWindow*>(window))
        return main->centralWidget() && main->centralWidget()->objectName() == QLatin1String(kScrollerName)
                   ? static_cast<QScrollArea*>(main->centralWidget())
                   : nullptr;
    return window->findChild<QScrollArea*>(QLatin1String(kScrollerName), Qt::FindDirectChildrenOnly);
}

QSize screenContentSize(const QWidget* window) {
    if (const QScrollArea* scroller = screenScroller(window); scroller && scroller->widget()) return scroller->widget()->size();
    return window ? window->size() : QSize();
}

void scrollWhenLargerThanScreen(QWidget* window) {
    if (!window) return;
    const QSize room = clientRoom(window);
    if (room.isEmpty()) return;
    const bool fixed = window->minimumSize() == window->maximumSize();
    auto* main = qobject_cast<QMainWindow*>(window);
    const int mainBar = main && main->menuWidget() ? main->menuWidget()->sizeHint().height() : 0;

    if (QScrollArea* scroller = screenScroller(window)) {
        const QSize wanted = fixed ? (main ? main->sizeHint() : scroller->sizeHint()) : QSize();
        boundLimits(window, scroller->widget(), room, main ? mainBar : scroller->property("kestrelBarHeight").toInt(), wanted);
        return;
    }

    window->ensurePolished();
    if (QLayout* layout = window->layout()) layout->activate();
    const QSize least = window->minimumSize().expandedTo(window->layout() ? window->minimumSizeHint() : QSize());
    if (least.width() <= room.width() && least.height() <= room.height()) return;
    const QSize fixedWanted = fixed ? window->maximumSize() : QSize();

    auto* scroller = new ScreenScroller(window);
    if (main) {
        QWidget* central = main->takeCentralWidget();
        if (!central) {
            delete scroller;
            return;
        }
        scroller->setWidget(central);
        main->setCentralWidget(scroller);
        boundLimits(window, central, room, mainBar, fixedWanted);
        return;
    }

    // The bar stays at the window's top, out of the scrolled part.
    QMenuBar* bar = window->layout() ? layoutMenuBar(window) : installedMenuBar(window);
    const int barHeight = bar ? bar->height() : 0;
    QWidget* content = nullptr;
    if (QLayout* layout = window->layout()) {
        if (bar) layout->setMenuBar(nullptr);
        content = new QWidget;
        content->setObjectName(QLatin1String(kContentName));
        // The content needs what the window needed, its explicit minimum included.
        content->setMinimumSize(window->minimumSize() - QSize(0, barHeight));
        // Takes the layout and the widgets it holds.
        content->setLayout(layout);
    } else {
        content = new HandLaidContent(window);
        content->setMinimumSize(window->minimumSize() - QSize(0, barHeight));
        content->resize(window->size() - QSize(0, barHeight));
    }
    // Children placed by hand (overlays, hand-laid windows' views) come along where they stood.
    for (QWidget* child : window->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        if (child == scroller || child == bar || child == content || child->isWindow()) continue;
        const bool hidden = child->isHidden();
        // Below the bar in the window, at the content's top in the scrolled part.
        const QRect where = child->geometry().translated(0, window->layout() ? 0 : -barHeight);
        child->setParent(content);
        child->setGeometry(where);
        child->setVisible(!hidden);
    }
    scroller->setWidget(content);
    window->setMinimumSize(0, 0);
    scroller->setProperty("kestrelBarHeight", barHeight);
    auto* outer = new QVBoxLayout(window);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    if (bar) outer->setMenuBar(bar);
    outer->addWidget(scroller);
    boundLimits(window, content, room, barHeight, fixedWanted);
}

void setLeastContentSize(QWidget* window, QSize least) {
    if (!window) return;
    QScrollArea* scroller = screenScroller(window);
    if (!scroller || !scroller->widget()) {
        window->setMinimumSize(least);
        return;
    }
    scroller->widget()->setMinimumSize(least);
    boundLimits(window, scroller->widget(), clientRoom(window), scroller->property("kestrelBarHeight").toInt(), QSize());
}

}  // namespace kestrel::widgets
