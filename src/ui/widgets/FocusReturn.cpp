/*
 * Records the focus before and after a disabling step, and restores it only while Qt's displaced
 * focus is still where it landed.
 */
#include "ui/widgets/FocusReturn.h"

void FocusReturn::disabling(const std::function<void()>& disable)
{
    had_ = window_->focusWidget();
    disable();
    displacedTo_ = window_->focusWidget();
    holding_ = true;
}

void FocusReturn::giveBack(QWidget* fallback)
{
    if (!holding_)
        return;
    holding_ = false;
    if (window_->focusWidget() != displacedTo_)
        return;
    QWidget* target = had_;
    if (!target || !target->isEnabled() || !target->isVisibleTo(window_))
        target = fallback;
    if (target)
        target->setFocus(Qt::OtherFocusReason);
}
