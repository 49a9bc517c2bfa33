#pragma once

#include <QApplication>

namespace platform {
class QuitSignals;
} // namespace platform

// The executable's QApplication: an exception that escapes an event handler is shown in an alert
// and the application goes on (and still saves its preferences when it quits); SIGTERM, SIGINT and
// SIGHUP (log-out, Ctrl+C in a terminal) quit through the application's own quit routine.
class ShellApplication : public QApplication {
    Q_OBJECT

public:
    ShellApplication(int& argc, char** argv);
    ~ShellApplication() override;

    bool notify(QObject* receiver, QEvent* event) override;

    // Routes the quit signals into Globals::AppQuit; call once the services are installed. The
    // signals stay watched until they are told to stop or go away.
    void quitOnSignals(platform::QuitSignals& quitSignals);

    // What a quit signal does: the application's own quit routine, or a plain exit when that fails.
    static void quitSignalArrived();

private:
    bool reporting_ = false;
};
