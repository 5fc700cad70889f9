/*
 * Fills a menu bar with three tagged menus, connects their items to the delegate and rewrites
 * their texts for the current language. The tags stored in the actions' data, not texts or
 * positions, are how titleMainMenu finds the items again. buildMainMenu leaves several titles
 * empty, so a bar is readable only after titleMainMenu has run over it. Menus and items belong to
 * the bar, while the delegate receives the clicks.
 */
#include "app/main_menu.h"

#include "app/app_delegate.h"
#include "services/language.h"

#include <QAction>
#include <QActionGroup>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>

namespace app {

using services::localized;

QString languageItemTitle(int index) {
    const QString key = QStringLiteral("LangeuageItem") + QString::number(index);
    return localized(key);
}

// An action that was given no data, such as the separator, also yields 0, so 0 can't serve as a
// tag.
int tagOf(const QAction* action) { return action ? action->data().toInt() : 0; }

QAction* topLevelItemWithTag(const QMenuBar* bar, int tag) {
    for (QAction* action : bar->actions())
        if (tagOf(action) == tag) return action;
    return nullptr;
}

// Searches one menu without descending into submenus, and the first match wins. The starting menu
// matters because tag 100 is About, the first language or the help entry depending on where it
// sits.
QAction* itemWithTag(const QMenu* menu, int tag) {
    if (!menu) return nullptr;
    for (QAction* action : menu->actions())
        if (tagOf(action) == tag) return action;
    return nullptr;
}

namespace {

QMenu* addTaggedMenu(QMenuBar* bar, int tag, const QString& title) {
    QMenu* menu = bar->addMenu(title);
    menu->menuAction()->setData(tag);
    return menu;
}

QAction* addTaggedItem(QMenu* menu, int tag, const QString& title) {
    QAction* item = menu->addAction(title);
    item->setData(tag);
    return item;
}

}  // namespace

void buildMainMenu(QMenuBar* bar, AppDelegate* delegate) {
    QMenu* application = addTaggedMenu(bar, menu_tag::kApplication, localized(QStringLiteral("Title")));
    QAction* about = addTaggedItem(application, menu_tag::kAbout, QString());
    // With the default role, Qt on macOS may move an item into the system's application menu
    // because of its text; NoRole keeps it here.
    about->setMenuRole(QAction::NoRole);
    // The About box comes up over the window whose menu was used.
    QPointer<QMenuBar> owner(bar);
    // The guarded pointer becomes null once the bar is destroyed, so the delegate gets a null
    // window rather than a dangling one. Using the delegate as context ends the connection when it
    // is destroyed.
    QObject::connect(about, &QAction::triggered, delegate, [delegate, owner] { delegate->showAboutBox(owner ? owner->window() : nullptr); });
    application->addSeparator();
    QAction* quit = addTaggedItem(application, menu_tag::kQuit, QString());
    quit->setShortcut(QKeySequence::Quit);
    QObject::connect(quit, &QAction::triggered, delegate, [delegate] { delegate->quitAction(); });

    QMenu* language = addTaggedMenu(bar, menu_tag::kLanguage, QString());
    // An action group is exclusive by default, so choosing one language unchecks the previous one.
    auto* choices = new QActionGroup(language);
    const int current = services::Language::currentLanguageIndex();
    for (int index = 0; index < services::Language::kLanguageCount; ++index) {
        // The index is recoverable from the tag: index 3 is stored as 100 + 3 = 103, and
        // titleMainMenu subtracts the same base.
        QAction* item = addTaggedItem(language, menu_tag::kFirstLanguage + index, languageItemTitle(index));
        item->setCheckable(true);
        item->setChecked(index == current);
        choices->addAction(item);
        QObject::connect(item, &QAction::triggered, delegate, [delegate, item] { delegate->changeLangeuage(item); });
    }

    QMenu* help = addTaggedMenu(bar, menu_tag::kHelp, QString());
    QAction* helpItem = addTaggedItem(help, menu_tag::kHelpItem, localized(QStringLiteral("FKE-Sm-Kum.title")));
    if (!delegate->mainMenu()) {
        delegate->setMainMenu(bar);
        delegate->setHelpItemBtn(helpItem);
    } else {
        // The main menu's help entry is wired at launch; a later bar's at once.
        QObject::connect(helpItem, &QAction::triggered, delegate, &AppDelegate::showHelpAction);
    }
    delegate->addMenuBar(bar);
}

void styleMainMenuBar(QMenuBar* bar) {
    bar->setStyleSheet(QStringLiteral(
        "QMenuBar { background: rgb(23, 26, 32); color: rgb(205, 214, 221); }"
        "QMenuBar::item:selected { background: rgb(44, 50, 61); color: rgb(96, 222, 208); }"));
}

void titleMainMenu(QMenuBar* bar, bool languageSwitch) {
    for (QAction* top : bar->actions()) {
        QMenu* submenu = top->menu();
        if (!submenu) continue;
        switch (tagOf(top)) {
        case menu_tag::kApplication:
            if (QAction* about = itemWithTag(submenu, menu_tag::kAbout))
                about->setText(localized(QStringLiteral("5kV-Vb-QxS.title")));
            if (QAction* quit = itemWithTag(submenu, menu_tag::kQuit))
                quit->setText(localized(QStringLiteral("4sb-4s-VLi.title")));
            break;
        case menu_tag::kLanguage:
            submenu->setTitle(localized(QStringLiteral("LanguageBtnTitle")));
            for (QAction* item : submenu->actions()) {
                const int index = tagOf(item) - menu_tag::kFirstLanguage;
                // setChecked emits toggled but not triggered, so moving the mark here doesn't call
                // changeLangeuage again. Reading the index from the service also brings bars into
                // step where nothing was clicked.
                item->setChecked(index == services::Language::currentLanguageIndex());
            }
            break;
        case menu_tag::kHelp:
            submenu->setTitle(localized(QStringLiteral("FKE-Sm-Kum.title")));
            if (languageSwitch)
                if (QAction* item = itemWithTag(submenu, menu_tag::kHelpItem))
                    item->setText(localized(QStringLiteral("FKE-Sm-Kum.title")));
            break;
        default:
            break;
        }
    }
}

}  // namespace app
