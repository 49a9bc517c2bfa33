#include "shell/ShellApplication.h"

#include "foundation/Globals.h"
#include "shell/App.h"

#include <QSocketNotifier>
#include <csignal>
#include <exception>
#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

int signalPipe[2] = {-1, -1};

extern "C" void onQuitSignal(int)
{
    const char byte = 1;
    [[maybe_unused]] ssize_t written = ::write(signalPipe[1], &byte, 1);
}

} // namespace

ShellApplication::ShellApplication(int& argc, char** argv) : QApplication(argc, argv) {}

ShellApplication::~ShellApplication()
{
    if (signalNotifier_) {
        std::signal(SIGTERM, SIG_DFL);
        std::signal(SIGINT, SIG_DFL);
        std::signal(SIGHUP, SIG_DFL);
    }
}

bool ShellApplication::notify(QObject* receiver, QEvent* event)
{
    try {
        return QApplication::notify(receiver, event);
    } catch (const std::exception& error) {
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

void ShellApplication::quitOnSignals()
{
    if (signalNotifier_ || ::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, signalPipe) != 0)
        return;
    ::fcntl(signalPipe[1], F_SETFL, O_NONBLOCK);
    signalNotifier_ = new QSocketNotifier(signalPipe[0], QSocketNotifier::Read, this);
    connect(signalNotifier_, &QSocketNotifier::activated, this, &ShellApplication::signalArrived);

    struct sigaction action = {};
    action.sa_handler = onQuitSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    sigaction(SIGTERM, &action, nullptr);
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGHUP, &action, nullptr);
}

void ShellApplication::signalArrived()
{
    char buffer[16];
    [[maybe_unused]] ssize_t n = ::read(signalPipe[0], buffer, sizeof buffer);
    try {
        Globals::AppQuit();
    } catch (...) {
        QCoreApplication::exit(0);
    }
}
