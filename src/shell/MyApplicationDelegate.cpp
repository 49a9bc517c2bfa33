#include "shell/MyApplicationDelegate.h"

#include "foundation/Globals.h"
#include "foundation/Localized.h"
#include "shell/MainMenuBar.h"
#include "ui/moreinfo/PreferencesWindow.h"

#include <QMenu>

MyCocoaMenuItemMBS::MyCocoaMenuItemMBS(const QString& title, QObject* parent) : QAction(title, parent)
{
    connect(this, &QAction::triggered, this, &MyCocoaMenuItemMBS::Event_Action);
}

void MyCocoaMenuItemMBS::Event_Action()
{
    if (tag != 0)
        return;
    Globals::SetFrontMyself();
    PreferencesWindow* window = PreferencesWindow::instance();
    MainMenuBar::instance()->attachTo(window);
    window->Show();
}

MyApplicationDelegate::MyApplicationDelegate()
{
#ifdef Q_OS_MACOS
    // The Dock asks Qt for the menu; there is no per-request hook, so the menu is built once here.
    Event_applicationDockMenu()->setAsDockMenu();
#endif
}

MyApplicationDelegate::~MyApplicationDelegate() = default;

QMenu* MyApplicationDelegate::Event_applicationDockMenu()
{
    items.clear();
    m = std::make_unique<QMenu>();
    auto* item = new MyCocoaMenuItemMBS(Localized::kMenuPreferences(), m.get());
    item->setEnabled(true);
    item->tag = 0;
    items.append(item);
    m->addAction(item);
    return m.get();
}

void MyApplicationDelegate::choosePreferences()
{
    // The menu handed out last may be the one the Dock shows: choose in it, never replace it here.
    QMenu* menu = m ? m.get() : Event_applicationDockMenu();
    if (!menu->actions().isEmpty())
        menu->actions().constFirst()->trigger();
}
