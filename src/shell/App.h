#pragma once

#include "analysis/FileClass.h"
#include "foundation/FileRef.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <functional>
#include <memory>

class IdleWindow;
class InfoWindow;
class MyApplicationDelegate;
class QWidget;

// The application object: start-up (system check, preferences, catalogues, icon import, defect
// warnings), the documents handed to the application and the run that opens them or shows them in
// the info window, the menu commands, and the preferences written at quit.
//
// Start-up runs from the event loop (start()); documents and other requests that arrive before it
// has returned are held back and handled right after it, in their order of arrival. The run of
// documents and the stay for the preferences window after it are in AppRun.cpp.
class App : public QObject {
    Q_OBJECT

public:
    explicit App(QObject* parent = nullptr);
    ~App() override;

    // App() of the application: the application object made last; null when there is none.
    static App* instance();

    // --- Properties ---
    QList<FileRef> DropItems;                 // the document queue, in arrival order; only ever appended
    std::unique_ptr<InfoWindow> iw;           // the info window shown last; kept until the next one
    qint64 preLastDropIndex = 0;              // declared, unused
    qint64 countDrop = 0;                     // open-documents events received
    std::unique_ptr<MyApplicationDelegate> m; // the launcher (Dock) menu

    // --- Start-up and requests (Linux intake) ---

    // --reset-preferences: start as if Alt+Ctrl were held.
    void setResetPreferencesRequested(bool reset) { resetRequested_ = reset; }
    // Schedules start-up on the event loop. Call once, before or after exec() has started.
    void start();
    bool isStartUpDone() const { return life_ != Life::NotStarted && life_ != Life::StartingUp; }

    // The one way in of documents: the command line, later starts, drops and file-open events.
    void openDocuments(const QList<FileRef>& items);
    // A later start without documents: bring the application to the front.
    void activate();
    // The Preferences item of the launcher menu. Asked for during a run of documents, the window comes
    // once the run is over, and the instance then stays until it is closed.
    void dockPreferences();

    // Called when the run has taken its last document and before it starts any version, with
    // whether further documents may still join; it may hand over documents (openDocuments) that the
    // run then takes too. The single-instance channel closes there, for good unless the instance stays
    // after the run (staysAfterRun, asked before the channel lets its lock go): the closer is then
    // called again at the end of the next run.
    void setIntakeCloser(std::function<void(bool accepting)> closer) { intakeCloser_ = std::move(closer); }
    // Whether the instance stays when its run is over: for the preferences window asked for during the
    // run, or shown after an earlier run and still open. A quit asked for ends it all the same. While it
    // stays it takes requests as an idle instance does (the intake, closed at the run's end, opens
    // again), and documents handed to it make a run of their own.
    bool staysAfterRun() const;

    // Called by the run between documents and before each start of a version: hands on a quit that
    // was asked for from outside (a termination signal) and is still waiting for the event loop,
    // which a long run does not return to.
    void setPendingQuitTaker(std::function<void()> taker) { pendingQuit_ = std::move(taker); }

    // The build number and version texts shown by About and stored as "NonReleaseVersion".
    static qint64 buildNumber();
    static QString versionText();
    static QString longVersionText();

    // --- Events and operations ---
    void Event_Open();
    void Event_OpenDocument(const QList<FileRef>& items);
    void Event_Close();
    void Event_EnableMenuItems();
    bool _AppAbout_Action();
    bool _AppPreferences_Action();
    void setMenuLocalText();
    void RunStart();
    void showInfoWindow(const FileClassPtr& record, bool showAlert);
    void ShowAlert2200();
    void ShowAlert2100(const QString& version);
    void ShowAlert2531();
    qint64 SystemVer();
    void ShowAlertQuit(const QString& message, const QString& explanation, QWidget* parent);

    IdleWindow* idleWindow() const;

    // Tells an error that would otherwise have ended the application, which stays usable: in an alert
    // and on standard error (there only, where no alert can be answered).
    static void reportUnexpectedError(const QString& what, const QString& document = QString());

signals:
    // Start-up has returned and what was held back has been handed on.
    void startUpFinished();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Where the application is in its life; what a request does depends on it.
    enum class Life {
        NotStarted,         // start() not called yet: requests are held
        StartingUp,         // start-up scheduled or running: requests are held
        Idle,               // start-up returned; no run under way
        RunUnderWay,        // from the moment a run is scheduled until it is over
        RunThenPreferences, // the same, the preferences asked for meanwhile: shown when it is over
        Staying,            // the run is over; the instance stays for the preferences window
        Closing,            // Event_Close: the preferences are written, once
    };
    bool runUnderWay() const { return life_ == Life::RunUnderWay || life_ == Life::RunThenPreferences; }

    struct Held {
        enum Kind { Documents, Activate, Preferences } kind;
        QList<FileRef> items;
    };

    void startUp();
    void deliver(const Held& request);
    void scheduleRun();
    void beginRun();
    void runOne(const FileRef& item);
    void stayForPreferences();
    void preferencesWindowGone();
    bool closeIntake(bool accepting);
    void takePendingQuit();
    void launchQueuedVersions();
    void showIdleWindow();
    // Runs a handler; an exception is shown and goes no further.
    void guarded(const std::function<void()>& handler);

    Life life_ = Life::NotStarted;
    bool resetRequested_ = false;
    bool preferencesInForce_ = false; // read (or reset) at start-up: Close may write them
    QList<Held> held_;
    qsizetype nextDocument_ = 0; // the first document of the queue that no run has taken
    QPointer<QWidget> stayFor_;  // the preferences window the instance stays for
    std::function<void(bool)> intakeCloser_;
    std::function<void()> pendingQuit_;
    QPointer<IdleWindow> idle_;
    // The window that stays in front of the small window once the window system has shown that.
    QPointer<QWidget> keepInFront_;
};
