#pragma once

#include <QIcon>

class FileRef;

// Pictures of n points carrying an n and a 2n pixel bitmap.
namespace GetIconImage {

QIcon GetAlertCautionIcon(int n);
QIcon GetAlertStopIcon(int n);
// The icon of a file, folder or bundle; a null icon when the item does not exist.
QIcon GetIcon(const FileRef& file, int n);

} // namespace GetIconImage
