/*
 * Keeps one process-wide set of File, Edit, Window and Help menus with their actions, built once
 * in the constructor by Untitled0 to Untitled3. makeMenuBar puts these same QMenu objects into
 * each new bar, and attachTo adds the actions to a window for their shortcuts. Some actions are
 * wrapped in CocoaMenu items kept in nativeItems_. updateEnabling tells each of those items to set
 * its enabling, then emits menusAboutToUpdate, whenever a menu opens or the focused widget or
 * window changes. menu and item find entries by object name.
 */
#include "shell/MainMenuBar.h"

#include "foundation/Localized.h"
#include "shell/CocoaMenu.h"

#include <QAction>
#include <QApplication>
#include <QKeySequence>
#include <QMenu>
#include <QMenuBar>
#include <QWindow>

MainMenuBar* MainMenuBar::instance()
{
    // Lives as long as the process: its menus are windows of the application.
    static MainMenuBar* shared = new MainMenuBar();
    return shared;
}

MainMenuBar::MainMenuBar()
{
    setObjectName(QStringLiteral("MainMenuBar"));
    // The menus enter menus_ in this order, and makeMenuBar walks menus_ in order, so this is
    // their order in every bar.
    Untitled0();
    Untitled1();
    Untitled2();
    Untitled3();

    // Runs after all four menus exist, so each of them updates its items just before it is shown.
    for (QMenu* menu : menus_)
        connect(menu, &QMenu::aboutToShow, this, &MainMenuBar::updateEnabling);
    connect(qApp, &QApplication::focusChanged, this, &MainMenuBar::updateEnabling);
    // Another window in front asks anew, also when no widget in it takes the focus.
    connect(qApp, &QGuiApplication::focusWindowChanged, this, &MainMenuBar::updateEnabling);

#ifdef Q_OS_MACOS
    // One parentless bar is the global menu bar of every window.
    makeMenuBar(nullptr);
#endif
}

QMenu* MainMenuBar::addMenu(const QString& name, const QString& text)
{
    // The menu has no parent, so no widget owns it and it can sit in several bars. It lives as
    // long as the shared instance.
    auto* menu = new QMenu(text);
    menu->setObjectName(name);
    menu->menuAction()->setObjectName(name);
    menu->menuAction()->setProperty("autoEnable", true);
    menu->menuAction()->setVisible(true);
    menus_.append(menu);
    return menu;
}

QAction* MainMenuBar::addItem(QMenu* menu, const QString& name, bool autoEnable, const QString& text,
                              const QString& shortcut)
{
    // The text "-" makes a separator instead of an item. The separator still gets its name and the
    // autoEnable property, and it also gets any shortcut it is passed.
    QAction* action = text == QLatin1String("-") ? menu->addSeparator() : menu->addAction(text);
    action->setObjectName(name);
    action->setProperty("autoEnable", autoEnable);
    action->setVisible(true);
    // NoRole stops the platform from moving an item into its application menu by guessing from its
    // text. About, Preferences and Quit set their roles explicitly right after.
    action->setMenuRole(QAction::NoRole);
    if (!shortcut.isEmpty())
        action->setShortcut(QKeySequence(shortcut, QKeySequence::PortableText));
    items_.append(action);
    return action;
}

// File menu. The items of the application menu stay in File where there is no application menu.
void MainMenuBar::Untitled0()
{
    QMenu* file = addMenu(QStringLiteral("FileMenu"), LocalizedMenu::kFile());
    nativeItems_.append(new CocoaMenu::CocoaMenuItemClose(
        addItem(file, QStringLiteral("FileClose"), true, LocalizedMenu::kFileClose(), QStringLiteral("Ctrl+W"))));
    addItem(file, QStringLiteral("UntitledSeparator0"), true, QStringLiteral("-"), {});
    addItem(file, QStringLiteral("AppAbout"), true, LocalizedMenu::kAbout(), {})->setMenuRole(QAction::AboutRole);
    addItem(file, QStringLiteral("UntitledSeparator"), true, QStringLiteral("-"), {});
    // AppPreferences is the only item added with autoEnable false.
    addItem(file, QStringLiteral("AppPreferences"), false, Localized::kMenu_Preferences(), QStringLiteral("Ctrl+,"))
        ->setMenuRole(QAction::PreferencesRole);
    addItem(file, QStringLiteral("FileSeparator1"), true, QStringLiteral("-"), {});
    addItem(file, QStringLiteral("FileQuit"), true, LocalizedMenu::kFileQuit(), QStringLiteral("Ctrl+Q"))
        ->setMenuRole(QAction::QuitRole);
}

void MainMenuBar::Untitled1()
{
    QMenu* edit = addMenu(QStringLiteral("EditMenu"), LocalizedMenu::kEdit());
    // Pairs an item with the selector string its CocoaMenu::StandardEditItem is given, such as
    // "copy:" for Copy.
    auto standard = [this](QAction* action, const char* selector) {
        nativeItems_.append(new CocoaMenu::StandardEditItem(action, QLatin1String(selector)));
    };
    standard(addItem(edit, QStringLiteral("EditUndo"), true, LocalizedMenu::kUndo(), QStringLiteral("Ctrl+Z")),
             "undo:");
    standard(addItem(edit, QStringLiteral("EditRedo"), true, LocalizedMenu::kRedo(), QStringLiteral("Ctrl+Shift+Z")),
             "redo:");
    addItem(edit, QStringLiteral("EditSeparator1"), true, QStringLiteral("-"), {});
    standard(addItem(edit, QStringLiteral("EditCut"), true, LocalizedMenu::kCut(), QStringLiteral("Ctrl+X")), "cut:");
    standard(addItem(edit, QStringLiteral("EditCopy"), true, LocalizedMenu::kCopy(), QStringLiteral("Ctrl+C")),
             "copy:");
    standard(addItem(edit, QStringLiteral("EditPaste"), true, LocalizedMenu::kPaste(), QStringLiteral("Ctrl+V")),
             "paste:");
    standard(addItem(edit, QStringLiteral("EditClear"), true, LocalizedMenu::kDelete(), {}), "delete:");
    addItem(edit, QStringLiteral("EditSeparator2"), true, QStringLiteral("-"), {});
    nativeItems_.append(new CocoaMenu::CocoaMenuItemSelectAll(
        addItem(edit, QStringLiteral("EditSelectAll"), true, LocalizedMenu::kSelectAll(), QStringLiteral("Ctrl+A"))));
}

void MainMenuBar::Untitled2()
{
    QMenu* window = addMenu(QStringLiteral("WindowMenu"), LocalizedMenu::kWindow());
    nativeItems_.append(new CocoaMenu::MenuItemMinimize(
        addItem(window, QStringLiteral("WindowMinimize"), true, LocalizedMenu::kMinimize(), QStringLiteral("Ctrl+M"))));
    nativeItems_.append(
        new CocoaMenu::MenuItemZoom(addItem(window, QStringLiteral("WindowZoom"), true, LocalizedMenu::kZoom(), {})));
    addItem(window, QStringLiteral("WindowSeparator1"), true, QStringLiteral("-"), {});
    nativeItems_.append(new CocoaMenu::MenuItemBringAllToFront(
        addItem(window, QStringLiteral("WindowBringAlltoFront"), true, LocalizedMenu::kBringAllToFront(), {})));
}

void MainMenuBar::Untitled3()
{
    addMenu(QStringLiteral("HelpMenu"), LocalizedMenu::kHelp());
}

QMenu* MainMenuBar::menu(const QString& name) const
{
    // A linear search by object name. If two menus share a name, the earlier one in menus_ is
    // returned.
    for (QMenu* menu : menus_)
        if (menu->objectName() == name)
            return menu;
    return nullptr;
}

QAction* MainMenuBar::item(const QString& name) const
{
    for (QAction* action : items_)
        if (action->objectName() == name)
            return action;
    // A name not found among the items falls back to the menus. For example, item("EditMenu")
    // returns that menu's own action.
    if (QMenu* found = menu(name))
        return found->menuAction();
    return nullptr;
}

QMenuBar* MainMenuBar::makeMenuBar(QWidget* parent)
{
    // Each call makes a new bar owned by parent.
    auto* bar = new QMenuBar(parent);
    bar->setObjectName(QStringLiteral("MainMenuBar"));
    for (QMenu* menu : menus_)
        bar->addMenu(menu);
    return bar;
}

void MainMenuBar::attachTo(QWidget* window)
{
    for (QAction* action : items_)
        if (!action->isSeparator() && !window->actions().contains(action))
            window->addAction(action);
}

void MainMenuBar::updateEnabling()
{
    // The native items set their own state first, so that listeners of menusAboutToUpdate see it
    // when they adjust the rest.
    for (CocoaMenu::CocoaMenuItem* item : nativeItems_)
        item->Event_EnableMenu();
    emit menusAboutToUpdate();
}
