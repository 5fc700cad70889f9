#include "app/window_placement.h"

#include "platform/notification_center.h"
#include "services/language.h"

#include <QGuiApplication>
#include <QLayout>
#include <QPointer>
#include <QScreen>
#include <QWidget>
#include <algorithm>
#include <cmath>

namespace app {

QSizeF scaledToolWindowSize(float screenWidth, float baseWidth, float baseHeight) {
    const float scale = std::min(screenWidth / 1920.0f, 1.0f);
    const float w = scale * baseWidth;
    const float h = baseHeight * w / baseWidth;
    return QSizeF(w, h);
}

float mainScreenWidth() {
    const QScreen* screen = QGuiApplication::primaryScreen();
    return screen ? float(screen->geometry().width()) : 1920.0f;
}

QRect frameCentredOver(const QWidget* owner, const QSizeF& size) {
    const QRect base = owner ? owner->frameGeometry() : QRect();
    const float x = float(base.x()) + float(base.width() - size.width()) / 2.0f;
    const float y = float(base.y()) + float(base.height() - size.height()) / 2.0f;
    return QRect(int(std::lround(x)), int(std::lround(y)), int(std::lround(size.width())), int(std::lround(size.height())));
}

void centreOnScreen(QWidget* window) {
    const QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen) return;
    const QRect area = screen->availableGeometry();
    // A window larger than the free area gives up what its layout can spare (never below its
    // minimum), so its controls stay on the screen.
    // Measured as it will show: styled, its layout up to date.
    window->ensurePolished();
    if (QLayout* layout = window->layout()) layout->activate();
    const QSize frameExtra = window->frameGeometry().size() - window->size();
    const QSize room = area.size() - frameExtra;
    const QSize least = window->minimumSize().expandedTo(window->layout() ? window->minimumSizeHint() : QSize());
    const QSize fitted = window->size().boundedTo(room).expandedTo(least);
    if (fitted != window->size()) window->resize(fitted);
    QRect frame = window->frameGeometry();
    frame.moveCenter(area.center());
    // Still larger: its title bar and leading edge stay on the screen, where it can be grabbed.
    frame.moveTop(std::max(frame.top(), area.top()));
    frame.moveLeft(std::max(frame.left(), area.left()));
    window->move(frame.topLeft());
}

void fixSizeCentred(QWidget* window, const QSizeF& size) {
    QSizeF placed = size;
    QSize pixels(int(std::lround(size.width())), int(std::lround(size.height())));
    // A window laid out by a layout is never fixed smaller than its controls and their texts
    // need: on a small screen it stops shrinking there.
    if (const QSize least = pixels.expandedTo(window->layout() ? window->minimumSizeHint() : QSize()); least != pixels) {
        pixels = least;
        placed = QSizeF(least);
    }
    window->setFixedSize(pixels);
    const QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen) return;
    const QRect area = screen->geometry();
    const float x = (float(area.width()) - float(placed.width())) / 2.0f;
    const float y = (float(area.height()) - float(placed.height())) / 2.0f;
    window->move(area.x() + int(std::lround(x)), area.y() + int(std::lround(y)));
}

void presentToolWindow(QWidget* window, const QString& titleKey) {
    window->setAttribute(Qt::WA_DeleteOnClose, true);
    window->setWindowTitle(services::localized(titleKey));
    // A language switch, from this window's menu or another's, re-titles it.
    QPointer<QWidget> titled(window);
    platform::NotificationCenter::defaultCenter().addObserver(
        platform::kChangeLanguageNotification,
        [titled, titleKey](const platform::Notification&) {
            if (titled) titled->setWindowTitle(services::localized(titleKey));
        },
        window);
    window->show();
    window->raise();
    window->activateWindow();
}

}  // namespace app
