#pragma once

#include <QList>
#include <QRect>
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

// A window's outer frame on the screen, in global points, y growing downwards.
struct Bounds {
    qint64 left = 0;
    qint64 top = 0;
    qint64 width = 0;
    qint64 height = 0;
    qint64 right() const { return left + width; }
    qint64 bottom() const { return top + height; }
    bool operator==(const Bounds&) const = default;
};

// What the fitting needs of a window, so that it runs on a real window and on a test double alike.
class WindowPort {
public:
    virtual ~WindowPort() = default;
    // Index of the screen that shows the window in the platform's list, -1 when none does.
    virtual int screenIndex() const = 0;
    virtual bool resizable() const = 0;
    virtual qint64 width() const = 0;
    virtual qint64 height() const = 0;
    virtual qint64 minimumWidth() const = 0;
    virtual qint64 minimumHeight() const = 0;
    virtual void setWidth(qint64 width) = 0;
    virtual void setHeight(qint64 height) = 0;
    virtual Bounds bounds() const = 0;
    virtual void setBounds(const Bounds& bounds) = 0;
};

// The screen of the window, 0 when it lies on none.
int GetWindowScreen(const WindowPort& window);
// The fitting on any window; availableAreas holds each screen's usable area in the platform's order
// (screen 0 the main screen). Nothing happens when there is no screen.
void AdjustWindow(WindowPort& window, const QList<QRect>& availableAreas);

} // namespace WindowEx
