#include "platform/windows/linux/XcbDesktopPixels.h"

#include <xcb/shm.h>

#include <sys/ipc.h>
#include <sys/shm.h>

#include <cstdlib>
#include <optional>
#include <vector>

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

// Segments attached on both sides, kept between reads: a fresh one for every full-screen read
// would have both the server and this program fault its megabytes in anew. One a screen at most.
// Main thread only.
struct Segment {
    xcb_connection_t* connection = nullptr;
    xcb_shm_seg_t id = 0;
    void* memory = nullptr;
    std::size_t bytes = 0;
    bool lent = false;     // a picture still shows its pixels
    bool orphaned = false; // let go of while lent: it goes when the picture does
};

constexpr std::size_t mostKept = 4;

void release(Segment* segment)
{
    shmdt(segment->memory);
    delete segment;
}

// The segments kept for the next read. At exit the free ones go; a lent one goes with its picture.
struct Kept : std::vector<Segment*> {
    ~Kept()
    {
        for (Segment* segment : *this) {
            if (segment->lent)
                segment->orphaned = true;
            else
                release(segment);
        }
    }
};
Kept kept;

void giveBack(Segment* segment)
{
    segment->lent = false;
    if (segment->orphaned)
        release(segment);
}

// Lets go of a kept segment, at once or when its picture goes.
void drop(Segment* segment)
{
    std::erase(kept, segment);
    xcb_shm_detach(segment->connection, segment->id);
    xcb_flush(segment->connection);
    if (segment->lent)
        segment->orphaned = true;
    else
        release(segment);
}

// A kept segment that is free and large enough, else a new one attached to the server.
Segment* segmentFor(xcb_connection_t* connection, std::size_t bytes)
{
    for (Segment* segment : kept)
        if (segment->connection == connection && !segment->lent && segment->bytes >= bytes)
            return segment;
    // Too small, or of another connection: of no more use.
    for (Segment* segment : std::vector(kept))
        if (!segment->lent)
            drop(segment);
    if (kept.size() >= mostKept)
        drop(kept.front());
    const int id = shmget(IPC_PRIVATE, bytes, IPC_CREAT | 0600);
    if (id == -1)
        return nullptr;
    void* memory = shmat(id, nullptr, 0);
    if (memory == reinterpret_cast<void*>(-1)) {
        shmctl(id, IPC_RMID, nullptr);
        return nullptr;
    }
    const xcb_shm_seg_t segment = xcb_generate_id(connection);
    xcb_generic_error_t* error = xcb_request_check(connection, xcb_shm_attach_checked(connection, segment, id, 0));
    // Gone once both sides have let go.
    shmctl(id, IPC_RMID, nullptr);
    if (error) {
        std::free(error);
        shmdt(memory);
        return nullptr;
    }
    kept.push_back(new Segment{connection, segment, memory, bytes});
    return kept.back();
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
    const std::size_t bytes = std::size_t(line) * std::size_t(within.height());
    Segment* segment = nullptr;
    // A kept segment the server no longer knows fails the read: once more with a new one.
    for (int attempt = 0; attempt < 2 && !segment; ++attempt) {
        segment = segmentFor(connection, bytes);
        if (!segment)
            return {};
        xcb_shm_get_image_reply_t* image = xcb_shm_get_image_reply(connection,
            xcb_shm_get_image(connection, root, std::int16_t(within.x()), std::int16_t(within.y()),
                std::uint16_t(within.width()), std::uint16_t(within.height()), ~0u, XCB_IMAGE_FORMAT_Z_PIXMAP,
                segment->id, 0),
            nullptr);
        if (!image) {
            drop(segment);
            segment = nullptr;
        }
        std::free(image);
    }
    if (!segment)
        return {};
    // The server is done with the segment once it has answered; the picture borrows it until it goes.
    segment->lent = true;
    return QImage(
        static_cast<uchar*>(segment->memory), within.width(), within.height(), line, *format,
        [](void* info) { giveBack(static_cast<Segment*>(info)); }, segment);
}

} // namespace platform::windows
