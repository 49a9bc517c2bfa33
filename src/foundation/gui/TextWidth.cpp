#include "foundation/Globals.h"

#include <QFontMetricsF>
#include <QRegularExpression>

#include <algorithm>

namespace Globals {

double textWidth(const QString& s, const QFont& font)
{
    // A two-line text is as wide as its widest line, not as both lines side by side.
    static const QRegularExpression lineEnd(QStringLiteral("\\r\\n|\\r|\\n"));
    const QFontMetricsF metrics(font);
    double widest = 0;
    for (const QString& line : s.split(lineEnd))
        widest = std::max(widest, metrics.horizontalAdvance(line));
    return widest;
}

} // namespace Globals
