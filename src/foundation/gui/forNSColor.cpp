/*
 * Converts a packed 0xRRGGBB value to an opaque QColor.
 */
#include "foundation/gui/forNSColor.h"

namespace forNSColor {

QColor ColorToNSColor(quint32 colour)
{
    return QColor(int((colour >> 16) & 255), int((colour >> 8) & 255), int(colour & 255), 255);
}

} // namespace forNSColor
