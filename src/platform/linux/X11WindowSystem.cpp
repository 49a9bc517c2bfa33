/*
 * Window services under X11 that Qt does not give: keeping a window off the task bar and pager,
 * where its content sits in root coordinates, and the title bar's Motif hints. Each works through
 * the toolkit's own xcb connection and only on a top-level widget that already has a native
 * window; off X11 they do nothing, apart from the title-bar keeper, which still undoes an
 * unoffered minimize or maximize. keepOffTaskBar() only has an effect while the window is not yet
 * mapped.
 */
#include "platform/linux/X11WindowSystem.h"
#include "platform/linux/X11Support.h"

#include <QEvent>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include <algorithm>
#include <vector>

namespace platform {

namespace {

using x11::atomNamed;
using x11::Reply;

// The native window of a top-level widget that has one already; none is made here.
xcb_window_t nativeWindow(const QWidget* window)
{
    // internalWinId() reads the id without making a native window, which winId() would do.
    if (!window || !window->isWindow() || !window->windowHandle())
        return XCB_WINDOW_NONE;
    return xcb_window_t(window->internalWinId());
}

xcb_window_t rootOf(xcb_connection_t* connection, xcb_window_t id)
{
    const Reply<xcb_get_geometry_reply_t> geometry(
        xcb_get_geometry_reply(connection, xcb_get_geometry(connection, id), nullptr));
    return geometry ? geometry->root : xcb_window_t(XCB_WINDOW_NONE);
}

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
    const xcb_atom_t atom = atomNamed(connection, "_MOTIF_WM_HINTS");
    if (atom == XCB_ATOM_NONE)
        return;
    const std::array<uint32_t, 5> hints = X11WindowSystem::motifHints(buttons, resizable(window));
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
        // A window brought back from a minimize is also raised and activated, so it returns in
        // front.
        if (taken.testFlag(Qt::WindowMinimized)) {
            window_->raise();
            window_->activateWindow();
        }
    }

    QWidget* window_;
    TitleButtons buttons_;
};

} // namespace

void X11WindowSystem::keepOffTaskBar(QWidget* window)
{
    xcb_connection_t* connection = x11::connection();
    const xcb_window_t id = nativeWindow(window);
    if (!connection || id == XCB_WINDOW_NONE)
        return;
    const xcb_atom_t state = atomNamed(connection, "_NET_WM_STATE");
    const xcb_atom_t skips[] = {atomNamed(connection, "_NET_WM_STATE_SKIP_TASKBAR"),
                                atomNamed(connection, "_NET_WM_STATE_SKIP_PAGER")};
    // An atom the server cannot intern leaves the window as it is.
    if (state == XCB_ATOM_NONE || skips[0] == XCB_ATOM_NONE || skips[1] == XCB_ATOM_NONE)
        return;
    const Reply<xcb_get_window_attributes_reply_t> attributes(
        xcb_get_window_attributes_reply(connection, xcb_get_window_attributes(connection, id), nullptr));
    if (!attributes)
        return;

    // A mapped window would have to ask the window manager; it is told before it is mapped.
    if (attributes->map_state != XCB_MAP_STATE_UNMAPPED)
        return;
    // Beside the states it has: the toolkit keeps the states it does not manage when it maps the
    // window.
    std::vector<xcb_atom_t> atoms;
    // Reads at most 1024 atoms, as the length counts 32-bit units; a missing property or one of
    // another type leaves the list empty, and the window then gets just the two skip states.
    const Reply<xcb_get_property_reply_t> current(xcb_get_property_reply(
        connection, xcb_get_property(connection, 0, id, state, XCB_ATOM_ATOM, 0, 1024), nullptr));
    if (current && current->type == XCB_ATOM_ATOM && current->format == 32) {
        const auto* data = static_cast<const xcb_atom_t*>(xcb_get_property_value(current.get()));
        atoms.assign(data, data + xcb_get_property_value_length(current.get()) / int(sizeof(xcb_atom_t)));
    }
    // Each skip state is added only when missing, so a second call writes no duplicates: a list
    // holding one other state gains both skips once and then stays as it is.
    for (const xcb_atom_t skip : skips) {
        if (std::find(atoms.begin(), atoms.end(), skip) == atoms.end())
            atoms.push_back(skip);
    }
    xcb_change_property(connection, XCB_PROP_MODE_REPLACE, id, state, XCB_ATOM_ATOM, 32, uint32_t(atoms.size()),
                        atoms.data());
    xcb_flush(connection);
}

std::optional<QPoint> X11WindowSystem::contentOrigin(const QWidget* window)
{
    xcb_connection_t* connection = x11::connection();
    const xcb_window_t id = nativeWindow(window);
    if (!connection || id == XCB_WINDOW_NONE)
        return std::nullopt;
    const xcb_window_t root = rootOf(connection, id);
    if (root == XCB_WINDOW_NONE)
        return std::nullopt;
    // Translating the window's own origin (0, 0) into root coordinates gives where its content
    // starts on the screen.
    const Reply<xcb_translate_coordinates_reply_t> at(
        xcb_translate_coordinates_reply(connection, xcb_translate_coordinates(connection, id, root, 0, 0), nullptr));
    if (!at)
        return std::nullopt;
    // The server counts device pixels.
    const qreal ratio = window->devicePixelRatioF();
    // For example, 300 device pixels at a ratio of 1.5 give 200.
    return QPoint(qRound(at->dst_x / ratio), qRound(at->dst_y / ratio));
}

void X11WindowSystem::requestTitleBar(QWidget* window, TitleButtons buttons)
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
    // A window already shown has had its Show event, so its hints are written now.
    if (window->isVisible())
        writeHints(window, buttons);
}

std::array<uint32_t, 5> X11WindowSystem::motifHints(TitleButtons buttons, bool resizable)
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
