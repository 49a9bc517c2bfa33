#include "ui/infowindow/NotificationBubble.h"

#include "platform/Services.h"
#include "platform/WindowBackdrop.h"
#include "platform/WindowSystem.h"
#include "ui/widgets/WidgetHelpers.h"

#include <QGuiApplication>
#include <QPainter>
#include <QPainterPath>
#include <QRegion>
#include <QShowEvent>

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
    setArrowCentre(width() / 2.0);
    place();
}

void NotificationBubble::setArrowCentre(qreal centre)
{
    // The arrow stays on the straight part of the bottom edge.
    const qreal lowest = kCornerRadius + kArrowBase / 2.0;
    centre = qBound(lowest, centre, qMax(lowest, width() - lowest));
    if (centre == arrowCentre_)
        return;
    arrowCentre_ = centre;
    // Without a compositor the translucent corners would show black: the mask keeps them out.
    // Headless platforms have no window masks.
    if (QGuiApplication::platformName() != QLatin1String("offscreen"))
        setMask(QRegion(shape().toFillPolygon().toPolygon()));
    update();
    if (isVisible())
        handPictureToWindowSystem();
}

QFont NotificationBubble::textFont()
{
    return WidgetHelpers::pixelFont(12, true);
}

QPoint NotificationBubble::tipGlobal() const
{
    // Where the window system has the window: some window managers leave the toolkit's idea off by
    // their frame until the window first moves.
    QPoint origin = window_->mapToGlobal(QPoint(0, 0));
    if (platform::WindowSystem* windows = platform::services().windows) {
        if (const std::optional<QPoint> real = windows->contentOrigin(window_))
            origin = *real;
    }
    return origin + anchor_ - QPoint(0, kDistance);
}

void NotificationBubble::place()
{
    const QPoint tip = tipGlobal();
    const QPoint centred(tip.x() - width() / 2, tip.y() - height());
    QPoint at = centred;
    // A window near an edge of the screen, or maximized, would put the bubble off it.
    const QRect area = WidgetHelpers::availableAreaAt(tip);
    if (!area.isEmpty()) {
        at.setX(qMax(area.left(), qMin(at.x(), area.right() + 1 - width())));
        at.setY(qMax(area.top(), qMin(at.y(), area.bottom() + 1 - height())));
    }
    setArrowCentre(width() / 2.0 + (centred.x() - at.x()));
    move(at);
}

QPainterPath NotificationBubble::shape() const
{
    const qreal w = width();
    const qreal bodyHeight = kViewHeight + 2 * kMargin;
    QPainterPath body;
    body.addRoundedRect(QRectF(0, 0, w, bodyHeight), kCornerRadius, kCornerRadius);
    QPainterPath arrow;
    const qreal centre = arrowCentre_;
    arrow.moveTo(centre - kArrowBase / 2.0, bodyHeight - 1);
    arrow.lineTo(centre, bodyHeight + kArrowHeight);
    arrow.lineTo(centre + kArrowBase / 2.0, bodyHeight - 1);
    arrow.closeSubpath();
    return body.united(arrow);
}

void NotificationBubble::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    paint(p);
}

QImage NotificationBubble::picture() const
{
    const qreal ratio = devicePixelRatioF();
    QImage image(size() * ratio, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(ratio);
    image.fill(Qt::transparent);
    QPainter p(&image);
    paint(p);
    return image;
}

void NotificationBubble::showEvent(QShowEvent* event)
{
    // Sent before the window is mapped: without a picture of its own there, the window system
    // would show the bubble black until its first paint arrives.
    QWidget::showEvent(event);
    if (event->spontaneous())
        return;
    handPictureToWindowSystem();
    // Part of its window: no task-bar or pager entry of its own. Said again at every show, as the
    // window manager forgets it whenever the bubble is hidden.
    platform::keepOffTaskBar(this);
}

void NotificationBubble::handPictureToWindowSystem()
{
    if (platform::WindowBackdrop* backdrops = platform::services().backdrops)
        backdrops->setBackdrop(this, picture());
}

void NotificationBubble::paint(QPainter& p) const
{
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
