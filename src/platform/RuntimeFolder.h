#pragma once

#include <QString>

namespace platform {

// This user's private runtime folder (the instance lock and its socket lie there): the one the
// toolkit's runtime location names, found without the warning the toolkit gives on every call where
// XDG_RUNTIME_DIR is not set. Never a folder that others can write to; empty when there is none.
QString runtimeFolder();

} // namespace platform
