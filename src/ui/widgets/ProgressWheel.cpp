/*
 * Draws an indeterminate busy indicator of twelve spokes around the widget's centre. The darkest
 * spoke moves one place every 80 ms while the widget is shown. The timer only advances step_ and
 * schedules a repaint, and paintEvent derives each spoke's opacity from how far it lags behind
 * step_. showEvent starts the timer and hideEvent stops it, so a hidden wheel causes no repaints.
 */
#include "ui/widgets/ProgressWheel.h"

#include <QPainter>
#include <QtMath>

namespace {
constexpr int kSpokes = 12;
} // namespace

ProgressWheel::ProgressWheel(QWidget* parent) : QWidget(parent)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFocusPolicy(Qt::NoFocus);
    timer_.setInterval(80);
    connect(&timer_, &QTimer::timeout, this, [this] {
        step_ = (step_ + 1) % kSpokes;
        update();
    });
}

void ProgressWheel::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const qreal side = qMin(width(), height());
    p.translate(width() / 2.0, height() / 2.0);
    const qreal outer = side / 2.0;
    const qreal inner = outer * 0.45;
    QColor colour = palette().color(QPalette::WindowText);
    for (int i = 0; i < kSpokes; ++i) {
        // The spoke at the present step is darkest, the ones behind it fade out.
        const int age = (step_ - i + kSpokes) % kSpokes;
        // Example: with step_ at 3, spoke 3 has age 0 and full opacity, while spoke 4 has age 11
        // and alpha 1 - 0.8*11/12 ≈ 0.27, the faintest any spoke gets.
        colour.setAlphaF(1.0 - 0.8 * age / kSpokes);
        QPen pen(colour, qMax<qreal>(1.5, side / 9.0), Qt::SolidLine, Qt::RoundCap);
        p.setPen(pen);
        // The quarter turn subtracted puts spoke 0 at twelve o'clock, and because y grows downward
        // the spokes run clockwise.
        const qreal angle = 2.0 * M_PI * i / kSpokes - M_PI / 2.0;
        p.drawLine(QPointF(inner * qCos(angle), inner * qSin(angle)),
                   QPointF((outer - 1) * qCos(angle), (outer - 1) * qSin(angle)));
    }
}

void ProgressWheel::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    timer_.start();
}

void ProgressWheel::hideEvent(QHideEvent* event)
{
    timer_.stop();
    QWidget::hideEvent(event);
}
