#pragma once

#include <QObject>
#include <QString>

class QAction;

// Menu items that behave like the standard items of a desktop menu: the command goes to the object
// that would receive it along the focus chain (the focused widget and its parents, then the active
// window, then the application), and the item is enabled as that receiver allows.
namespace CocoaMenu {

class CocoaMenuItem : public QObject {
    Q_OBJECT

public:
    // Binds itself to the action (and becomes its child): triggering the action sends the command.
    explicit CocoaMenuItem(QAction* action);

    QAction* action() const;

    // The name of the command ("selectAll:", "performClose:", ...).
    virtual QString ActionSelectorName() const = 0;

    // The object that would receive the command now; null when none would.
    QObject* Target() const;
    // Sets the item's enabled state from the receiver and answers the receiver (null: disabled).
    QObject* Event_EnableMenu();
    // Sends the command to the receiver; true when one took it.
    bool Event_Action();
};

class CocoaMenuItemClose : public CocoaMenuItem {
public:
    using CocoaMenuItem::CocoaMenuItem;
    QString ActionSelectorName() const override { return QStringLiteral("performClose:"); }
};

class CocoaMenuItemSelectAll : public CocoaMenuItem {
public:
    using CocoaMenuItem::CocoaMenuItem;
    QString ActionSelectorName() const override { return QStringLiteral("selectAll:"); }
};

class MenuItemMinimize : public CocoaMenuItem {
public:
    using CocoaMenuItem::CocoaMenuItem;
    QString ActionSelectorName() const override { return QStringLiteral("performMiniaturize:"); }
};

class MenuItemZoom : public CocoaMenuItem {
public:
    using CocoaMenuItem::CocoaMenuItem;
    QString ActionSelectorName() const override { return QStringLiteral("performZoom:"); }
};

class MenuItemBringAllToFront : public CocoaMenuItem {
public:
    using CocoaMenuItem::CocoaMenuItem;
    QString ActionSelectorName() const override { return QStringLiteral("arrangeInFront:"); }
};

// The plain Edit items (undo, redo, cut, copy, paste, delete): the toolkit's standard text commands,
// reached the same way.
class StandardEditItem : public CocoaMenuItem {
public:
    StandardEditItem(QAction* action, const QString& selector) : CocoaMenuItem(action), selector_(selector) {}
    QString ActionSelectorName() const override { return selector_; }

private:
    QString selector_;
};

} // namespace CocoaMenu
