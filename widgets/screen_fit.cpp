#include "widgets/screen_fit.h"

#include "widgets/screen_scroll.h"

#include <QApplication>
#include <QEvent>
#include <QLayout>
#include <QPointer>
#include <QScreen>
#include <QWidget>
#include <QWindow>
#include <algorithm>

namespace kestrel::widgets {

namespace {

QMargins ownFrameMargins(const QWidget* window) {
    const QWindow* handle = window->windowHandle();
    return handle ? handle->frameMargins() : QMargins();
}

// A window whose frame tells how the window manager frames the application's ordinary windows:
// shown, framed, and neither maximised nor full screen (those drop their borders).
bool framesLikeAnOrdinaryWindow(const QWidget* window) {
    return window->isVisible() && window->windowType() == Qt::Window && !(window->windowFlags() & Qt::FramelessWindowHint) &&
           !window->isMaximized() && !window->isFullScreen() && !ownFrameMargins(window).isNull();
}

// The margins the window manager last gave an ordinary window of the application: a window
// placed while none is on the screen (the home window gone behind a tool, or not framed again
// yet since it came back) is framed alike.
QMargins& lastOrdinaryFrame() {
    static QMargins margins;
    return margins;
}

// The margins of an ordinary window's frame; remembered for windows placed later.
QMargins ordinaryFrameMargins(const QWidget* window) {
    const QMargins margins = ownFrameMargins(window);
    lastOrdinaryFrame() = margins;
    return margins;
}

// Watches a shown window until the window manager has framed it, then fits it once more when its
// frame differs from the one it was placed with.
class FitOnceFramed : public QObject {
public:
    static constexpr const char* kName = "kestrelFitOnceFramed";

    FitOnceFramed(QWidget* window, QMargins assumed, std::function<void()> fit)
        : QObject(window), window_(window), assumed_(assumed), fit_(std::move(fit)) {
        setObjectName(QLatin1String(kName));
        window->installEventFilter(this);
    }

    // Placed again before it was framed: the latest placement's margins and fit hold.
    void replace(QMargins assumed, std::function<void()> fit) {
        assumed_ = assumed;
        fit_ = std::move(fit);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        const QEvent::Type type = event->type();
        if (watched != window_ || (type != QEvent::Move && type != QEvent::Resize && type != QEvent::Show)) return false;
        if (!window_->isVisible()) return false;
        const QMargins framed = ownFrameMargins(window_);
        if (framed.isNull()) return false;
        if (framesLikeAnOrdinaryWindow(window_)) ordinaryFrameMargins(window_);
        window_->removeEventFilter(this);
        deleteLater();
        if (framed != assumed_ && !window_->isMaximized() && !window_->isFullScreen() && fit_) fit_();
        return false;
    }

private:
    QPointer<QWidget> window_;
    QMargins assumed_;
    std::function<void()> fit_;
};

}  // namespace

QMargins frameMargins(const QWidget* window) {
    if (!window) return {};
    if (const QMargins own = ownFrameMargins(window); !own.isNull()) return own;
    for (const QWidget* other : QApplication::topLevelWidgets())
        if (other != window && framesLikeAnOrdinaryWindow(other)) return ordinaryFrameMargins(other);
    return lastOrdinaryFrame();
}

QRect freeScreenArea(const QWidget* window) {
    const QScreen* screen = window && window->screen() ? window->screen() : QGuiApplication::primaryScreen();
    return screen ? screen->availableGeometry() : QRect();
}

QSize clientRoom(const QWidget* window) {
    const QMargins frame = frameMargins(window);
    const QRect area = freeScreenArea(window);
    return QSize(std::max(0, area.width() - frame.left() - frame.right()), std::max(0, area.height() - frame.top() - frame.bottom()));
}

QRect frameRect(const QWidget* window) {
    // The platform window's: the widget's own copy of the frame lags a change of the window
    // manager's frame (maximised, its borders go).
    if (const QMargins own = ownFrameMargins(window); !own.isNull()) return window->geometry().marginsAdded(own);
    // Not framed yet: a window's position is where its frame will go.
    return QRect(window->pos(), window->size().grownBy(frameMargins(window)));
}

void placeFrameOnScreen(QWidget* window, FramePlacement placement) {
    const QRect area = freeScreenArea(window);
    if (!window || area.isEmpty()) return;
    QRect frame = frameRect(window);
    if (placement == FramePlacement::Centred) frame.moveCenter(area.center());
    frame.moveLeft(std::min(frame.left(), area.right() + 1 - frame.width()));
    frame.moveTop(std::min(frame.top(), area.bottom() + 1 - frame.height()));
    // Larger than the area: the title bar and the leading edge stay on the screen.
    frame.moveLeft(std::max(frame.left(), area.left()));
    frame.moveTop(std::max(frame.top(), area.top()));
    // A window's position is its frame's.
    if (frame.topLeft() != window->pos()) window->move(frame.topLeft());
}

void fitFrameOnScreen(QWidget* window, FramePlacement placement) {
    if (!window) return;
    // Measured as it will show: styled, its layout up to date.
    window->ensurePolished();
    // A content larger than the room scrolls, and the window's minimum follows the room.
    scrollWhenLargerThanScreen(window);
    if (QLayout* layout = window->layout()) layout->activate();
    const QSize least = window->minimumSize().expandedTo(window->layout() ? window->minimumSizeHint() : QSize());
    const QSize fitted = window->size().boundedTo(clientRoom(window)).expandedTo(least);
    if (fitted != window->size()) window->resize(fitted);
    placeFrameOnScreen(window, placement);
}

void fitAgainOnceFramed(QWidget* window, std::function<void()> fit) {
    if (!window || !ownFrameMargins(window).isNull()) return;
    QObject* named = window->findChild<QObject*>(QLatin1String(FitOnceFramed::kName), Qt::FindDirectChildrenOnly);
    if (auto* waiting = dynamic_cast<FitOnceFramed*>(named))
        waiting->replace(frameMargins(window), std::move(fit));
    else
        new FitOnceFramed(window, frameMargins(window), std::move(fit));
}

}  // namespace kestrel::widgets
