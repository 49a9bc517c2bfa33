#pragma once

#include <QFlags>
#include <QPoint>
#include <optional>

class QWidget;

namespace platform {

// The buttons a window's title bar may offer.
enum class TitleButton { Close = 0x1, Minimize = 0x2, Maximize = 0x4 };
Q_DECLARE_FLAGS(TitleButtons, TitleButton)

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
    // The window's title bar: the title, a border and the given buttons, no window menu and nothing
    // more. Holds for the window's whole life, however often it is shown. Some window managers offer
    // a minimize or maximize whatever a window asks for: a window that has no such button is brought
    // back as it was. A close still reaches the window as a close event.
    virtual void requestTitleBar(QWidget* window, TitleButtons buttons) = 0;
};

// Ask the installed window system, if there is one.
void keepOffTaskBar(QWidget* window);
void requestTitleBar(QWidget* window, TitleButtons buttons);

} // namespace platform

Q_DECLARE_OPERATORS_FOR_FLAGS(platform::TitleButtons)
