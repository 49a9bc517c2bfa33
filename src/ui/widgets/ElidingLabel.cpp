/*
 * Paints the label's text on one line, shortened in the middle to fit the contents width.
 */
#include "ui/widgets/ElidingLabel.h"

#include <QPainter>

void ElidingLabel::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setPen(palette().color(QPalette::WindowText));
    p.setFont(font());
    const QRect r = contentsRect();
    const QString shown = fontMetrics().elidedText(text(), Qt::ElideMiddle, r.width());
    p.drawText(r, int(alignment()) | Qt::TextSingleLine, shown);
}
