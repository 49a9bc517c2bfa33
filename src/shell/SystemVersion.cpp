#include "shell/SystemVersion.h"

#include <QStringList>
#include <limits>

namespace SystemVersion {

namespace {

// The leading digits of a part, without leading zeros ("" when it does not begin with a digit).
QString leadingDigits(const QString& part)
{
    qsizetype end = 0;
    while (end < part.size() && part.at(end) >= u'0' && part.at(end) <= u'9')
        ++end;
    QString digits = part.left(end);
    while (digits.size() > 1 && digits.startsWith(u'0'))
        digits.remove(0, 1);
    if (digits == QLatin1String("0"))
        digits.clear();
    return digits;
}

} // namespace

qint64 fromText(const QString& output)
{
    QStringList parts = output.trimmed().split(u'.');
    if (parts.size() == 1)
        parts.append(QStringLiteral("0"));
    if (parts.size() == 2)
        parts.append(QStringLiteral("0"));
    while (parts.size() > 3)
        parts.removeLast();

    // Each part as a number written with at least two digits, zero-filled on the left.
    QString joined;
    for (const QString& part : parts)
        joined += leadingDigits(part).rightJustified(2, u'0');

    while (joined.size() > 1 && joined.startsWith(u'0'))
        joined.remove(0, 1);
    if (joined.size() > 18)
        return std::numeric_limits<qint64>::max();
    return joined.toLongLong();
}

} // namespace SystemVersion
