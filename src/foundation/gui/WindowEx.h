#pragma once

#include <QtGlobal>

class QWidget;

// Fits a window into the usable area of the screen that shows it.
namespace WindowEx {

// The screen that shows the window; 0 when none does.
int GetWindowScreen(QWidget* window);
// Grows a resizable window to its minimum size, then moves (and if needed narrows or shortens) it
// into the available area of its screen.
void AdjustWindow(QWidget* window);
// Moves and resizes the window in one step (frame coordinates).
void SetWindowBounds(QWidget* window, qint64 left, qint64 top, qint64 width, qint64 height);

} // namespace WindowEx
