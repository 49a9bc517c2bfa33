#include "ui/widgets/ModalHandOver.h"

#include <QApplication>
#include <QEvent>
#include <QTimer>
#include <QWidget>

namespace {

// Whether the modal window keeps input from the window: application-modal, or modal to a window
// the window belongs to.
bool blocks(const QWidget* modal, const QWidget* window)
{
    if (modal->windowModality() == Qt::ApplicationModal)
        return true;
    if (modal->windowModality() != Qt::WindowModal)
        return false;
    for (const QWidget* above = modal->parentWidget(); above; above = above->parentWidget()) {
        if (above->window() == window)
            return true;
    }
    return false;
}

} // namespace

ModalHandOver::ModalHandOver(QWidget* window) : QObject(window), window_(window)
{
    window->installEventFilter(this);
}

bool ModalHandOver::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == window_ && event->type() == QEvent::WindowActivate) {
        QWidget* modal = QApplication::activeModalWidget();
        if (modal && modal != window_ && modal->isVisible() && blocks(modal, window_)) {
            // Once the activation has settled: asked for in the middle of it, it would be undone.
            QTimer::singleShot(0, modal, [modal] {
                if (modal->isVisible() && !modal->isActiveWindow()) {
                    modal->raise();
                    modal->activateWindow();
                }
            });
        }
    }
    return QObject::eventFilter(watched, event);
}
