#pragma once

#include <QColor>

namespace forNSColor {

// 0xRRGGBB to an opaque colour; the alpha byte is ignored.
QColor ColorToNSColor(quint32 colour);

} // namespace forNSColor
