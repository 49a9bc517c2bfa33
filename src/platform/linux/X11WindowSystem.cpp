#include "platform/linux/X11WindowSystem.h"
#include "platform/linux/X11Support.h"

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
    const Reply<xcb_get_property_reply_t> current(xcb_get_property_reply(
        connection, xcb_get_property(connection, 0, id, state, XCB_ATOM_ATOM, 0, 1024), nullptr));
    if (current && current->type == XCB_ATOM_ATOM && current->format == 32) {
        const auto* data = static_cast<const xcb_atom_t*>(xcb_get_property_value(current.get()));
        atoms.assign(data, data + xcb_get_property_value_length(current.get()) / int(sizeof(xcb_atom_t)));
    }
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
    const Reply<xcb_translate_coordinates_reply_t> at(
        xcb_translate_coordinates_reply(connection, xcb_translate_coordinates(connection, id, root, 0, 0), nullptr));
    if (!at)
        return std::nullopt;
    // The server counts device pixels.
    const qreal ratio = window->devicePixelRatioF();
    return QPoint(qRound(at->dst_x / ratio), qRound(at->dst_y / ratio));
}

} // namespace platform
