/*
 * Assembles the fixed-size main window: look and menu bar style first, then the home screen as
 * central widget, then the size.
 */
#include "app/home_window_controller.h"

#include "widgets/dialogs/app_icon.h"
#include "widgets/dialogs/dark_look.h"
#include "app/home_view_controller.h"
#include "app/main_menu.h"
#include "app/window_placement.h"

#include <QMenuBar>

namespace app {

HomeWindowController::HomeWindowController(QWidget* parent) : QMainWindow(parent) {
    kestrel::widgets::setBackgroundColor(this, kestrel::widgets::kDarkWindowColor);
    setWindowIcon(kestrel::widgets::applicationWindowIcon());
    styleMainMenuBar(menuBar());

    content_ = new HomeViewController(this);
    setCentralWidget(content_);
    fitToContent();
}

void HomeWindowController::fitToContent() {
    // The hint is read once per call, so a menu bar filled afterwards needs another call.
    setFixedSize(sizeHint());
    centreOnScreen(this);
}

}  // namespace app
