#include "platform/linux/QtAppControl.h"

#include <QApplication>
#include <QThread>
#include <QWidget>

namespace platform {

void QtAppControl::requestQuit(int exitCode)
{
    // exit(), not quit(): a window must not be able to refuse it. Before the event loop runs, exit()
    // would be forgotten, so it is posted to take effect as soon as the loop starts.
    if (QThread::currentThread()->loopLevel() == 0) {
        QMetaObject::invokeMethod(
            QCoreApplication::instance(), [exitCode] { QCoreApplication::exit(exitCode); }, Qt::QueuedConnection);
        return;
    }
    QCoreApplication::exit(exitCode);
}

void QtAppControl::bringToFront()
{
    const auto takesFocus = [](const QWidget* w) { return !w->windowFlags().testFlag(Qt::WindowDoesNotAcceptFocus); };
    QWidget* window = QApplication::activeWindow();
    // With none active, the modal window the user has to answer; else any shown window that can
    // take the keyboard focus (a bubble or a tool window that takes none cannot be activated, even
    // where the platform made it the active one: offscreen, every window shown is).
    if (window && !takesFocus(window))
        window = nullptr;
    if (!window) {
        QWidget* modal = QApplication::activeModalWidget();
        if (modal && modal->isVisible())
            window = modal;
    }
    if (!window) {
        for (QWidget* candidate : QApplication::topLevelWidgets()) {
            if (candidate->isVisible() && candidate->isWindow() && takesFocus(candidate)) {
                window = candidate;
                break;
            }
        }
    }
    if (!window)
        return; // nothing shown yet: the next window comes up in front by itself
    window->raise();
    window->activateWindow();
}

} // namespace platform
