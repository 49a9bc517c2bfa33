/*
 * Case-insensitive comparisons through Qt, parsing of a leading decimal number, splitting of
 * version strings at their dots, and backslash escaping of paths. The numeric helpers work as a
 * chain: leadingNumberLength finds the numeric prefix, leadingNumber converts it, and
 * truncatedNumber cuts off the fraction and clamps the result.
 */
#include "foundation/TextHelpers.h"

#include <cmath>
#include <limits>

namespace TextHelpers {

bool sameText(const QString& a, const QString& b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

bool containsText(const QString& haystack, const QString& needle)
{
    return haystack.contains(needle, Qt::CaseInsensitive);
}

bool startsWithText(const QString& text, const QString& prefix)
{
    return text.startsWith(prefix, Qt::CaseInsensitive);
}

bool endsWithText(const QString& text, const QString& suffix)
{
    return text.endsWith(suffix, Qt::CaseInsensitive);
}

namespace {

// Length of the leading decimal number: digits with at most one decimal point, at least one digit.
template <typename Text>
qsizetype leadingNumberLength(const Text& text)
{
    // A second '.' or any other character ends the prefix. "12.5.3" gives 4 characters (12.5),
    // while ".x" and "-3" give 0, since no sign is taken.
    qsizetype i = 0;
    bool point = false;
    bool digit = false;
    for (; i < text.size(); ++i) {
        const auto c = text.at(i);
        if (c >= '0' && c <= '9') {
            digit = true;
        } else if (c == '.' && !point) {
            point = true;
        } else {
            break;
        }
    }
    return digit ? i : 0;
}

} // namespace

double leadingNumber(const QByteArray& text)
{
    const qsizetype n = leadingNumberLength(text);
    if (n == 0)
        return 0;
    bool ok = false;
    const double value = text.left(n).toDouble(&ok); // C locale, "25." and ".5" included
    return ok ? value : 0;
}

double leadingNumber(const QString& text)
{
    const qsizetype n = leadingNumberLength(text);
    // The prefix holds only ASCII digits and '.', so converting it to Latin-1 loses nothing.
    return n == 0 ? 0 : leadingNumber(text.left(n).toLatin1());
}

// Examples: "12.9" gives 12, and "abc" gives 0.
qint64 truncatedNumber(const QString& text)
{
    const double value = std::trunc(leadingNumber(text));
    // A text of many digits must not overflow the integer.
    if (!(value < 9.2e18))
        return std::numeric_limits<qint64>::max();
    return qint64(value);
}

QString versionMajor(const QString& version)
{
    const qsizetype dot = version.indexOf(u'.');
    // "10.4.2" gives "10"; a version with no dot is its own major.
    return dot < 0 ? version : version.left(dot);
}

QString versionMinor(const QString& version)
{
    const qsizetype first = version.indexOf(u'.');
    if (first < 0)
        return QString();
    const qsizetype second = version.indexOf(u'.', first + 1);
    // "10.4.2" and "10.4" both give "4"; "10" gives the empty text.
    return second < 0 ? version.mid(first + 1) : version.mid(first + 1, second - first - 1);
}

QString shellEscaped(const QString& path)
{
    // These punctuation marks pass through unescaped, as letters and digits do.
    static const QString plain = QStringLiteral("_-./,:@+%^");
    QString out;
    out.reserve(path.size() + 8);
    for (const QChar c : path) {
        const char16_t u = c.unicode();
        if (u == u'\n') {
            // A backslash before a line feed would join lines; quote it instead.
            out += QStringLiteral("'\n'");
        } else if (u >= 128 || (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || (u >= '0' && u <= '9')
                   || plain.contains(c)) {
            out += c;
        } else {
            out += u'\\';
            out += c;
        }
    }
    return out;
}

} // namespace TextHelpers
