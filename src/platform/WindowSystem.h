#pragma once

#include <QPoint>
#include <optional>

class QWidget;

namespace platform {

// What the window manager is told of, and knows about, a top-level window beyond what the toolkit
// says itself.
class WindowSystem {
public:
    virtual ~WindowSystem() = default;
    // The window belongs to another one: no task bar or pager lists it. Call as the window is shown,
    // before the window system maps it (a window already mapped is left as it is); the window
    // manager forgets it whenever the window is hidden. A window system without task bars ignores
    // the call.
    virtual void keepOffTaskBar(QWidget* window) = 0;
    // Where the top-left corner of the window's contents is on the screen now, as the window system
    // has it; none when it cannot tell (or the window has no native window yet). Some window
    // managers leave the toolkit with a position that is off by their frame until the window first
    // moves.
    virtual std::optional<QPoint> contentOrigin(const QWidget* window) = 0;
};

} // namespace platform
