#pragma once

#include "platform/WindowSystem.h"

namespace platform {

// Under X11: the EWMH states _NET_WM_STATE_SKIP_TASKBAR and _NET_WM_STATE_SKIP_PAGER, and the
// server's own answer for where a window is. Other window systems get none and ignore the calls.
class X11WindowSystem : public WindowSystem {
public:
    void keepOffTaskBar(QWidget* window) override;
    std::optional<QPoint> contentOrigin(const QWidget* window) override;
};

} // namespace platform
