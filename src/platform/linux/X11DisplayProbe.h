#pragma once

#include <QByteArray>
#include <optional>

namespace platform::x11 {

// Whether an X server answers at the display and refuses to let this process in (no key, or the
// wrong one): the server's own reason then. Nothing when it lets the process in, or when nothing
// answers there at all (no server, a name that names none). An empty name is the display of DISPLAY.
//
// libxcb writes a server's refusal to standard error and keeps it from its caller: the attempt
// catches what it writes there, and standard error is as it was afterwards.
std::optional<QByteArray> refusalOfDisplay(const QByteArray& displayName);

} // namespace platform::x11
