#include "platform/linux/X11WindowBackdrop.h"
#include "platform/linux/X11Support.h"

#include <QImage>
#include <QWidget>
#include <QWindow>

#include <algorithm>

namespace platform {

namespace {

// True when the server lays out pixels of this depth as QImage's 32-bit formats do: four bytes
// each, least significant first, rows padded to 32 bits.
bool takesQImageLayout(const xcb_setup_t* setup, uint8_t depth)
{
    if (setup->image_byte_order != XCB_IMAGE_ORDER_LSB_FIRST)
        return false;
    for (xcb_format_iterator_t it = xcb_setup_pixmap_formats_iterator(setup); it.rem; xcb_format_next(&it)) {
        if (it.data->depth == depth)
            return it.data->bits_per_pixel == 32 && it.data->scanline_pad == 32;
    }
    return false;
}

} // namespace

void X11WindowBackdrop::setBackdrop(QWidget* window, const QImage& picture)
{
    // Sizes beyond what one X request can describe are no window's.
    if (!window || !window->windowHandle() || picture.isNull() || picture.width() > 0x7FFF || picture.height() > 0x7FFF)
        return;
    xcb_connection_t* connection = x11::connection();
    if (!connection)
        return; // not X11
    const auto id = xcb_window_t(window->winId());

    const x11::Reply<xcb_get_geometry_reply_t> geometry(
        xcb_get_geometry_reply(connection, xcb_get_geometry(connection, id), nullptr));
    if (!geometry)
        return;
    const uint8_t depth = geometry->depth;
    if ((depth != 24 && depth != 32) || !takesQImageLayout(xcb_get_setup(connection), depth))
        return; // the window keeps no background, as before
    const QImage image =
        picture.convertToFormat(depth == 32 ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB32);
    const int width = image.width();
    const int height = image.height();
    const int stride = int(image.bytesPerLine());

    const xcb_pixmap_t pixmap = xcb_generate_id(connection);
    xcb_create_pixmap(connection, depth, pixmap, id, uint16_t(width), uint16_t(height));
    const xcb_gcontext_t gc = xcb_generate_id(connection);
    xcb_create_gc(connection, gc, pixmap, 0, nullptr);
    // In bands of rows that fit one request (its length counts 4-byte units, the header included).
    const uint64_t requestBytes = uint64_t(xcb_get_maximum_request_length(connection)) * 4;
    const uint64_t room = requestBytes > 64 ? requestBytes - 64 : 0;
    const int rowsPerBand = int(std::clamp<uint64_t>(room / uint64_t(stride), 1, uint64_t(height)));
    for (int top = 0; top < height; top += rowsPerBand) {
        const int rows = std::min(rowsPerBand, height - top);
        xcb_put_image(connection, XCB_IMAGE_FORMAT_Z_PIXMAP, pixmap, gc, uint16_t(width), uint16_t(rows), 0,
                      int16_t(top), 0, depth, uint32_t(rows * stride), image.constScanLine(top));
    }
    const uint32_t background = pixmap;
    xcb_change_window_attributes(connection, id, XCB_CW_BACK_PIXMAP, &background);
    // The window holds the pixmap from here on.
    xcb_free_gc(connection, gc);
    xcb_free_pixmap(connection, pixmap);
    xcb_flush(connection);
}

} // namespace platform
