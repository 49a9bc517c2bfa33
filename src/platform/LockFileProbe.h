#pragma once

#include <QByteArray>

// Whether a lock file that another start left can at least be opened to read its owner, without
// following a link or blocking on it.
namespace platform {

class LockFileProbe {
public:
    enum class Access { Readable, Denied, Failed };
    static Access readAccess(const QByteArray& path);
};

} // namespace platform
