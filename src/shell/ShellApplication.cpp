/*
 * Wraps every event delivery so that an exception escaping a handler becomes an alert and the
 * event counts as not handled. Quit signals go to the application's quit routine, and fall back to
 * a plain exit with code 0 when that routine throws.
 */
#include "shell/ShellApplication.h"

#include "foundation/Globals.h"
#include "platform/QuitSignals.h"
#include "shell/App.h"

#include <exception>

ShellApplication::ShellApplication(int& argc, char** argv) : QApplication(argc, argv)
{
}

ShellApplication::~ShellApplication() = default;

bool ShellApplication::notify(QObject* receiver, QEvent* event)
{
    try {
        return QApplication::notify(receiver, event);
    } catch (const std::exception& error) {
        // The flag keeps an error raised while reporting from opening another report, which could
        // otherwise recurse without end.
        if (!reporting_) {
            reporting_ = true;
            App::reportUnexpectedError(QString::fromLocal8Bit(error.what()));
            reporting_ = false;
        }
    } catch (...) {
        if (!reporting_) {
            reporting_ = true;
            App::reportUnexpectedError(QString());
            reporting_ = false;
        }
    }
    return false;
}

void ShellApplication::quitOnSignals(platform::QuitSignals& quitSignals)
{
    quitSignals.watch(&ShellApplication::quitSignalArrived);
}

void ShellApplication::quitSignalArrived()
{
    try {
        Globals::AppQuit();
    } catch (...) {
        QCoreApplication::exit(0);
    }
}
