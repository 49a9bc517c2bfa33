#pragma once

#include <QList>
#include <QRect>

class QWidget;

namespace platform {

struct ScreenInfo {
    QRect geometry;  // the whole screen, in global coordinates
    QRect available; // without menu bar, dock or panels
};

// The screens in the platform's order; screen 0 is the main screen.
class Screens {
public:
    virtual ~Screens() = default;
    virtual QList<ScreenInfo> screens() = 0;
    // Index of the screen that shows the window, -1 when none does.
    virtual int screenOf(const QWidget* window) = 0;
};

} // namespace platform
