#pragma once
// The application's menu on every tool window: the same menus as the home window's (built by
// buildMainMenu), so Language, Help and About can be used while a tool is in front.
class QWidget;

namespace app {

// Gives window a menu bar of its own along its top, titled in the current language and kept
// titled by the delegate. Returns the height the window grew by (0 when there is no delegate).
int giveApplicationMenu(QWidget* window);

}  // namespace app
