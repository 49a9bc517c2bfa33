/*
 * Lists Qt's screens with the primary one first, so that an index from screens() and one from
 * screenOf() name the same screen.
 */
#include "platform/linux/QtScreens.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

namespace platform {

QList<QScreen*> QtScreens::ordered()
{
    QList<QScreen*> list = QGuiApplication::screens();
    // With screens A, B and C and B primary the order becomes B, A, C; with no primary screen Qt's
    // own order stays.
    if (QScreen* primary = QGuiApplication::primaryScreen()) {
        list.removeAll(primary);
        list.prepend(primary);
    }
    return list;
}

QList<ScreenInfo> QtScreens::screens()
{
    QList<ScreenInfo> result;
    for (QScreen* screen : ordered())
        result.append(ScreenInfo{screen->geometry(), screen->availableGeometry()});
    return result;
}

int QtScreens::screenOf(const QWidget* window)
{
    if (!window)
        return -1;
    const QScreen* screen = window->window()->screen();
    // The same screen object, not one that merely has the same size.
    return int(ordered().indexOf(const_cast<QScreen*>(screen)));
}

} // namespace platform
