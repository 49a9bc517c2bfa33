#pragma once

#include "platform/WindowBackdrop.h"

namespace platform {

// Under X11 the picture becomes the window's background pixmap, which the X server paints into
// every part of the window it shows before the window has drawn there: a window mapped through
// the window manager shows its picture from the first frame. Other window systems ignore it.
class X11WindowBackdrop : public WindowBackdrop {
public:
    void setBackdrop(QWidget* window, const QImage& picture) override;
};

} // namespace platform
