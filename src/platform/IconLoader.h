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

// The system's own file icons, whatever loader the catalogues were given: for what must show the real
// icon of a file (the document in the info window).
QIcon systemFileIcon(const QByteArray& path, int points);

// The picture as n points carrying an n and a 2n pixel bitmap, scaled to fit and centred; a null icon
// for a null source or no size.
QIcon iconAtTwoSizes(const QIcon& source, int points);

} // namespace platform
