#pragma once

#include "platform/TitleBar.h"

#include <array>
#include <cstdint>

namespace platform {

// Under X11 a window's title bar is asked for through its Motif hints, which Qt writes from the
// window flags: for a title bar without buttons Qt sends the allowed functions only, and leaves the
// decorations to the window manager, which then shows all its buttons. Here the hints are written
// again, decorations included, each time the window is shown (before it is mapped). Every window
// system, X11 or not, gets the minimize and maximize that the window does not offer undone.
class X11TitleBars : public TitleBars {
public:
    void request(QWidget* window, TitleButtons buttons) override;

    // The five words of _MOTIF_WM_HINTS (flags, functions, decorations, input mode, status) for a
    // window with these buttons; one that cannot be resized is offered neither resizing nor handles.
    static std::array<uint32_t, 5> motifHints(TitleButtons buttons, bool resizable);
};

} // namespace platform
