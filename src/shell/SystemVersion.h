#pragma once

#include <QString>
#include <QtGlobal>

namespace SystemVersion {

// The newest system version the application runs on: macOS 10.14.x.
inline constexpr qint64 kNewestSupported = 101499;

// "sw_vers -productVersion" output as one number of three two-digit groups: 10.14.6 gives 101406,
// 10.15 gives 101500, 10.13.6.1 gives 101306, 10.100.1 gives 1010001, no version gives 0. A value
// too large for the type saturates (it is above every supported version anyway).
qint64 fromText(const QString& output);

} // namespace SystemVersion
