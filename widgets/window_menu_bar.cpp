#include "widgets/window_menu_bar.h"

#include "widgets/screen_scroll.h"

#include <QAction>
#include <QEvent>
#include <QFontMetrics>
#include <QLayout>
#include <QMenuBar>
#include <QPointer>
#include <QWidget>
#include <algorithm>

namespace kestrel::widgets {
namespace {

const char* const kBarName = "windowMenuBar";
// The height the bar was given, before any layout has placed it.
const char* const kHeightProperty = "kestrelMenuBarHeight";

// Keeps a hand-placed bar as wide as its window.
class FollowWindowWidth : public QObject {
public:
    FollowWindowWidth(QWidget* window, QMenuBar* bar) : QObject(bar), bar_(bar) { window->installEventFilter(this); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Resize && bar_) {
            const auto* window = static_cast<QWidget*>(watched);
            bar_->setGeometry(0, 0, window->width(), bar_->height());
        }
        return false;
    }

private:
    QPointer<QMenuBar> bar_;
};

// The bar's height with titles in the tallest scripts the program speaks: a bar too low for
// its titles (Japanese or Arabic glyphs stand taller than Latin ones) hides them behind its
// overflow button, and the bar keeps the height it is given here.
int heightInAnyScript(const QMenuBar* bar) {
    const QFontMetrics metrics(bar->font());
    int current = 0;
    for (const QAction* action : bar->actions())
        current = std::max(current, metrics.size(Qt::TextShowMnemonic, action->text()).height());
    const int tallest = metrics.size(Qt::TextShowMnemonic, QStringLiteral("Kestrel \u8A00\u8A9E \u0627\u0644\u0644\u063A\u0629")).height();
    return bar->sizeHint().height() + std::max(0, tallest - current);
}

}  // namespace

void installMenuBar(QWidget* window, QMenuBar* bar) {
    if (!window || !bar || installedMenuBar(window)) return;
    bar->setParent(window);
    bar->setObjectName(QLatin1String(kBarName));
    bar->ensurePolished();
    const int height = heightInAnyScript(bar);
    // One height whatever the language: the window's content was placed below it.
    bar->setFixedHeight(height);
    bar->setProperty(kHeightProperty, height);
    if (QLayout* layout = window->layout()) {
        layout->setMenuBar(bar);
    } else {
        for (QWidget* child : window->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
            if (child != bar && !child->isWindow()) child->move(child->x(), child->y() + height);
        bar->setGeometry(0, 0, window->width(), height);
        new FollowWindowWidth(window, bar);
        bar->raise();
    }
    bar->show();
    // The window takes the bar's height on top of its own limits and size. A layout's limits
    // take the bar in by themselves, unless the window's height was fixed.
    const int oldHeight = window->height();
    const bool fixedHeight = window->minimumHeight() == window->maximumHeight();
    if (fixedHeight || !window->layout()) {
        if (window->maximumHeight() < QWIDGETSIZE_MAX) window->setMaximumHeight(window->maximumHeight() + height);
        if (window->minimumHeight() > 0) window->setMinimumHeight(window->minimumHeight() + height);
    }
    window->resize(window->width(), oldHeight + height);
}

QMenuBar* installedMenuBar(const QWidget* window) {
    return window ? window->findChild<QMenuBar*>(QLatin1String(kBarName), Qt::FindDirectChildrenOnly) : nullptr;
}

int menuBarHeight(const QWidget* window) {
    const QMenuBar* bar = installedMenuBar(window);
    return bar ? bar->property(kHeightProperty).toInt() : 0;
}

int contentTop(const QWidget* window) {
    // A scrolling window's content lies below its bar, not under it.
    return screenScroller(window) ? 0 : menuBarHeight(window);
}

}  // namespace kestrel::widgets
