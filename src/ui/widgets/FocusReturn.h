#pragma once

#include <QPointer>
#include <QWidget>
#include <functional>

// Qt takes the keyboard focus off a control as the control is disabled (on to the next control that
// can take it, or to none) and never gives it back. A window that disables its controls for a while
// (a wait, a detection) keeps here where the keyboard was, and gives it back once they are enabled
// again.
class FocusReturn {
public:
    explicit FocusReturn(QWidget* window) : window_(window) {}

    // Runs disable, remembering the control that had the window's focus before, and where Qt put
    // the focus after.
    void disabling(const std::function<void()>& disable);
    // Gives the focus back to the control that had it, or to fallback where that one can no longer
    // take it (gone, disabled or hidden). A focus that the user moved on meanwhile stays where it
    // is. Does nothing without a disabling() before it.
    void giveBack(QWidget* fallback);

private:
    QWidget* window_;
    bool holding_ = false;
    QPointer<QWidget> had_;
    QPointer<QWidget> displacedTo_;
};
