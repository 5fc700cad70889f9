/*
 * Carries the program-wide actions behind the menus: launch set-up, language switch, help, About
 * box and quit. The main menu and help item must be handed over before
 * applicationDidFinishLaunching, which skips whichever is still null. A language switch runs from
 * the stored index to the text lookup, then to the living menu bars, and ends in a notification
 * that the home screen, for one, observes. Menu bars and the help item are held through QPointer,
 * so one destroyed elsewhere reads as null instead of dangling.
 */
#include "app/app_delegate.h"

#include "app/about_us_window_controller.h"
#include "app/links.h"
#include "app/main_menu.h"
#include "app/preferred_languages.h"
#include "app/window_placement.h"
#include "export/ui/export_window_controller.h"
#include "platform/notification_center.h"
#include "platform/user_defaults.h"
#include "services/language.h"
#include "session/export/hardware_encoding.h"
#include "widgets/dialogs/dark_look.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QMenu>
#include <QMenuBar>
#include <QWidget>

namespace app {

namespace {
// The QPointer clears itself when its delegate is destroyed, so sharedAppDelegate then returns
// null.
QPointer<AppDelegate>& sharedInstance() {
    static QPointer<AppDelegate> instance;
    return instance;
}
}  // namespace

AppDelegate::AppDelegate(QObject* parent) : QObject(parent) {
    sharedInstance() = this;
    // Set explicitly, so Qt's own Arabic translation does not mirror the windows: only the
    // text inside each control reads right to left.
    QGuiApplication::setLayoutDirection(Qt::LeftToRight);
    exportkit::ExportWindowController::setHardwareEncodingProbe(kestrel::session::hardwareEncodingAvailable);
}

AppDelegate::~AppDelegate() = default;

AppDelegate* AppDelegate::sharedAppDelegate() { return sharedInstance(); }

void AppDelegate::applicationDidFinishLaunching(QWidget* mainWindow) {
    if (mainMenu_) titleMainMenu(mainMenu_, false);
    if (mainWindow) {
        // The title-bar colour as the window's own; the dark content covers all of it.
        QPalette palette = mainWindow->palette();
        palette.setColor(QPalette::Window, kestrel::widgets::kTitleBarColor);
        mainWindow->setPalette(palette);
        mainWindow->setAutoFillBackground(true);
        mainWindow->setWindowTitle(services::localized(QStringLiteral("Ixy-de-Rz5.title")));
    }
    // UniqueConnection keeps a repeated launch call from opening the guide twice per click.
    if (helpItemBtn_) connect(helpItemBtn_, &QAction::triggered, this, &AppDelegate::showHelpAction, Qt::UniqueConnection);
    QApplication::setQuitOnLastWindowClosed(applicationShouldTerminateAfterLastWindowClosed());
}

void AppDelegate::langeuageAction(const QComboBox* popUp) {
    if (popUp) setLange(popUp->currentIndex() - 1);
}

void AppDelegate::changeLangeuage(const QAction* item) {
    if (item) setLange(tagOf(item) - menu_tag::kFirstLanguage);
}

// Order matters: setLanguage takes no index, so the choice is stored first; the notification goes
// last, because observers such as HomeViewController::changeLanguage look their texts up at once.
void AppDelegate::setLange(qint64 index) {
    platform::UserDefaults& defaults = platform::UserDefaults::standard();
    defaults.setInteger(QStringLiteral("AppLanguage"), index);
    defaults.synchronize();
    storePreferredLanguages(index);
    services::Language::setLanguage();
    // Every window's menu bar, whichever window the switch was made from.
    for (QMenuBar* bar : menuBars()) {
        titleMainMenu(bar, true);
        for (QMenu* menu : bar->findChildren<QMenu*>()) kestrel::widgets::applyTextDirection(menu);
    }
    platform::NotificationCenter::defaultCenter().post(platform::kChangeLanguageNotification);
}

void AppDelegate::showHelpAction() { openUserGuide(); }

QList<QMenuBar*> AppDelegate::menuBars() const {
    QList<QMenuBar*> bars;
    for (const QPointer<QMenuBar>& bar : menuBars_)
        if (bar) bars << bar.data();
    return bars;
}

void AppDelegate::addMenuBar(QMenuBar* bar) {
    // Drops bars destroyed since the last call; a null or already listed bar is then not added, so
    // each is titled once per switch.
    menuBars_.removeIf([](const QPointer<QMenuBar>& kept) { return kept.isNull(); });
    if (bar && !menuBars_.contains(bar)) menuBars_ << bar;
}

void AppDelegate::showAboutBox(QWidget* over) {
    // A hidden window is passed over as owner: the active window is tried next, then the main
    // menu's window.
    QWidget* owner = over && over->isVisible() ? over : QApplication::activeWindow();
    if (!owner && mainMenu_) owner = mainMenu_->window();
    AboutUsWindowController about(owner);
    about.setGeometry(frameCentredOver(owner, QSizeF(480, 270)));
    about.runModal();
}

void AppDelegate::quitAction() {
    // Tool windows close first, so they stop their jobs; one that refuses keeps the program running.
    const QWidget* home = mainMenu_ ? mainMenu_->window() : nullptr;
    // close() returns false when a window ignores its close event. The home window is skipped, so
    // a refusal leaves it as it was, though tool windows closed earlier in the loop stay closed.
    for (QWidget* window : QApplication::topLevelWidgets())
        if (window->isVisible() && window != home && !window->close()) return;
    QApplication::quit();
}

}  // namespace app
