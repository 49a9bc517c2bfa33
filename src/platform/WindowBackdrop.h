#pragma once

class QImage;
class QWidget;

namespace platform {

// What the window system shows of a window where the window has not drawn yet: the first frame
// after it is mapped among them. Without it, a freshly shown window shows black or whatever lay
// beneath until its first paint arrives.
class WindowBackdrop {
public:
    virtual ~WindowBackdrop() = default;
    // From now on the window system fills whatever it shows of the window's undrawn parts with the
    // picture (in device pixels, its top left at the window's). The window must have been created;
    // a window system that has no such fill ignores the call.
    virtual void setBackdrop(QWidget* window, const QImage& picture) = 0;
};

} // namespace platform
