/*
 * Draws the sheet's settings button from SVG bytes or, when those are missing or unreadable, as a
 * painted cog, and turns a left press into one of two signals by the Command key state at the
 * moment of the press.
 */
#include "ui/moreinfo/SettingButton.h"

#include "foundation/BundleResources.h"
#include "platform/KeyState.h"
#include "platform/Services.h"

#include <QGuiApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QSvgRenderer>
#include <QtMath>

SettingButton::SettingButton(QWidget* parent) : SettingButton(Setting(), parent)
{
}

SettingButton::SettingButton(const QByteArray& picture, QWidget* parent) : QWidget(parent)
{
    setFocusPolicy(Qt::NoFocus);
    setAttribute(Qt::WA_TranslucentBackground);
    setAutoFillBackground(false);
    Event_Open(picture);
}

SettingButton::~SettingButton() = default;

void SettingButton::Event_Open(const QByteArray& bytes)
{
    if (bytes.isEmpty())
        return;
    // The renderer is a child of the button, so a kept one is freed with it; an invalid one is
    // deleted at once and backdrop_ stays null.
    auto* renderer = new QSvgRenderer(bytes, this);
    if (renderer->isValid())
        backdrop_ = renderer;
    else
        delete renderer;
}

bool SettingButton::hasPicture() const
{
    return backdrop_ != nullptr;
}

void SettingButton::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // A one-pixel inset on each side keeps the antialiased edges inside the widget.
    const QRectF area = QRectF(rect()).adjusted(1, 1, -1, -1);
    if (backdrop_) {
        // Keep the picture's proportions, centred in the button.
        QSizeF size = backdrop_->defaultSize();
        if (size.isEmpty())
            size = area.size();
        // For example, a 24 by 24 picture in a 30 by 20 area scales to 20 by 20 and is then
        // centred.
        size.scale(area.size(), Qt::KeepAspectRatio);
        QRectF target(QPointF(), size);
        target.moveCenter(area.center());
        backdrop_->render(&p, target);
        return;
    }
    // Without a readable picture a drawn cog marks the button, so the menu stays reachable.
    const QPointF c = area.center();
    const double outer = qMin(area.width(), area.height()) / 2.0;
    const double inner = outer * 0.72;
    QPainterPath cog;
    const int teeth = 8;
    // Sixteen arcs of pi/8 each alternate between the outer and inner radius, giving eight teeth;
    // the first arc spans -pi/16 to pi/16 at the outer radius.
    for (int i = 0; i < teeth * 2; ++i) {
        const double a0 = (i - 0.5) * M_PI / teeth;
        const double a1 = (i + 0.5) * M_PI / teeth;
        const double r = (i % 2 == 0) ? outer : inner;
        const QPointF p0(c.x() + r * qCos(a0), c.y() + r * qSin(a0));
        const QPointF p1(c.x() + r * qCos(a1), c.y() + r * qSin(a1));
        if (i == 0)
            cog.moveTo(p0);
        else
            cog.lineTo(p0);
        cog.lineTo(p1);
    }
    cog.closeSubpath();
    cog.addEllipse(c, outer * 0.3, outer * 0.3);
    // Odd-even fill turns the centre circle, at 0.3 of the outer radius, into a hole through the
    // cog.
    cog.setFillRule(Qt::OddEvenFill);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0x55, 0x55, 0x55));
    p.drawPath(cog);
}

void SettingButton::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        // Other buttons go to the base handler and emit neither signal.
        QWidget::mousePressEvent(event);
        return;
    }
    event->accept();
    // The Command key as it is held now, not as the event recorded it.
    platform::KeyState* keys = platform::services().keys;
    const bool command = keys ? keys->commandDown() : (QGuiApplication::queryKeyboardModifiers() & Qt::ControlModifier);
    const QPoint pos = event->position().toPoint();
    if (command)
        emit CommandkeyAction(pos.x(), pos.y());
    else
        emit Action(pos.x(), pos.y());
}
