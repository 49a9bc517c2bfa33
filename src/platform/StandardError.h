#pragma once

#include <QString>

namespace platform {

// One line of this program's own words on standard error, "vornai: <line>", written at once.
void sayOnStandardError(const QString& line);

} // namespace platform
