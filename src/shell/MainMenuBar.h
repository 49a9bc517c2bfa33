#pragma once

#include <QList>
#include <QObject>
#include <QString>

class QAction;
class QMenu;
class QMenuBar;
class QWidget;

namespace CocoaMenu {
class CocoaMenuItem;
} // namespace CocoaMenu

// The application's one menu bar: File, Edit, Window and Help with their items, built once and
// shared by every window. Menus and items are found by their Name (their objectName). Each window
// that shows the bar gets its own bar widget holding the same menus and items, so captions and
// enabled states are the same everywhere; windows without a bar get the items for their shortcuts.
class MainMenuBar : public QObject {
    Q_OBJECT

public:
    // MainMenuBar() of the application: made on the first call, the same object afterwards.
    static MainMenuBar* instance();

    QMenu* menu(const QString& name) const;
    // A menu item (or a menu's own action) by its Name; null when there is none.
    QAction* item(const QString& name) const;
    // The four menus in order, and every item of them in order.
    const QList<QMenu*>& menus() const { return menus_; }
    const QList<QAction*>& items() const { return items_; }

    // A menu bar widget showing the shared menus.
    QMenuBar* makeMenuBar(QWidget* parent);
    // Gives the window the items, so that their shortcuts work while it is active.
    void attachTo(QWidget* window);

    // Brings the enabled states up to date: the items bound to native actions ask their receivers,
    // then menusAboutToUpdate lets the application object set its own items.
    void updateEnabling();

signals:
    void menusAboutToUpdate();

private:
    MainMenuBar();
    void Untitled0();
    void Untitled1();
    void Untitled2();
    void Untitled3();

    QMenu* addMenu(const QString& name, const QString& text);
    QAction* addItem(QMenu* menu, const QString& name, bool autoEnable, const QString& text, const QString& shortcut);

    QList<QMenu*> menus_;
    QList<QAction*> items_;
    QList<CocoaMenu::CocoaMenuItem*> nativeItems_;
};
