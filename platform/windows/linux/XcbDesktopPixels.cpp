#include "platform/windows/linux/XcbDesktopPixels.h"

#include <xcb/shm.h>

#include <sys/ipc.h>
#include <sys/shm.h>

#include <cstdlib>
#include <optional>

namespace platform::windows {

namespace {

// The image form of the root's depth: 32 bits a pixel in this host's byte order, or none.
std::optional<QImage::Format> formatOf(xcb_connection_t* connection, std::uint8_t depth)
{
    const xcb_setup_t* setup = xcb_get_setup(connection);
    const bool hostOrder = (setup->image_byte_order == XCB_IMAGE_ORDER_LSB_FIRST) == (Q_BYTE_ORDER == Q_LITTLE_ENDIAN);
    bool fits = false;
    for (auto it = xcb_setup_pixmap_formats_iterator(setup); it.rem; xcb_format_next(&it))
        fits = fits || (it.data->depth == depth && it.data->bits_per_pixel == 32);
    if (!hostOrder || !fits)
        return std::nullopt;
    if (depth == 24)
        return QImage::Format_RGB32;
    if (depth == 32)
        return QImage::Format_ARGB32_Premultiplied;
    return std::nullopt;
}

} // namespace

QImage xcbDesktopPixels(xcb_connection_t* connection, xcb_window_t root, const QRect& area)
{
    if (!connection || area.isEmpty())
        return {};
    const xcb_query_extension_reply_t* shm = xcb_get_extension_data(connection, &xcb_shm_id);
    if (!shm || !shm->present)
        return {};
    xcb_get_geometry_reply_t* geometry =
        xcb_get_geometry_reply(connection, xcb_get_geometry(connection, root), nullptr);
    if (!geometry)
        return {};
    const QRect within = area.intersected(QRect(0, 0, geometry->width, geometry->height));
    const auto format = formatOf(connection, geometry->depth);
    std::free(geometry);
    if (within.isEmpty() || !format)
        return {};

    const qsizetype line = qsizetype(within.width()) * 4;
    const int id = shmget(IPC_PRIVATE, std::size_t(line) * std::size_t(within.height()), IPC_CREAT | 0600);
    if (id == -1)
        return {};
    void* memory = shmat(id, nullptr, 0);
    if (memory == reinterpret_cast<void*>(-1)) {
        shmctl(id, IPC_RMID, nullptr);
        return {};
    }
    const xcb_shm_seg_t segment = xcb_generate_id(connection);
    const xcb_void_cookie_t attached = xcb_shm_attach_checked(connection, segment, id, 0);
    xcb_shm_get_image_reply_t* image = xcb_shm_get_image_reply(connection,
        xcb_shm_get_image(connection, root, std::int16_t(within.x()), std::int16_t(within.y()),
            std::uint16_t(within.width()), std::uint16_t(within.height()), ~0u, XCB_IMAGE_FORMAT_Z_PIXMAP, segment, 0),
        nullptr);
    xcb_generic_error_t* error = xcb_request_check(connection, attached);
    // Gone once both sides have let go.
    shmctl(id, IPC_RMID, nullptr);
    const bool read = image && !error;
    if (!error)
        xcb_shm_detach(connection, segment);
    std::free(image);
    std::free(error);
    xcb_flush(connection);
    if (!read) {
        shmdt(memory);
        return {};
    }
    // The server is done with the segment once it has answered; the picture keeps it mapped.
    return QImage(
        static_cast<uchar*>(memory), within.width(), within.height(), line, *format,
        [](void* pixels) { shmdt(pixels); }, memory);
}

} // namespace platform::windows
