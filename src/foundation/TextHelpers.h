#pragma once

#include "platform/DisplayText.h"

#include <QByteArray>
#include <QString>

// The text rules every module shares.
namespace TextHelpers {

// Equality and "contains" ignoring letter case, as every comparison of the program does unless it
// says it is byte-exact.
bool sameText(const QString& a, const QString& b);
bool containsText(const QString& haystack, const QString& needle);
bool startsWithText(const QString& text, const QString& prefix);
bool endsWithText(const QString& text, const QString& suffix);

// Reading a text as a number: the longest leading part that forms a decimal number (digits with at
// most one decimal point), 0 when the text does not begin with one. "25.3.1" reads 25.3.
double leadingNumber(const QString& text);
double leadingNumber(const QByteArray& text);
// The same number with its fraction dropped: "25.3.1" gives 25.
qint64 truncatedNumber(const QString& text);

// Fields of a version text split at ".": the major is the text before the first "." (the whole
// text when there is none), the minor the text between the first and second "." (empty when none).
QString versionMajor(const QString& version);
QString versionMinor(const QString& version);

// A path in which every character that a POSIX shell treats specially is escaped with a backslash
// (a line feed, which a backslash would swallow, is put in single quotes), so that a shell would read
// it as one word equal to the path.
QString shellEscaped(const QString& path);

// The text as Qt's labels and message boxes show it: every CR, LF or CRLF a line feed. It lives with
// the platform's dialogs, which show every alert.
using platform::forDisplay;

} // namespace TextHelpers
