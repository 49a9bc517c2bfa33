#include "ui/infowindow/DisclosureTriangle.h"

#include <QPainter>
#include <QPainterPath>

namespace {

constexpr qreal kLong = 9.0;  // the side across the direction it points
constexpr qreal kShort = 7.5; // from that side to the point

const QColor kTriangle(0x6E, 0x6E, 0x6E);
const QColor kTriangleDown(0x3C, 0x3C, 0x3C); // while the mouse holds it

} // namespace

DisclosureTriangle::DisclosureTriangle(QWidget* parent) : QToolButton(parent)
{
    setCheckable(true);
    setAutoRaise(true);
    setFocusPolicy(Qt::NoFocus);
}

QSize DisclosureTriangle::sizeHint() const
{
    return QSize(18, 18);
}

void DisclosureTriangle::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QPointF c = QRectF(rect()).center();
    QPainterPath triangle;
    if (isChecked()) {
        // Down: the long side on top.
        triangle.moveTo(c.x() - kLong / 2, c.y() - kShort / 2);
        triangle.lineTo(c.x() + kLong / 2, c.y() - kShort / 2);
        triangle.lineTo(c.x(), c.y() + kShort / 2);
    } else {
        // Right: the long side on the left.
        triangle.moveTo(c.x() - kShort / 2, c.y() - kLong / 2);
        triangle.lineTo(c.x() + kShort / 2, c.y());
        triangle.lineTo(c.x() - kShort / 2, c.y() + kLong / 2);
    }
    triangle.closeSubpath();
    p.fillPath(triangle, isDown() ? kTriangleDown : kTriangle);
}
