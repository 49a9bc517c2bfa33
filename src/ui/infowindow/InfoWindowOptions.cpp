// The options panel below the buttons: its three check boxes, which store their preferences at once,
// and its opening and closing, with an animation where the window is on screen.

#include "foundation/forPlefs.h"
#include "ui/infowindow/InfoWindow.h"
#include "ui/widgets/ProgressWheel.h"
#include "ui/widgets/myListBox.h"

#include <QCheckBox>
#include <QFrame>
#include <QPropertyAnimation>
#include <QPushButton>
#include <QToolButton>

namespace {

// The amount the window's height and minimum height grow by when the panel opens and shrink by
// when it closes.
constexpr int kOptionPanelHeight = 114;

} // namespace

// These controls keep their distance to the bottom edge. ShowOption unlocks them while the window
// resizes, so they stay where they are, and finishShowOption locks them again.
QList<QWidget*> InfoWindow::bottomLockedControls() const
{
    return {Listbox1,        QuitButton, ProgressWheel1, CancelButton, OpenButton,
            SettingTriangle, Separator1, CheckBox1,      CheckBox2,    CheckBox3};
}

QList<QWidget*> InfoWindow::optionPanelControls() const
{
    return {Separator1, CheckBox1, CheckBox2, CheckBox3};
}

void InfoWindow::ShowOption(bool show, bool smooth)
{
    const QList<QWidget*> bottomLocked = bottomLockedControls();
    for (QWidget* control : bottomLocked)
        locks_.setLock(control, EdgeLocks::Bottom, false);

    if (QPropertyAnimation* running = optionAnimation_) {
        // A change while one runs: the earlier one ends where it was going first.
        const bool wasShowing = running->property("show").toBool();
        const QSize end = running->endValue().toSize();
        running->stop();
        running->deleteLater();
        optionAnimation_.clear();
        SettingTriangle->setEnabled(true);
        setContentSize(end.width(), end.height());
        finishShowOption(wasShowing);
        // finishShowOption has just locked the controls again, so they are unlocked once more for
        // the new change.
        for (QWidget* control : bottomLocked)
            locks_.setLock(control, EdgeLocks::Bottom, false);
    }

    // Computed after any jump to an earlier end. For example, a window 300 high that opens the
    // panel gets 414.
    const int target = height() + (show ? kOptionPanelHeight : -kOptionPanelHeight);
    if (show) {
        // The panel controls are shown before the window grows. On closing they are hidden only in
        // finishShowOption, once the window has shrunk.
        for (QWidget* panel : optionPanelControls())
            panel->show();
    } else {
        // Qt holds a window at its minimum height also for a change made in code.
        setMinimumHeight(minimumHeight() - kOptionPanelHeight);
    }

    // Animates only when asked for, with a positive duration and a visible window; otherwise the
    // window resizes at once.
    if (smooth && timing_.optionAnimationMs > 0 && isVisible()) {
        auto* animation = new QPropertyAnimation(this, "size", this);
        animation->setDuration(timing_.optionAnimationMs);
        animation->setStartValue(size());
        animation->setEndValue(QSize(width(), target));
        animation->setEasingCurve(QEasingCurve::InOutQuad);
        // Records the direction on the animation, which a later call reads if it interrupts this
        // one.
        animation->setProperty("show", show);
        optionAnimation_ = animation;
        // The triangle stays disabled until the animation ends or is cut short.
        SettingTriangle->setEnabled(false);
        connect(animation, &QPropertyAnimation::finished, this, [this, show, animation] {
            animation->deleteLater();
            optionAnimation_.clear();
            SettingTriangle->setEnabled(true);
            finishShowOption(show);
        });
        animation->start();
        return;
    }
    setContentSize(width(), target);
    finishShowOption(show);
}

void InfoWindow::finishShowOption(bool show)
{
    if (show) {
        // The minimum is raised only once the window has its full height.
        setMinimumHeight(minimumHeight() + kOptionPanelHeight);
    } else {
        for (QWidget* panel : optionPanelControls())
            panel->hide();
    }
    for (QWidget* control : bottomLockedControls())
        locks_.setLock(control, EdgeLocks::Bottom, true);
    locks_.apply();
}

bool InfoWindow::isAnimatingOption() const
{
    return !optionAnimation_.isNull();
}

void InfoWindow::CheckBox1_Action()
{
    // The preference is stored at once, and the list is refilled because the preference changes
    // which rows may open.
    forPlefs::pAllowOpeningInHigherVersion = CheckBox1->isChecked();
    refillListForKind();
    Listbox1->invalidateCell(-1, -1);
}

void InfoWindow::CheckBox2_Action()
{
    forPlefs::pAllowedToOpenInLowerVersion = CheckBox2->isChecked();
    refillListForKind();
    Listbox1->invalidateCell(-1, -1);
}

void InfoWindow::CheckBox3_Action()
{
    // The list is not refilled: the current row is set again, and the buttons depend on this
    // preference through VersionChoice::buttonsFor.
    forPlefs::pActivateTheQuitButton = CheckBox3->isChecked();
    Listbox1->setListIndex(Listbox1->listIndex());
}

void InfoWindow::SettingTriangle_Action()
{
    // The triangle's state is stored as the preference, and the panel opens or closes, animated
    // when isSmoothShowOption is set.
    const bool open = SettingTriangle->isChecked();
    forPlefs::pIsShowOption = open;
    ShowOption(open, isSmoothShowOption);
}
