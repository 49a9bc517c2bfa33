// The Quit button: the version selected is asked to quit and the window waits for it, its controls
// disabled, stepped by a timer; then the list is filled again and the keyboard is given back.

#include "catalogue/IllustratorApp.h"
#include "catalogue/PhotoshopApp.h"
#include "catalogue/QuitWait.h"
#include "foundation/Globals.h"
#include "foundation/Localized.h"
#include "foundation/TextHelpers.h"
#include "platform/Catalogue.h"
#include "platform/Services.h"
#include "ui/infowindow/InfoWindow.h"
#include "ui/infowindow/InfoWindowParts.h"
#include "ui/widgets/ProgressWheel.h"
#include "ui/widgets/ReturnKeyButtons.h"
#include "ui/widgets/myListBox.h"

#include <QCheckBox>
#include <QPushButton>
#include <QTimer>

using InfoWindowParts::isPhotoshop;

// Ignored while a quit wait runs. For an Illustrator record, a button captioned as the cancel-boot
// text takes the version off the boot queue and refills the list instead of quitting. Every other
// record goes to QuitAppStartPs.
void InfoWindow::QuitButton_Action()
{
    if (waiting_ || !theFileClass)
        return;
    if (theFileClass->IsIllustratorFile) {
        // With no selection the index is -1, and app may then be null.
        const auto app = Listbox1->cellTag(Listbox1->listIndex(), 0).value<IllustratorApp::AppClassPtr>();
        if (TextHelpers::sameText(QuitButton->text(), Localized::kCancelBoot())) {
            if (app)
                IllustratorApp::RemoveWillBootApp(app->appPackege);
            setListAppALLIllustrator(theFileClass->Determine_Created);
        } else {
            QuitAppStartAi();
        }
    } else {
        QuitAppStartPs();
    }
}

void InfoWindow::QuitAppStartAi()
{
    const int row = Listbox1->listIndex();
    if (row == -1)
        return;
    const auto app = Listbox1->cellTag(row, 0).value<IllustratorApp::AppClassPtr>();
    const auto refill = [this] {
        if (theFileClass)
            setListAppALLIllustrator(theFileClass->Determine_Created);
    };
    // If the version has no record, no bundle, or its bundle is gone from disk, the list is only
    // refilled and nothing is asked to quit.
    if (!app || app->appPackege.isNull() || !app->appPackege.exists()) {
        refill();
        return;
    }
    // Refills only when a quit was asked, that is when nothingAsked is false.
    QuitApp(app->appPackege, [refill](bool nothingAsked) {
        if (!nothingAsked)
            refill();
    });
}

void InfoWindow::QuitAppStartPs()
{
    const int row = Listbox1->listIndex();
    if (row == -1)
        return;
    const auto app = Listbox1->cellTag(row, 0).value<PhotoshopApp::AppClassPtr>();
    if (!app || app->appPackege.isNull() || !app->appPackege.exists()) {
        setListAppALLPhotoshop();
        return;
    }
    // Refills after either outcome.
    QuitApp(app->appPackege, [this](bool) { setListAppALLPhotoshop(); });
}

// QuitWait decides from whether the bundle exists and runs. Nothing to quit, or a version not
// running, ends at once with then(true). Otherwise the window disables its controls and asks the
// bundle to quit, and the timer steps until QuitWait stops waiting. finishQuitWait then calls
// then(false).
void InfoWindow::QuitApp(const FileRef& bundle, std::function<void(bool)> then)
{
    const bool exists = !bundle.isNull() && bundle.exists();
    bool running = true; // a document of neither kind has no running test
    if (exists && theFileClass && theFileClass->IsIllustratorFile)
        running = IllustratorApp::IsAppBooted(bundle);
    else if (exists && theFileClass && isPhotoshop(*theFileClass))
        running = PhotoshopApp::IsAppBooted(bundle);
    switch (quitWait_.begin(exists, running)) {
    case QuitWait::Phase::NothingToQuit: then(true); return;
    case QuitWait::Phase::NotRunning:
        refillListForKind();
        then(true);
        return;
    default: break;
    }

    setWaiting(true);
    // Holds the bundle and the callback for the timer's steps and for finishQuitWait.
    pendingQuit_ = PendingQuit{bundle, std::move(then)};
    platform::BundleQuitter* quitter = platform::services().bundleQuitter;
    // With no quitter service installed, zero count as asked.
    const int asked = quitter ? quitter->quitBundle(bundle.nativePath()) : 0;
    if (quitWait_.asked(asked) == QuitWait::Phase::Waiting)
        quitTimer_->start(timing_.quitWaitStepMs);
    else
        finishQuitWait();
}

void InfoWindow::quitWaitStep()
{
    // Each step tests the bundle with IllustratorApp::IsAppBooted, whatever the record's kind.
    if (quitWait_.step(IllustratorApp::IsAppBooted(pendingQuit_.bundle)) == QuitWait::Phase::Waiting)
        quitTimer_->start(timing_.quitWaitStepMs);
    else
        finishQuitWait();
}

void InfoWindow::finishQuitWait()
{
    quitTimer_->stop();
    setWaiting(false);
    if (theFileClass && theFileClass->IsIllustratorFile) {
        setListAppALLIllustrator(theFileClass->Determine_Created);
        // The quit may change the record's mode. The bubble's text was chosen for the old mode, so
        // the bubble is closed when the mode changes.
        const qint64 mode = modeAfterQuit(theFileClass->InfoWindowMode, theFileClass->Determine_Created);
        if (mode != theFileClass->InfoWindowMode) {
            theFileClass->InfoWindowMode = mode;
            closeAttachedWindow();
        }
    } else if (theFileClass && isPhotoshop(*theFileClass)) {
        setListAppALLPhotoshop();
    }
    // The window brings itself to the front only when an application service is installed.
    if (platform::services().app)
        Globals::SetFrontMyself();
    // The callback is moved out, and the pending quit and the wait are cleared, before the
    // callback runs.
    std::function<void(bool)> then = std::move(pendingQuit_.then);
    pendingQuit_ = PendingQuit{};
    quitWait_.reset();
    if (then)
        then(false);
    // Once the list is refilled and the buttons are set for its selection.
    focusReturn_.giveBack(Listbox1);
}

void InfoWindow::setWaiting(bool waiting)
{
    // While waiting, the wheel shows, the list, Cancel, More and the check boxes are disabled,
    // Open and Quit are off and Return has no default. At the end Listbox1_Change sets the buttons
    // again.
    waiting_ = waiting;
    ProgressWheel1->setVisible(waiting);
    const auto enable = [this, waiting] {
        for (QWidget* control : {static_cast<QWidget*>(Listbox1), static_cast<QWidget*>(CancelButton),
                                 static_cast<QWidget*>(MoreButton), static_cast<QWidget*>(CheckBox1),
                                 static_cast<QWidget*>(CheckBox2), static_cast<QWidget*>(CheckBox3)})
            control->setEnabled(!waiting);
        if (waiting) {
            OpenButton->setEnabled(false);
            QuitButton->setEnabled(false);
            returnKey_->setRulesDefault(nullptr);
        } else {
            Listbox1_Change();
        }
    };
    // Disabling goes through focusReturn_; re-enabling runs directly, and finishQuitWait gives the
    // focus back afterwards.
    if (waiting)
        focusReturn_.disabling(enable);
    else
        enable();
    // The window is painted at once rather than queued for a later paint.
    repaint();
}

bool InfoWindow::isWaitingForQuit() const
{
    return waiting_;
}
