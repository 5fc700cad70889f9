/*
 * Gives a window its own copy of the main menu, drawn inside it, and reports the height the bar
 * takes.
 */
#include "app/tool_window_menu.h"

#include "app/app_delegate.h"
#include "app/main_menu.h"
#include "widgets/dialogs/dark_look.h"
#include "widgets/window_menu_bar.h"

#include <QMenu>
#include <QMenuBar>

namespace app {

int giveApplicationMenu(QWidget* window) {
    AppDelegate* delegate = AppDelegate::sharedAppDelegate();
    // A window that already has an installed bar gets 0 as well, so a repeated call never stacks a
    // second one.
    if (!window || !delegate || kestrel::widgets::installedMenuBar(window)) return 0;
    auto* bar = new QMenuBar(window);
    // Drawn inside the window on every desktop, as the home window's.
    bar->setNativeMenuBar(false);
    styleMainMenuBar(bar);
    buildMainMenu(bar, delegate);
    titleMainMenu(bar, false);
    for (QMenu* menu : bar->findChildren<QMenu*>()) kestrel::widgets::applyTextDirection(menu);
    kestrel::widgets::installMenuBar(window, bar);
    return kestrel::widgets::menuBarHeight(window);
}

}  // namespace app
