#pragma once

#include <QObject>

class QWidget;

// A window that a modal window of ours blocks (the info window under its more-info sheet, the
// sheet under its save panel) can still be activated by the window manager: a task switcher, a
// click on it, a pager's request. It would then hold the keyboard while it takes no input. Instead
// it hands the activation on to the modal window that blocks it. Lives as a child of its window.
class ModalHandOver : public QObject {
public:
    explicit ModalHandOver(QWidget* window);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* window_;
};
