#include "ui/widgets/ReturnKeyButtons.h"

#include <QApplication>
#include <QDialog>
#include <QEvent>
#include <QKeyEvent>
#include <QPushButton>

ReturnKeyButtons::ReturnKeyButtons(QDialog* dialog, const QList<QPushButton*>& buttons)
    : QObject(dialog), dialog_(dialog)
{
    for (QPushButton* button : buttons) {
        button->setAutoDefault(false);
        button->setDefault(false);
        buttons_.append(button);
    }
    dialog->installEventFilter(this);
    // Where the focus goes, not where it leaves: a button that goes with its window loses the focus
    // on its way out, and is no longer one to mark.
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* now) {
        if (now && now->window() == dialog_)
            refresh();
    });
}

void ReturnKeyButtons::setRulesDefault(QPushButton* button)
{
    rulesDefault_ = button;
    refresh();
}

bool ReturnKeyButtons::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == dialog_) {
        // A focus moved while the window was not active sent no focus change: decided again as the
        // window becomes active, and as Return reaches the dialog from a focused widget that did
        // not take it (or from a button not yet marked, which the dialog then presses).
        if (event->type() == QEvent::WindowActivate)
            refresh();
        if (event->type() == QEvent::KeyPress) {
            const int key = static_cast<QKeyEvent*>(event)->key();
            if (key == Qt::Key_Return || key == Qt::Key_Enter)
                refresh();
        }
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
