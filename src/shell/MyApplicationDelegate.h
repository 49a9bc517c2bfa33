#pragma once

#include <QAction>
#include <QList>
#include <QObject>
#include <memory>

class QMenu;

// One item of the launcher (Dock) menu. Tag 0 is Preferences, the only one.
class MyCocoaMenuItemMBS : public QAction {
    Q_OBJECT

public:
    MyCocoaMenuItemMBS(const QString& title, QObject* parent);
    qint64 tag = 0;

    // The item was chosen.
    void Event_Action();
};

// The menu of the application's icon in the Dock: Preferences, which brings the application to the
// front and shows the preferences window. On macOS it is the Dock menu; on Linux the launcher's
// "Preferences" action (vornai --preferences, handed to the running instance) chooses its item.
class MyApplicationDelegate : public QObject {
    Q_OBJECT

public:
    MyApplicationDelegate();
    ~MyApplicationDelegate() override;

    // Builds a fresh menu with its one item; the delegate keeps the last one built.
    QMenu* Event_applicationDockMenu();

    QMenu* menu() const { return m.get(); }
    const QList<MyCocoaMenuItemMBS*>& menuItems() const { return items; }

    // What choosing Preferences in the launcher menu does.
    void choosePreferences();

private:
    std::unique_ptr<QMenu> m;
    QList<MyCocoaMenuItemMBS*> items;
};
