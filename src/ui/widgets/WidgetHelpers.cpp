/*
 * Gives windows shared helpers for screen areas, fonts and label colours. Screen areas come first
 * from the platform's own screen list and fall back to Qt's screens. Fonts and label colours are
 * set on copies of the application font and of the label's palette.
 */
#include "ui/widgets/WidgetHelpers.h"

#include "platform/Screens.h"
#include "platform/Services.h"

#include <QApplication>
#include <QGuiApplication>
#include <QLabel>
#include <QScreen>

namespace WidgetHelpers {

QRect mainScreenArea()
{
    if (platform::Screens* screens = platform::services().screens) {
        const QList<platform::ScreenInfo> list = screens->screens();
        if (!list.isEmpty())
            return list.first().available;
    }
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        return screen->availableGeometry();
    return QRect();
}

namespace {

// How far a point lies outside a rectangle, along both axes together (0 inside).
int distanceTo(const QRect& rect, const QPoint& point)
{
    // Each axis counts zero while the point lies within that axis's span. Example: a rectangle
    // from x 0 with width 100 has right() 99, so a point at x 120 gives dx 21.
    const int dx = qMax(0, qMax(rect.left() - point.x(), point.x() - rect.right()));
    const int dy = qMax(0, qMax(rect.top() - point.y(), point.y() - rect.bottom()));
    return dx + dy;
}

} // namespace

QRect availableAreaAt(const QPoint& point)
{
    if (platform::Screens* screens = platform::services().screens) {
        const QList<platform::ScreenInfo> list = screens->screens();
        const platform::ScreenInfo* nearest = nullptr;
        for (const platform::ScreenInfo& screen : list) {
            // Strict less-than keeps the earlier screen on ties, so a point inside several
            // overlapping screens (distance 0 to each) picks the first of them in the list.
            if (!nearest || distanceTo(screen.geometry, point) < distanceTo(nearest->geometry, point))
                nearest = &screen;
        }
        if (nearest)
            return nearest->available;
    }
    const QScreen* screen = QGuiApplication::screenAt(point);
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    return screen ? screen->availableGeometry() : QRect();
}

QFont pixelFont(int pixels, bool bold)
{
    QFont font = QApplication::font();
    font.setPixelSize(pixels);
    font.setBold(bold);
    font.setItalic(false);
    font.setUnderline(false);
    return font;
}

void setLabelColour(QLabel* label, const QColor& colour)
{
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, colour);
    label->setPalette(palette);
}

} // namespace WidgetHelpers
