#include "ui/infowindow/NotificationBubble.h"

#include "ui/widgets/WidgetHelpers.h"

#include <QGuiApplication>
#include <QPainter>
#include <QPainterPath>
#include <QRegion>

NotificationBubble::NotificationBubble(QWidget* window, const QString& text, const QColor& colour, int textWidth,
                                       const QPoint& anchor)
    : QWidget(window, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowDoesNotAcceptFocus | Qt::NoDropShadowWindowHint),
      window_(window),
      text_(text),
      colour_(colour),
      contentWidth_(textWidth),
      anchor_(anchor)
{
    setObjectName(QStringLiteral("InfoBubble"));
    setAttribute(Qt::WA_TranslucentBackground);
    setAttribute(Qt::WA_ShowWithoutActivating);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFocusPolicy(Qt::NoFocus);
    setWindowOpacity(0.9);
    setFixedSize(contentWidth_ + 2 * kMargin, kViewHeight + 2 * kMargin + kArrowHeight);
    // Without a compositor the translucent corners would show black: the mask keeps them out.
    // Headless platforms have no window masks.
    if (QGuiApplication::platformName() != QLatin1String("offscreen"))
        setMask(QRegion(shape().toFillPolygon().toPolygon()));
    place();
}

QFont NotificationBubble::textFont()
{
    return WidgetHelpers::pixelFont(12, true);
}

QPoint NotificationBubble::tipGlobal() const
{
    return window_->mapToGlobal(anchor_) - QPoint(0, kDistance);
}

void NotificationBubble::place()
{
    const QPoint tip = tipGlobal();
    move(tip.x() - width() / 2, tip.y() - height());
}

QPainterPath NotificationBubble::shape() const
{
    const qreal w = width();
    const qreal bodyHeight = kViewHeight + 2 * kMargin;
    QPainterPath body;
    body.addRoundedRect(QRectF(0, 0, w, bodyHeight), kCornerRadius, kCornerRadius);
    QPainterPath arrow;
    const qreal centre = w / 2.0;
    arrow.moveTo(centre - kArrowBase / 2.0, bodyHeight - 1);
    arrow.lineTo(centre, bodyHeight + kArrowHeight);
    arrow.lineTo(centre + kArrowBase / 2.0, bodyHeight - 1);
    arrow.closeSubpath();
    return body.united(arrow);
}

void NotificationBubble::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.fillPath(shape(), colour_);
    p.setPen(Qt::white);
    p.setFont(textFont());
    // The text box lies in the lower 36 of the 38 pixels inside the margin.
    const QRect textBox(kMargin, kMargin + (kViewHeight - kLabelHeight), contentWidth_, kLabelHeight);
    QString shown = text_;
    shown.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    shown.replace(QChar(13), QChar(10));
    p.drawText(textBox, Qt::AlignHCenter | Qt::AlignVCenter, shown);
}
