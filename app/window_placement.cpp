#include "app/window_placement.h"

#include "platform/notification_center.h"
#include "services/language.h"
#include "widgets/screen_fit.h"
#include "widgets/screen_scroll.h"

#include <QGuiApplication>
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
    if (!QGuiApplication::primaryScreen()) return;
    // A window larger than the free area gives up what its layout can spare (never below its
    // minimum), so its frame, title bar and controls stay on the screen. Under X the frame is
    // known only once the window manager has framed the shown window: fitted again then.
    const QPointer<QWidget> placed(window);
    const auto fit = [placed] {
        if (placed) kestrel::widgets::fitFrameOnScreen(placed, kestrel::widgets::FramePlacement::Centred);
    };
    fit();
    kestrel::widgets::fitAgainOnceFramed(window, fit);
}

void fixSizeCentred(QWidget* window, const QSizeF& size) {
    QSizeF placed = size;
    QSize pixels(int(std::lround(size.width())), int(std::lround(size.height())));
    // A window laid out by a layout is never fixed smaller than its controls and their texts
    // need: on a small screen it stops shrinking there.
    QSize least = pixels.expandedTo(window->layout() ? window->minimumSizeHint() : QSize());
    // Texts that wrap need their lines' height at the width the window gets.
    if (window->hasHeightForWidth()) least.setHeight(std::max(least.height(), window->heightForWidth(least.width())));
    if (least != pixels) {
        pixels = least;
        placed = QSizeF(least);
    }
    window->setFixedSize(pixels);
    // A screen too small for it: fixed to what the screen holds, its content scrolled.
    kestrel::widgets::scrollWhenLargerThanScreen(window);
    if (window->size() != pixels) placed = QSizeF(window->size());
    const QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen) return;
    const QRect area = screen->geometry();
    const float x = (float(area.width()) - float(placed.width())) / 2.0f;
    const float y = (float(area.height()) - float(placed.height())) / 2.0f;
    window->move(area.x() + int(std::lround(x)), area.y() + int(std::lround(y)));
    // Its frame, title bar included, kept inside the screen's free area, also once known.
    const QPointer<QWidget> shown(window);
    const auto keep = [shown] {
        if (!shown) return;
        kestrel::widgets::scrollWhenLargerThanScreen(shown);
        kestrel::widgets::placeFrameOnScreen(shown, kestrel::widgets::FramePlacement::Nearest);
    };
    keep();
    kestrel::widgets::fitAgainOnceFramed(window, keep);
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
