#pragma once

#include <QColor>
#include <QFont>
#include <QPoint>
#include <QRect>

class QLabel;

// Small helpers every window of the application shares: where windows open, the fonts of a layout
// given in 72-dpi points, and the colour of a label's text.
namespace WidgetHelpers {

// The usable area of the main screen (the first screen of the platform's list, else Qt's primary
// screen); empty when there is no screen at all.
QRect mainScreenArea();

// The usable area of the screen that shows a point (global coordinates): the screen whose whole
// area holds the point, else the nearest one; Qt's screen there when no screens are installed;
// empty when there is no screen at all.
QRect availableAreaAt(const QPoint& point);

// The application font at a size in pixels, neither italic nor underlined. Layouts are given for a
// 72-dpi screen, where a point is a pixel, so an n-point text there is an n-pixel text here.
QFont pixelFont(int pixels, bool bold = false);

// The colour the label draws its text in.
void setLabelColour(QLabel* label, const QColor& colour);

} // namespace WidgetHelpers
