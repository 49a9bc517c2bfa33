// The run of documents (each one looked at, shown in the info window where it must be, then the
// versions started) and the stay for the preferences window after it.
#include "shell/App.h"

#include "analysis/FileInfo.h"
#include "catalogue/IllustratorApp.h"
#include "catalogue/RunDecision.h"
#include "foundation/AlertRouting.h"
#include "foundation/Globals.h"
#include "foundation/forPlefs.h"
#include "shell/DocumentIntake.h"
#include "shell/MainMenuBar.h"
#include "shell/MyApplicationDelegate.h"
#include "shell/ShellTexts.h"
#include "ui/infowindow/InfoWindow.h"
#include "ui/moreinfo/PreferencesWindow.h"

#include <QTimer>
#include <QWidget>
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <exception>

namespace {

using AlertRouting::tell;

QString describe(const std::exception& error)
{
    return QString::fromLocal8Bit(error.what());
}

} // namespace

void App::Event_OpenDocument(const QList<FileRef>& items)
{
    ++countDrop;
    for (const FileRef& element : items) {
        // What is no document stays out without a word here: a name typed was named by the start it
        // was typed to.
        const DocumentIntake::Taken taken = DocumentIntake::take(element);
        if (!taken.document.isNull())
            DropItems.append(taken.document);
    }
    // The run starts from the event loop, so that documents handed over one at a time in a burst
    // all join it before it decides that nothing usable came. An instance that stayed after its run
    // makes another one.
    if (!runUnderWay() && (countDrop == 1 || life_ == Life::Staying))
        scheduleRun();
}

void App::scheduleRun()
{
    life_ = Life::RunUnderWay;
    QTimer::singleShot(0, this, [this] { guarded([this] { beginRun(); }); });
}

void App::beginRun()
{
    if (nextDocument_ >= DropItems.size()) {
        // Nothing usable came.
        if (staysAfterRun()) {
            stayForPreferences();
            return;
        }
        life_ = Life::Idle;
        closeIntake(false);
        Globals::AppQuit();
        return;
    }
    RunStart();
}

bool App::closeIntake(bool accepting)
{
    if (!intakeCloser_)
        return false;
    const qsizetype before = DropItems.size();
    auto closer = std::move(intakeCloser_);
    intakeCloser_ = nullptr;
    closer(accepting);
    // Staying, the channel listens again: it closes at the end of the next run.
    if (accepting && staysAfterRun())
        intakeCloser_ = std::move(closer);
    return DropItems.size() > before;
}

bool App::staysAfterRun() const
{
    return !Globals::quitRequested() && (life_ == Life::RunThenPreferences || (stayFor_ && stayFor_->isVisible()));
}

void App::RunStart()
{
    if (!runUnderWay())
        life_ = Life::RunUnderWay;
    // A run after an earlier one (the instance stayed) begins with the documents that came since.
    qsizetype& j = nextDocument_;
    for (;;) {
        // The length is read on every pass: documents handed over during a window join the run.
        while (j < DropItems.size()) {
            // A quit asked for from outside is honoured between documents: a long run does not return
            // to the event loop where it would arrive.
            takePendingQuit();
            if (Globals::quitRequested())
                break;
            const FileRef item = DropItems.at(j); // a copy: the queue may grow while a window runs
            ++j;
            runOne(item);
        }
        takePendingQuit();
        if (Globals::quitRequested())
            break;
        // Nothing more joins the run once the versions start; what arrived meanwhile joins this run.
        // (An instance that stays after it takes in again at once: what comes makes a run of its own.)
        if (closeIntake(true) && j < DropItems.size())
            continue;
        break;
    }
    if (Globals::quitRequested()) {
        // A quit asked for during the run: nothing is started, and no preferences window is shown.
        life_ = Life::Idle;
        closeIntake(false);
        return;
    }
    if (!IllustratorApp::AppClassALL.isEmpty())
        launchQueuedVersions();
    if (Globals::quitRequested()) {
        life_ = Life::Idle;
        return;
    }
    if (staysAfterRun()) {
        stayForPreferences();
        return;
    }
    life_ = Life::Idle;
    Globals::AppQuit();
}

void App::takePendingQuit()
{
    if (pendingQuit_)
        pendingQuit_();
}

void App::runOne(const FileRef& item)
{
    try {
        const FileClassPtr record = FileInfo::GetInfoMinimum(item, forPlefs::pUseLimitSize);
        if (!record) {
            // Told like a document that cannot be read; the path itself would be too long to show.
            if (DocumentIntake::pathTooLong(item))
                reportUnexpectedError(QString::fromLocal8Bit(std::strerror(ENAMETOOLONG)), item.name());
            return;
        }
        const RunDecision::Decision decision = RunDecision::decide(record);
        if (decision.showWindow)
            showInfoWindow(record, decision.showAlert);
    } catch (const FileInfo::Cancelled&) {
        // A quit asked for while the XMP reader read the document: the run ends at its next step.
    } catch (const std::exception& error) {
        // One document that cannot be handled does not end the run.
        reportUnexpectedError(describe(error), item.name());
    } catch (...) {
        reportUnexpectedError(QString(), item.name());
    }
}

void App::launchQueuedVersions()
{
    const QList<IllustratorApp::AppClassPtr> installed = IllustratorApp::AppClassALL;
    for (const IllustratorApp::AppClassPtr& entry : installed) {
        takePendingQuit();
        if (Globals::quitRequested())
            return;
        if (entry->OpenFilePaths.isEmpty())
            continue;
        platform::LaunchResult result;
        try {
            // A version given more documents than one start takes is started several times: a quit
            // asked for meanwhile stops the starts still to come.
            result = IllustratorApp::OpenWith(entry->appPackege, entry->OpenFilePaths, [this] {
                takePendingQuit();
                return !Globals::quitRequested();
            });
        } catch (const std::exception& error) {
            result = {};
            result.error = describe(error);
        }
        if (result.failure == platform::LaunchResult::Failure::Stopped)
            return;
        if (!result.ok) {
            const QString folder = entry->appPackege.parent().name();
            // Documents of the starts made before the failing one are open.
            const qsizetype notOpened =
                entry->OpenFilePaths.size()
                - std::clamp<qsizetype>(result.documentsStarted, 0, entry->OpenFilePaths.size());
            tell(ShellTexts::launchFailed(entry->version, folder.isEmpty() ? entry->appPackege.name() : folder,
                                          result.error, int(notOpened)));
        }
    }
}

void App::showInfoWindow(const FileClassPtr& record, bool showAlert)
{
    auto window = std::make_unique<InfoWindow>();
    InfoWindow* shown = window.get();
    // The window shown before is released only now, long after its modal run returned.
    iw = std::move(window);
    Event_EnableMenuItems();
    shown->theFileClass = record;
    shown->showAlertIcon = showAlert;
    MainMenuBar::instance()->attachTo(shown);
    shown->SetView(false);
    shown->ShowModal();
    // A quit ends the modal run but leaves the window up: close it as any other end would, so that
    // its closing work (its width kept, its bubble gone) is done.
    if (shown->isVisible())
        shown->close();
}

// --- The stay for the preferences window ------------------------------------------------------

void App::stayForPreferences()
{
    // Their documents were started: a later run must not start them again.
    for (const IllustratorApp::AppClassPtr& entry : std::as_const(IllustratorApp::AppClassALL))
        entry->OpenFilePaths.clear();
    const bool preferencesAsked = life_ == Life::RunThenPreferences;
    life_ = Life::Staying;
    if (preferencesAsked) {
        guarded([this] {
            if (!m)
                m = std::make_unique<MyApplicationDelegate>();
            m->choosePreferences();
            PreferencesWindow* window = PreferencesWindow::instance();
            stayFor_ = window;
            connect(window, &QObject::destroyed, this, &App::preferencesWindowGone, Qt::UniqueConnection);
        });
    }
    if (!stayFor_ || !stayFor_->isVisible()) {
        // No window came up after all: the run ends as any other.
        preferencesWindowGone();
        return;
    }
    // Documents handed over while the versions were started make the next run.
    if (nextDocument_ < DropItems.size())
        scheduleRun();
}

void App::preferencesWindowGone()
{
    // The window the instance stayed for is closed: it ends as its run would have. A run under way
    // ends it itself, once its documents are done.
    if (life_ != Life::Staying || Globals::quitRequested())
        return;
    life_ = Life::Idle;
    closeIntake(false);
    Globals::AppQuit();
}
