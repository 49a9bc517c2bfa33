/*
 * Provides alert icons and file icons as pictures carrying an n and a 2n pixel bitmap. An alert
 * picture is taken from the icon theme by name, otherwise from the widget style's standard icon,
 * otherwise drawn here at 64 pixels; it is then handed to the platform to build both bitmaps. File
 * icons come from the platform for the file's native path.
 */
#include "foundation/gui/GetIconImage.h"

#include "foundation/FileRef.h"
#include "platform/IconLoader.h"

#include <QApplication>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QStyle>

#include <cmath>

namespace GetIconImage {

namespace {

// A picture of n points with its n and 2n pixel bitmaps, in that order.
QIcon twoResolutions(const QIcon& source, int n)
{
    return platform::iconAtTwoSizes(source, n);
}

QStyle* style()
{
    // The style is asked only under a QApplication; with a bare QCoreApplication or none there is
    // no widget style and nullptr is returned.
    return qobject_cast<QApplication*>(QCoreApplication::instance()) ? QApplication::style() : nullptr;
}

// Drawn when neither the icon theme nor the style has the picture.
QIcon drawnAlertIcon(bool stop)
{
    const int size = 64;
    QPixmap canvas(size, size);
    canvas.fill(Qt::transparent);
    QPainter painter(&canvas);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath shape;
    if (stop) {
        // An octagon.
        const double r = size / 2.0 - 2, c = size / 2.0;
        for (int i = 0; i < 8; ++i) {
            // Vertices at 22.5 + 45i degrees give flat edges facing up, down and to the sides; r
            // of 30 leaves 2 pixels of margin.
            const double a = (22.5 + 45.0 * i) * M_PI / 180.0;
            const QPointF p(c + r * std::cos(a), c + r * std::sin(a));
            i == 0 ? shape.moveTo(p) : shape.lineTo(p);
        }
        shape.closeSubpath();
        painter.fillPath(shape, QColor(200, 30, 30));
    } else {
        // Apex at the top centre, base 5 pixels above the bottom edge.
        shape.moveTo(size / 2.0, 3);
        shape.lineTo(size - 3, size - 5);
        shape.lineTo(3, size - 5);
        shape.closeSubpath();
        painter.fillPath(shape, QColor(240, 190, 30));
    }
    QFont font = painter.font();
    font.setBold(true);
    font.setPixelSize(size / 2);
    painter.setFont(font);
    painter.setPen(stop ? Qt::white : Qt::black);
    // The triangle's "!" is moved 8 pixels down into its wider lower part; the octagon's stays
    // centred.
    painter.drawText(QRect(0, stop ? 0 : 8, size, size - 8), Qt::AlignCenter, QStringLiteral("!"));
    painter.end();
    return QIcon(canvas);
}

QIcon alertIcon(const char* themeName, QStyle::StandardPixmap standard, bool stop)
{
    QIcon icon = QIcon::fromTheme(QLatin1String(themeName));
    if (icon.isNull()) {
        if (QStyle* s = style())
            icon = s->standardIcon(standard);
    }
    // Reached only when neither the theme nor the style gave a picture.
    if (icon.isNull())
        icon = drawnAlertIcon(stop);
    return icon;
}

} // namespace

QIcon GetAlertCautionIcon(int n)
{
    return twoResolutions(alertIcon("dialog-warning", QStyle::SP_MessageBoxWarning, false), n);
}

QIcon GetAlertStopIcon(int n)
{
    return twoResolutions(alertIcon("dialog-error", QStyle::SP_MessageBoxCritical, true), n);
}

QIcon GetIcon(const FileRef& file, int n)
{
    // A null FileRef yields a null icon without asking the platform.
    if (file.isNull())
        return QIcon();
    return platform::systemFileIcon(file.nativePath(), n);
}

} // namespace GetIconImage
