/*
 * Puts the requested title-bar buttons into a window's Motif hints under X11 and keeps them there.
 * request() gives each window one keeper child, found again by its object name, which rewrites the
 * hints on every Show and, on any window system, undoes a minimize or maximize the buttons do not
 * offer. motifHints() turns the buttons and the window's resizability into the five words that
 * writeHints() sets on the native window.
 */
#include "platform/linux/X11TitleBars.h"
#include "platform/linux/X11Support.h"

#include <QEvent>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <QWindow>

namespace platform {

namespace {

// The Motif window-manager hints, as the window managers read them.
constexpr uint32_t kHintFunctions = 1u << 0;
constexpr uint32_t kHintDecorations = 1u << 1;
constexpr uint32_t kFunctionResize = 1u << 1;
constexpr uint32_t kFunctionMove = 1u << 2;
constexpr uint32_t kFunctionMinimize = 1u << 3;
constexpr uint32_t kFunctionMaximize = 1u << 4;
constexpr uint32_t kFunctionClose = 1u << 5;
constexpr uint32_t kDecorationBorder = 1u << 1;
constexpr uint32_t kDecorationResizeHandle = 1u << 2;
constexpr uint32_t kDecorationTitle = 1u << 3;
constexpr uint32_t kDecorationMinimize = 1u << 5;
constexpr uint32_t kDecorationMaximize = 1u << 6;

const char kKeeperName[] = "vorn_title_bar";

// A window whose minimum and maximum sizes are equal, as after setFixedSize(), counts as fixed and
// is offered neither resizing nor maximizing.
bool resizable(const QWidget* window)
{
    return window->minimumSize() != window->maximumSize();
}

void writeHints(QWidget* window, TitleButtons buttons)
{
    xcb_connection_t* connection = x11::connection();
    // windowHandle() is checked before winId(), so the hints only go to a window that already has
    // its native window instead of making one here.
    if (!connection || !window->windowHandle())
        return; // not X11, or no native window yet
    const xcb_atom_t atom = x11::atomNamed(connection, "_MOTIF_WM_HINTS");
    if (atom == XCB_ATOM_NONE)
        return;
    const std::array<uint32_t, 5> hints = X11TitleBars::motifHints(buttons, resizable(window));
    xcb_change_property(connection, XCB_PROP_MODE_REPLACE, xcb_window_t(window->winId()), atom, atom, 32,
                        uint32_t(hints.size()), hints.data());
    xcb_flush(connection);
}

// Lives as a child of its window: writes the hints whenever the window is shown, and takes back a
// minimize or maximize that the window does not offer.
class TitleBarKeeper : public QObject {
public:
    TitleBarKeeper(QWidget* window, TitleButtons buttons) : QObject(window), window_(window), buttons_(buttons)
    {
        setObjectName(QLatin1String(kKeeperName));
        window->installEventFilter(this);
    }

    void setButtons(TitleButtons buttons) { buttons_ = buttons; }
    TitleButtons buttons() const { return buttons_; }

    // Never filters an event out. The undo is queued to run after this state change has been
    // handled, and takeBack() looks at the state again then, since it may have changed meanwhile.
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched != window_)
            return false;
        if (event->type() == QEvent::Show)
            writeHints(window_, buttons_); // after Qt's own, before the window is mapped
        else if (event->type() == QEvent::WindowStateChange && unoffered(window_->windowState()))
            QTimer::singleShot(0, this, [this] { takeBack(); });
        return false;
    }

private:
    // Only the bits of state the buttons do not offer: without Maximize both maximized and full
    // screen are taken back; an empty result means nothing to undo.
    Qt::WindowStates unoffered(Qt::WindowStates state) const
    {
        Qt::WindowStates taken;
        if (!buttons_.testFlag(TitleButton::Minimize))
            taken |= state & Qt::WindowMinimized;
        if (!buttons_.testFlag(TitleButton::Maximize))
            taken |= state & (Qt::WindowMaximized | Qt::WindowFullScreen);
        return taken;
    }

    void takeBack()
    {
        const Qt::WindowStates state = window_->windowState();
        const Qt::WindowStates taken = unoffered(state);
        if (!taken || !window_->isVisible())
            return;
        // Only the unoffered bits are cleared: with Maximize offered but not Minimize, a state of
        // minimized and maximized becomes maximized alone.
        window_->setWindowState(state & ~taken);
        if (taken.testFlag(Qt::WindowMinimized)) {
            window_->raise();
            window_->activateWindow();
        }
    }

    QWidget* window_;
    TitleButtons buttons_;
};

} // namespace

void X11TitleBars::request(QWidget* window, TitleButtons buttons)
{
    if (!window)
        return;
    // The child with the keeper's name is taken as the keeper made here, so a second request
    // updates its buttons instead of adding another filter.
    auto* keeper = static_cast<TitleBarKeeper*>(
        window->findChild<QObject*>(QLatin1String(kKeeperName), Qt::FindDirectChildrenOnly));
    if (keeper)
        keeper->setButtons(buttons);
    else
        new TitleBarKeeper(window, buttons);
    if (window->isVisible())
        writeHints(window, buttons);
}

std::array<uint32_t, 5> X11TitleBars::motifHints(TitleButtons buttons, bool resizable)
{
    uint32_t functions = kFunctionMove;
    uint32_t decorations = kDecorationBorder | kDecorationTitle;
    if (resizable) {
        functions |= kFunctionResize;
        decorations |= kDecorationResizeHandle;
    }
    if (buttons.testFlag(TitleButton::Close))
        functions |= kFunctionClose;
    if (buttons.testFlag(TitleButton::Minimize)) {
        functions |= kFunctionMinimize;
        decorations |= kDecorationMinimize;
    }
    // Maximize on a fixed-size window is dropped; Close alone on a resizable window gives
    // functions Move, Resize and Close with decorations Border, Title and ResizeHandle.
    if (buttons.testFlag(TitleButton::Maximize) && resizable) {
        functions |= kFunctionMaximize;
        decorations |= kDecorationMaximize;
    }
    return {kHintFunctions | kHintDecorations, functions, decorations, 0, 0};
}

} // namespace platform
