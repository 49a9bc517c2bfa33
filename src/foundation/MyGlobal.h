#pragma once

#include <QString>

class QLocale;

// MyGlobal's texts (kNotDetected, kDetectInfo, ...) are in Localized.h.
namespace MyGlobal {

// A byte count as the windows show it: "0 byte", ".50 KB", "1.00 MB", "- error -" for a negative count.
// The decimal mark is the user's.
QString GetSizeString(double bytes);
// The same in a given number format.
QString GetSizeString(double bytes, const QLocale& locale);

// True when an evidence field holds the not-detected marker of the current run.
bool isNotDetected(const QString& value);

} // namespace MyGlobal
