// Opening the document in the version chosen (queued for an Illustrator, started at once for a
// Photoshop), the warning about other running versions, and Cancel.

#include "catalogue/IllustratorApp.h"
#include "catalogue/PhotoshopApp.h"
#include "catalogue/VersionChoice.h"
#include "foundation/Globals.h"
#include "foundation/Localized.h"
#include "platform/AlertSink.h"
#include "platform/Catalogue.h"
#include "platform/KeyState.h"
#include "platform/Services.h"
#include "ui/infowindow/InfoWindow.h"
#include "ui/infowindow/InfoWindowParts.h"
#include "ui/widgets/myListBox.h"

#include <QDateTime>
#include <QPushButton>
#include <stdexcept>

using InfoWindowParts::isPhotoshop;

// Does nothing while a quit wait runs. With the command key held it opens even when the Open
// button is disabled; with no key-state service the key counts as up.
void InfoWindow::Listbox1_DoubleClick()
{
    if (waiting_)
        return;
    platform::KeyState* keys = platform::services().keys;
    const bool command = keys && keys->commandDown();
    if (!command && !OpenButton->isEnabled())
        return;
    const int row = Listbox1->listIndex();
    if (row != -1)
        OpenFile(row);
}

// Open with no row selected closes the window as rejected instead of opening anything.
void InfoWindow::OpenButton_Action()
{
    const int row = Listbox1->listIndex();
    if (row == -1) {
        closeWindow(QDialog::Rejected);
        return;
    }
    OpenFile(row);
}

void InfoWindow::CancelButton_Action()
{
    // The selection is cleared before the window closes as rejected.
    Listbox1->setListIndex(-1);
    closeWindow(QDialog::Rejected);
}

// Every path closes the window except Stay at the mixed-versions alert, which leaves it open.
// Accepted is used only when the document is queued or the Photoshop launch succeeded.
void InfoWindow::OpenFile(int row)
{
    if (row == -1) {
        closeWindow(QDialog::Rejected);
        return;
    }
    if (!theFileClass) {
        closeWindow(QDialog::Rejected);
        return;
    }
    FileClass& record = *theFileClass;
    // Declared outside the try so the failure alert can name the application; it is still empty if
    // the throw comes before it is set.
    QString application;
    try {
        if (record.IsIllustratorFile) {
            const auto app = Listbox1->cellTag(row, 0).value<IllustratorApp::AppClassPtr>();
            if (!app) {
                closeWindow(QDialog::Rejected);
                return;
            }
            application = app->appPackege.name();
            if (VersionChoice::warnsOfOtherRunningVersion(app)) {
                // The bubble is closed before the alert, and ShowAlertIMixed shows it again once
                // the alert is answered.
                closeAttachedWindow();
                switch (ShowAlertIMixed()) {
                case MixedAnswer::Stay: return;
                case MixedAnswer::Quit:
                    // The application quits: nothing more is queued or started.
                    closeWindow(QDialog::Rejected);
                    return;
                // Ignore appends the version to the ones waiting to boot, then falls through to
                // queueing the document.
                case MixedAnswer::Ignore: IllustratorApp::willBootAppClass.append(app); break;
                }
            }
            // An Illustrator document is not opened here: it is queued with the current time, and
            // the window closes as accepted.
            VersionChoice::queueDocument(app, record, QDateTime::currentDateTime());
            closeWindow(QDialog::Accepted);
        } else if (isPhotoshop(record)) {
            const auto app = Listbox1->cellTag(row, 0).value<PhotoshopApp::AppClassPtr>();
            if (!app) {
                closeWindow(QDialog::Rejected);
                return;
            }
            application = app->appPackege.name();
            // A Photoshop version is started at once with the document's native path. A failed
            // launch is reported, and the window closes as rejected.
            const platform::LaunchResult result = PhotoshopApp::OpenWith(app->appPackege, {record.File.nativePath()});
            if (!result.ok)
                showOpenFailure(application, result.error);
            closeWindow(result.ok ? QDialog::Accepted : QDialog::Rejected);
        } else {
            closeWindow(QDialog::Rejected);
        }
    } catch (const std::exception& error) {
        // Any std::exception from these steps is reported with its what() text in the local 8-bit
        // encoding, and the window closes as rejected.
        showOpenFailure(application, QString::fromLocal8Bit(error.what()));
        closeWindow(QDialog::Rejected);
    }
}

// The answer is the index of the button pressed: 0 (Not Boot) gives Stay, 1 asks the application
// to quit and gives Quit, 2 gives Ignore. Any other answer, Escape included, gives Stay.
InfoWindow::MixedAnswer InfoWindow::ShowAlertIMixed()
{
    platform::AlertRequest request;
    request.icon = platform::AlertIcon::Caution;
    request.message = Localized::kCapMoreInDesignAreBooted();
    request.explanation = Localized::kCapRecommendNotOpenNow();
    // Action, cancel and alternate button; Escape keeps the window open, as "Not Boot" does.
    request.buttons = QStringList{Localized::kNotBoot(), Localized::kQuitVorn(), Localized::kCapIgnoreWarning()};
    request.escapeButton = 0;
    request.destructiveButton = 1; // quitting is not harmless: it stands apart
    request.parent = this;
    request.bringToFront = true;

    // With no alert service installed this throws, and OpenFile catches that as an open failure.
    platform::AlertSink* alerts = platform::services().alerts;
    if (!alerts)
        throw std::logic_error("no alert sink is installed");
    const int answer = alerts->showAlert(request);
    // The bubble comes back whatever the answer, before the answer is acted on.
    runAttachedWindow();
    switch (answer) {
    case 1: try { Globals::AppQuit();
        } catch (...) {
            // A quit that could not be asked for still ends this window without queueing.
        }
        return MixedAnswer::Quit;
    case 2: return MixedAnswer::Ignore;
    default: return MixedAnswer::Stay;
    }
}

void InfoWindow::showOpenFailure(const QString& application, const QString& reason)
{
    // The message names the application through arg(); the reason goes in the alert's explanation.
    Globals::ShowAlertModalOK(Localized::kMassage_NotOpenedIn().arg(application), reason, this);
}
