#pragma once

#include <QIcon>

class FileRef;

// Pictures of n points carrying an n and a 2n pixel bitmap.
namespace GetIconImage {

QIcon GetAlertCautionIcon(int n);
QIcon GetAlertStopIcon(int n);
// The icon of a file, folder or bundle; a null icon when the item does not exist. An application
// bundle (a folder named *.app) shows Contents/Resources/<CFBundleIconFile>, or the icon theme's
// application picture when it has none that can be read.
QIcon GetIcon(const FileRef& file, int n);

} // namespace GetIconImage
