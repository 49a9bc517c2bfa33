#include "foundation/MyGlobal.h"

#include "foundation/Localized.h"
#include "foundation/TextHelpers.h"

#include <QLocale>

#include <cmath>

namespace MyGlobal {

namespace {

// "#.00": two decimals, no digit before the mark below 1, no thousands separators.
QString twoDecimals(double value, QLocale locale)
{
    locale.setNumberOptions(QLocale::OmitGroupSeparator);
    QString text = locale.toString(value, 'f', 2);
    const QString zero = locale.zeroDigit();
    if (text.startsWith(zero) && text.size() > zero.size() && text.mid(zero.size()).startsWith(locale.decimalPoint()))
        text.remove(0, zero.size());
    return text;
}

} // namespace

QString GetSizeString(double bytes)
{
    return GetSizeString(bytes, QLocale());
}

QString GetSizeString(double bytes, const QLocale& locale)
{
    const double x = std::round(bytes);
    // A count that is no number at all is as wrong as a negative one.
    if (!std::isfinite(x) || x < 0)
        return QStringLiteral("- error -");
    if (x == 0)
        return QStringLiteral("0 byte");
    if (x < 1e6)
        return twoDecimals(x / 1e3, locale) + QStringLiteral(" KB");
    if (x < 1e9)
        return twoDecimals(x / 1e6, locale) + QStringLiteral(" MB");
    return twoDecimals(x / 1e9, locale) + QStringLiteral(" GB");
}

bool isNotDetected(const QString& value)
{
    return TextHelpers::sameText(value, kNotDetected());
}

} // namespace MyGlobal
