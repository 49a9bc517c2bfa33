/*
 * Routes the standard menu commands, named by selector strings such as "copy:", to a receiver
 * along the focus chain, and decides whether each item is enabled. kindOf sorts a selector into
 * window, text or application commands. implements picks the first object in responderChain that
 * can take that kind, validate asks whether that receiver allows it now, and perform carries it
 * out. CocoaMenuItem looks the receiver up afresh through Target on each enable check and each
 * action, so both follow whichever window and widget hold focus at that moment.
 */
#include "shell/CocoaMenu.h"

#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QTextEdit>
#include <QWidget>

namespace CocoaMenu {

namespace {

// Unknown covers every selector not listed below; implements answers false for it, so such an item
// finds no receiver and stays disabled.
enum class Kind { Window, Text, Application, Unknown };

Kind kindOf(const QString& selector)
{
    if (selector == QLatin1String("performClose:") || selector == QLatin1String("performMiniaturize:")
        || selector == QLatin1String("performZoom:"))
        return Kind::Window;
    if (selector == QLatin1String("arrangeInFront:"))
        return Kind::Application;
    if (selector == QLatin1String("selectAll:") || selector == QLatin1String("undo:")
        || selector == QLatin1String("redo:") || selector == QLatin1String("cut:") || selector == QLatin1String("copy:")
        || selector == QLatin1String("paste:") || selector == QLatin1String("delete:"))
        return Kind::Text;
    return Kind::Unknown;
}

bool clipboardHasText()
{
    const QMimeData* data = QApplication::clipboard()->mimeData();
    return data && data->hasText();
}

bool isModal(const QWidget* window)
{
    // Counts window-modal windows as well as application-modal ones; validate refuses minimize and
    // zoom for either.
    return window->isModal() || window->windowModality() != Qt::NonModal;
}

// Whether the window's title bar offers the button: explicit hints count when the window customises
// them; otherwise plain windows have all three and dialogs only the close button.
bool hasTitleButton(const QWidget* window, Qt::WindowType hint)
{
    const Qt::WindowFlags flags = window->windowFlags();
    if (flags & Qt::CustomizeWindowHint)
        return flags.testFlag(hint);
    // Without CustomizeWindowHint the close button is taken as present on any window, while
    // minimize and maximize are present only for Qt::Window, so a Qt::Dialog answers false for
    // them.
    if (hint == Qt::WindowCloseButtonHint)
        return true;
    return window->windowType() == Qt::Window;
}

// Does the object implement the command at all (is it a receiver for it)?
bool implements(QObject* object, const QString& selector)
{
    switch (kindOf(selector)) {
    case Kind::Window: {
        auto* widget = qobject_cast<QWidget*>(object);
        return widget && widget->isWindow();
    }
    // The application is always last in the chain and no widget takes this kind, so
    // arrangeInFront: always reaches it.
    case Kind::Application: return object == qApp;
    case Kind::Text:
        if (qobject_cast<QLineEdit*>(object) || qobject_cast<QTextEdit*>(object)
            || qobject_cast<QPlainTextEdit*>(object))
            return true;
        // Item views and spin boxes take only selectAll:; for the other edit commands they are no
        // receiver, and the search goes on up the chain.
        if (selector == QLatin1String("selectAll:"))
            return qobject_cast<QAbstractItemView*>(object) || qobject_cast<QAbstractSpinBox*>(object);
        return false;
    case Kind::Unknown: break;
    }
    return false;
}

// The receiver's answer to the menu validation of the command.
bool validate(QObject* object, const QString& selector)
{
    // Window commands are checked before the application test. performClose: needs only the close
    // button, so a modal window can still be closed but not minimized or zoomed.
    if (auto* window = qobject_cast<QWidget*>(object);
        window && window->isWindow() && kindOf(selector) == Kind::Window) {
        if (selector == QLatin1String("performClose:"))
            return hasTitleButton(window, Qt::WindowCloseButtonHint);
        if (isModal(window))
            return false;
        if (selector == QLatin1String("performMiniaturize:"))
            return hasTitleButton(window, Qt::WindowMinimizeButtonHint);
        // Zoom also needs a resizable window: a window whose minimum and maximum sizes are both
        // 400×300 keeps the item disabled.
        return hasTitleButton(window, Qt::WindowMaximizeButtonHint) && window->minimumSize() != window->maximumSize();
    }
    if (object == qApp)
        return true;
    if (auto* edit = qobject_cast<QLineEdit*>(object)) {
        // In Password or any other non-Normal echo mode, plain is false, so cut and copy are
        // refused while paste, delete and undo follow the usual rules.
        const bool plain = edit->echoMode() == QLineEdit::Normal;
        if (selector == QLatin1String("selectAll:"))
            return !edit->text().isEmpty();
        if (selector == QLatin1String("undo:"))
            return !edit->isReadOnly() && edit->isUndoAvailable();
        if (selector == QLatin1String("redo:"))
            return !edit->isReadOnly() && edit->isRedoAvailable();
        if (selector == QLatin1String("cut:"))
            return plain && !edit->isReadOnly() && edit->hasSelectedText();
        if (selector == QLatin1String("copy:"))
            return plain && edit->hasSelectedText();
        if (selector == QLatin1String("paste:"))
            return !edit->isReadOnly() && clipboardHasText();
        if (selector == QLatin1String("delete:"))
            return !edit->isReadOnly() && edit->hasSelectedText();
        return false;
    }
    // The same rules serve QTextEdit and QPlainTextEdit, which expose the same state through
    // different classes; cut and delete share one rule.
    auto textCommand = [&](bool readOnly, bool hasSelection, bool undo, bool redo, bool empty, bool canPaste) {
        if (selector == QLatin1String("selectAll:"))
            return !empty;
        if (selector == QLatin1String("undo:"))
            return !readOnly && undo;
        if (selector == QLatin1String("redo:"))
            return !readOnly && redo;
        if (selector == QLatin1String("cut:") || selector == QLatin1String("delete:"))
            return !readOnly && hasSelection;
        if (selector == QLatin1String("copy:"))
            return hasSelection;
        if (selector == QLatin1String("paste:"))
            return !readOnly && canPaste;
        return false;
    };
    if (auto* edit = qobject_cast<QTextEdit*>(object))
        return textCommand(edit->isReadOnly(), edit->textCursor().hasSelection(), edit->document()->isUndoAvailable(),
                           edit->document()->isRedoAvailable(), edit->document()->isEmpty(), edit->canPaste());
    if (auto* edit = qobject_cast<QPlainTextEdit*>(object))
        return textCommand(edit->isReadOnly(), edit->textCursor().hasSelection(), edit->document()->isUndoAvailable(),
                           edit->document()->isRedoAvailable(), edit->document()->isEmpty(), edit->canPaste());
    // Views get here only for selectAll:, which is allowed when a model is set and the selection
    // mode lets more than one item be chosen (Multi, Extended or Contiguous).
    if (auto* view = qobject_cast<QAbstractItemView*>(object))
        return view->model() && view->selectionMode() != QAbstractItemView::NoSelection
               && view->selectionMode() != QAbstractItemView::SingleSelection;
    if (qobject_cast<QAbstractSpinBox*>(object))
        return true;
    return false;
}

void perform(QObject* object, const QString& selector)
{
    // Raises every visible, non-minimized top-level window except popups and tooltips, then the
    // active window last so that it ends up on top.
    if (selector == QLatin1String("arrangeInFront:")) {
        QWidget* active = QApplication::activeWindow();
        for (QWidget* window : QApplication::topLevelWidgets())
            if (window->isVisible() && !window->isMinimized() && window->windowType() != Qt::Popup
                && window->windowType() != Qt::ToolTip && window != active)
                window->raise();
        if (active)
            active->raise();
        return;
    }
    auto* widget = qobject_cast<QWidget*>(object);
    if (!widget)
        return;
    if (selector == QLatin1String("performClose:")) {
        widget->close();
        return;
    }
    if (selector == QLatin1String("performMiniaturize:")) {
        widget->showMinimized();
        return;
    }
    if (selector == QLatin1String("performZoom:")) {
        if (widget->isMaximized())
            widget->showNormal();
        else
            widget->showMaximized();
        return;
    }
    // delete is a C++ keyword, so no widget slot carries the name and the removal is done here.
    // QLineEdit::del removes the selection or the character after the cursor.
    if (selector == QLatin1String("delete:")) {
        if (auto* edit = qobject_cast<QLineEdit*>(widget))
            edit->del();
        else if (auto* text = qobject_cast<QTextEdit*>(widget)) {
            // textCursor() returns a copy; removing through it edits the document, and setting it
            // back moves the widget's cursor to where the selection was.
            QTextCursor cursor = text->textCursor();
            cursor.removeSelectedText();
            text->setTextCursor(cursor);
        } else if (auto* plain = qobject_cast<QPlainTextEdit*>(widget)) {
            QTextCursor cursor = plain->textCursor();
            cursor.removeSelectedText();
            plain->setTextCursor(cursor);
        }
        return;
    }
    // selectAll, undo, redo, cut, copy, paste: the widgets' own slots of those names.
    const QByteArray slot = selector.chopped(1).toLatin1();
    // chopped(1) drops the trailing colon, so "copy:" calls the widget's copy slot by name,
    // directly on this thread.
    QMetaObject::invokeMethod(widget, slot.constData(), Qt::DirectConnection);
}

// The focus chain: the focused widget up to its window, then the active (modal) window, then the
// application.
QList<QObject*> responderChain()
{
    QList<QObject*> chain;
    // A modal widget takes precedence over the active window, so while a dialog is up the commands
    // go to it.
    QWidget* active = QApplication::activeModalWidget();
    if (!active)
        active = QApplication::activeWindow();
    QWidget* focus = QApplication::focusWidget();
    // Focus left behind in a window other than the key window is dropped, and the chain starts at
    // the active window.
    if (focus && active && focus->window() != active)
        focus = nullptr; // focus left behind in a window that is not the key window
    // Walks from the focused widget up through its parents and stops after the first window,
    // inclusive.
    for (QWidget* w = focus; w; w = w->parentWidget()) {
        chain.append(w);
        if (w->isWindow())
            break;
    }
    // The contains check avoids listing the active window twice when the walk above already ended
    // on it.
    if (active && !chain.contains(active))
        chain.append(active);
    chain.append(qApp);
    return chain;
}

} // namespace

CocoaMenuItem::CocoaMenuItem(QAction* action) : QObject(action)
{
    // As a child of the action the item is destroyed with it; each trigger runs Event_Action.
    connect(action, &QAction::triggered, this, [this] { Event_Action(); });
}

QAction* CocoaMenuItem::action() const
{
    // The cast holds because the constructor made the action this object's parent.
    return static_cast<QAction*>(parent());
}

QObject* CocoaMenuItem::Target() const
{
    const QString selector = ActionSelectorName();
    // The first object that implements the command wins even when validate would refuse it; a
    // refusal is not passed further up the chain.
    for (QObject* object : responderChain())
        if (implements(object, selector))
            return object;
    return nullptr;
}

QObject* CocoaMenuItem::Event_EnableMenu()
{
    QObject* target = Target();
    // A null receiver leaves the item disabled.
    action()->setEnabled(target && validate(target, ActionSelectorName()));
    return target;
}

bool CocoaMenuItem::Event_Action()
{
    QObject* target = Target();
    // The receiver and its answer are asked again, since focus or state may have changed since the
    // item was last enabled; a refusal beeps and reports false.
    if (!target || !validate(target, ActionSelectorName())) {
        QApplication::beep();
        return false;
    }
    perform(target, ActionSelectorName());
    return true;
}

} // namespace CocoaMenu
