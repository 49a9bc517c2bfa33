#include "ui/widgets/ReturnKeyButtons.h"

#include <QDialog>
#include <QEvent>
#include <QKeyEvent>
#include <QPushButton>

ReturnKeyButtons::ReturnKeyButtons(QDialog* dialog, const QList<QPushButton*>& buttons)
    : QObject(dialog), dialog_(dialog)
{
    dialog->installEventFilter(this);
    for (QPushButton* button : buttons) {
        button->setAutoDefault(false);
        button->setDefault(false);
        button->installEventFilter(this);
        buttons_.append(button);
    }
}

void ReturnKeyButtons::setRulesDefault(QPushButton* button)
{
    rulesDefault_ = button;
    refresh();
}

bool ReturnKeyButtons::eventFilter(QObject* watched, QEvent* event)
{
    switch (event->type()) {
    case QEvent::FocusIn:
    case QEvent::FocusOut:
    case QEvent::EnabledChange:
    case QEvent::Show:
    case QEvent::Hide:
    case QEvent::WindowActivate: refresh(); break;
    case QEvent::KeyPress: {
        // Decided again as the key arrives, at the focused button or, when that is no button, at
        // the dialog: a focus moved while the window was not active sent no focus event.
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter)
            refresh();
        break;
    }
    default: break;
    }
    return QObject::eventFilter(watched, event);
}

QPushButton* ReturnKeyButtons::focusedButton() const
{
    // The window's focus widget, also while another window is active: it gets the keyboard back
    // when its window does.
    const QWidget* focus = dialog_->focusWidget();
    for (const QPointer<QPushButton>& button : buttons_) {
        if (button && button == focus && button->isEnabled() && button->isVisibleTo(dialog_))
            return button;
    }
    return nullptr;
}

void ReturnKeyButtons::refresh()
{
    // A button marked default presses itself on Return when it has the focus, and the dialog
    // presses the one marked default when the focus is elsewhere: one mark says both.
    QPushButton* target = focusedButton();
    if (!target)
        target = rulesDefault_;
    for (const QPointer<QPushButton>& button : buttons_) {
        if (button && button != target)
            button->setDefault(false);
    }
    if (target)
        target->setDefault(true);
}
