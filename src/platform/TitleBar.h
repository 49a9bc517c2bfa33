#pragma once

#include <QFlags>

class QWidget;

namespace platform {

// The buttons a window's title bar may offer.
enum class TitleButton { Close = 0x1, Minimize = 0x2, Maximize = 0x4 };
Q_DECLARE_FLAGS(TitleButtons, TitleButton)

// What a window asks of the window system for its title bar: the title, a border and the given
// buttons, no window menu and nothing more.
class TitleBars {
public:
    virtual ~TitleBars() = default;
    // Holds for the window's whole life, however often it is shown. Some window managers offer a
    // minimize or maximize whatever a window asks for: a window that has no such button is brought
    // back as it was. A close still reaches the window as a close event.
    virtual void request(QWidget* window, TitleButtons buttons) = 0;
};

// Asks the installed title-bar service, if there is one.
void requestTitleBar(QWidget* window, TitleButtons buttons);

} // namespace platform

Q_DECLARE_OPERATORS_FOR_FLAGS(platform::TitleButtons)
