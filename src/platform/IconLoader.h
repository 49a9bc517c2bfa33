#pragma once

#include <QByteArray>
#include <QIcon>

// File icons for the catalogues, which do not link the window toolkit themselves. Kept apart from the
// other catalogue services: it is the only one that needs QtGui.
namespace platform {

class IconLoader {
public:
    virtual ~IconLoader() = default;
    // The icon of a file, folder or bundle at n points (n and 2n pixels); null when there is none.
    virtual QIcon iconForFile(const QByteArray& path, int points) = 0;
};

} // namespace platform
