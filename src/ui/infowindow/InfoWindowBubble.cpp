// The notification bubble above the document's icon: the text and colour for the record's mode,
// and showing it only once the window is on screen, above it.

#include "catalogue/BubbleMessage.h"
#include "foundation/Globals.h"
#include "foundation/gui/forNSColor.h"
#include "ui/infowindow/InfoWindow.h"
#include "ui/infowindow/NotificationBubble.h"

#include <QApplication>
#include <QLabel>
#include <QWindow>

NotificationBubble* InfoWindow::attachedWindow() const
{
    return m.data();
}

void InfoWindow::runAttachedWindow()
{
    if (!theFileClass)
        return;
    const std::optional<BubbleMessage> message =
        bubbleMessageFor(theFileClass->Determine_Created, theFileClass->InfoWindowMode);
    if (!message)
        return;
    showAttachedWindow(message->text, forNSColor::ColorToNSColor(message->rgb));
}

void InfoWindow::showAttachedWindow(const QString& text, const QColor& colour)
{
    closeAttachedWindow();
    // textWidth measures the widest of the two lines.
    const int contentWidth = int(Globals::textWidth(text, NotificationBubble::textFont()) + 20);
    const QPoint anchor(Canvas1->x() + Canvas1->width() / 2, 13);
    m = new NotificationBubble(this, text, colour, contentWidth, anchor);
    showBubbleWhenExposed();
}

void InfoWindow::closeAttachedWindow()
{
    if (!m)
        return;
    NotificationBubble* bubble = m;
    m.clear();
    bubble->hide();
    bubble->deleteLater();
}

void InfoWindow::placeBubble()
{
    if (m)
        m->place();
}

void InfoWindow::showBubbleWhenExposed()
{
    // Without a compositor, a bubble mapped before its window is stacked under the window's frame
    // and placed by a position the window manager has not settled yet; the window's expose brings
    // it here again.
    const QWindow* handle = windowHandle();
    if (!m || !isVisible() || !handle || !handle->isExposed())
        return;
    // Not under a sheet or an alert of the window: when that one closes, the window manager may
    // hand the keyboard focus to a window mapped meanwhile. runAttachedWindow shows it after them.
    if (QWidget* modal = QApplication::activeModalWidget(); modal && modal != this)
        return;
    if (m->windowState() & Qt::WindowMinimized) {
        // The window manager iconified the bubble with its window. Mapped again in that state it
        // would be iconic and take the window down with it: a new bubble takes its place.
        showAttachedWindow(m->text(), m->colour());
        return;
    }
    m->place();
    if (!m->isVisible())
        m->show();
    m->raise();
}
