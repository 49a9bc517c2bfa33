/*
 * Answers the platform's icon requests by wrapping the path in FileRef for GetIconImage::GetIcon.
 */
#include "foundation/gui/IconLoader.h"

#include "foundation/FileRef.h"
#include "foundation/gui/GetIconImage.h"

QIcon FileIconLoader::iconForFile(const QByteArray& path, int points)
{
    return GetIconImage::GetIcon(FileRef(path), points);
}
