#pragma once

#include <QList>
#include <QObject>
#include <QPointer>

class QDialog;
class QPushButton;
class QWidget;

// Which push button of a dialog Return (and Enter) presses, as Linux users expect it: the button
// that has the keyboard focus; when the focus is on anything else (a list, a check box), the
// button the window's own rules made its default. Whichever it is looks like the default button,
// so the user sees where Return acts. A disabled button takes no Return.
//
// Qt's auto-default buttons do the same, except that a default the window sets while a button has
// the focus takes the look from the focused button, which Return still presses. The buttons given
// here are therefore no auto-default buttons, and this object decides for them. Lives as a child of
// its dialog.
class ReturnKeyButtons : public QObject {
public:
    ReturnKeyButtons(QDialog* dialog, const QList<QPushButton*>& buttons);

    // The window's own default, one of the buttons given (null: none). Return presses it while no
    // push button of the window has the focus.
    void setRulesDefault(QPushButton* button);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // The managed button that holds the window's keyboard focus, if any.
    QPushButton* focusedButton() const;
    void refresh();

    QDialog* dialog_;
    QList<QPointer<QPushButton>> buttons_;
    QPointer<QPushButton> rulesDefault_;
};
