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
