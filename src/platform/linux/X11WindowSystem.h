#pragma once

#include "platform/WindowSystem.h"

#include <array>
#include <cstdint>

namespace platform {

// Under X11: the EWMH states _NET_WM_STATE_SKIP_TASKBAR and _NET_WM_STATE_SKIP_PAGER, the server's
// own answer for where a window is, and the title bar through the Motif hints. Qt writes those hints
// from the window flags, but for a title bar without buttons it sends the allowed functions only and
// leaves the decorations to the window manager, which then shows all its buttons: here they are
// written again, decorations included, each time the window is shown (before it is mapped). Other
// window systems get none of these, but still have a minimize or maximize that the window does not
// offer undone.
class X11WindowSystem : public WindowSystem {
public:
    void keepOffTaskBar(QWidget* window) override;
    std::optional<QPoint> contentOrigin(const QWidget* window) override;
    void requestTitleBar(QWidget* window, TitleButtons buttons) override;

    // The five words of _MOTIF_WM_HINTS (flags, functions, decorations, input mode, status) for a
    // window with these buttons; one that cannot be resized is offered neither resizing nor handles.
    static std::array<uint32_t, 5> motifHints(TitleButtons buttons, bool resizable);
};

} // namespace platform
