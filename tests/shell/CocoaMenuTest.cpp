/*
 * Checks that the main menu bar's edit and window items are enabled and act according to the
 * focused widget and the active window. Each test first brings a window forward with activate,
 * then reads or triggers the items looked up by name.
 */
#include "shell/CocoaMenu.h"
#include "shell/MainMenuBar.h"

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>

namespace {

QAction* item(const char* name)
{
    return MainMenuBar::instance()->item(QLatin1String(name));
}

// Shows the window and makes it active, focuses the widget if one is given, then recomputes
// enabling last so that isEnabled reflects the new focus.
void activate(QWidget* window, QWidget* focus)
{
    window->show();
    QApplication::setActiveWindow(window);
    if (focus)
        focus->setFocus();
    MainMenuBar::instance()->updateEnabling();
}

} // namespace

TEST(CocoaMenu, SelectAllGoesToTheFocusedTextField)
{
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    auto* edit = new QLineEdit(QStringLiteral("some text"), &window);
    auto* button = new QPushButton(QStringLiteral("Button"), &window);
    layout->addWidget(edit);
    layout->addWidget(button);

    activate(&window, edit);
    EXPECT_TRUE(item("EditSelectAll")->isEnabled());
    EXPECT_FALSE(item("EditCopy")->isEnabled()); // nothing selected yet
    item("EditSelectAll")->trigger();
    EXPECT_EQ(edit->selectedText(), QStringLiteral("some text"));
    // Enabling is recomputed here because selecting the text changed which items apply; only then
    // are Copy and Cut checked.
    MainMenuBar::instance()->updateEnabling();
    EXPECT_TRUE(item("EditCopy")->isEnabled());
    EXPECT_TRUE(item("EditCut")->isEnabled());

    // The whole text is selected at this point, so clearing the selection leaves the field empty.
    item("EditClear")->trigger();
    EXPECT_TRUE(edit->text().isEmpty());

    // A button takes no text command: nothing along its chain does.
    activate(&window, button);
    EXPECT_FALSE(item("EditSelectAll")->isEnabled());
    EXPECT_FALSE(item("EditPaste")->isEnabled());
    window.close();
}

TEST(CocoaMenu, WindowCommandsAskTheWindow)
{
    // A plain top-level window with default hints has a close button and is not modal, so every
    // window command is expected to be enabled.
    QWidget plain(nullptr, Qt::Window);
    activate(&plain, nullptr);
    EXPECT_TRUE(item("FileClose")->isEnabled());
    EXPECT_TRUE(item("WindowMinimize")->isEnabled());
    EXPECT_TRUE(item("WindowBringAlltoFront")->isEnabled());
    item("FileClose")->trigger();
    EXPECT_FALSE(plain.isVisible());

    // A dialog without a close button in its title bar is not closed by the menu; a modal one is
    // neither minimized nor zoomed.
    QDialog dialog(nullptr, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    dialog.setWindowModality(Qt::ApplicationModal);
    activate(&dialog, nullptr);
    EXPECT_FALSE(item("FileClose")->isEnabled());
    EXPECT_FALSE(item("WindowMinimize")->isEnabled());
    EXPECT_FALSE(item("WindowZoom")->isEnabled());
    item("FileClose")->trigger();
    EXPECT_TRUE(dialog.isVisible());
    // The dialog is hidden by hand because the menu's close left it visible.
    dialog.hide();
}
