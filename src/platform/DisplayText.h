#pragma once

// How texts are shown by the toolkit's own widgets, for the platform's dialogs and everything above.

#include <QString>

namespace platform {

// Two-line texts are joined with a carriage return, which Qt's labels and message boxes do not break
// at: this is the text as it is shown, every CR, LF or CRLF a line feed. The text itself keeps its CR.
inline QString forDisplay(QString text)
{
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(u'\r', u'\n');
    return text;
}

} // namespace platform
