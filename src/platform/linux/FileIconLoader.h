#pragma once

#include "platform/IconLoader.h"

#include <QIcon>

namespace platform {

// File icons from the toolkit's icon provider and the desktop's icon theme. An application bundle
// (a folder named *.app) shows Contents/Resources/<CFBundleIconFile>, or the theme's application
// picture when it has none that can be read; a missing item has no icon. Needs a QGuiApplication.
class FileIconLoader : public IconLoader {
public:
    QIcon iconForFile(const QByteArray& path, int points) override;

    // The picture as n points carrying an n and a 2n pixel bitmap, scaled to fit and centred; a
    // null icon for a null source or no size.
    static QIcon atTwoSizes(const QIcon& source, int points);
};

} // namespace platform
