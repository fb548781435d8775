/*
 * Draws each frame straight into memory shared with the X server and asks the server to copy it
 * into the top-level window at the widget's place. present() first checks the widget and its size,
 * then ready() supplies the depth and graphics context, ensureSegment() the memory, and settle()
 * the wait for the previous frame. A false result means nothing was put. Once shared memory has
 * failed, m_unable makes every later call return false at once.
 */
#include "platform/windows/linux/XcbPresenter.h"

#include "platform/windows/WindowsLog.h"

#include <QImage>
#include <QWidget>
#include <QWindow>

#include <sys/ipc.h>
#include <sys/shm.h>

#include <cmath>
#include <cstdlib>
#include <cstring>

namespace platform::windows {

XcbPresenter::XcbPresenter(xcb_connection_t* connection, QWidget& widget) : m_connection(connection), m_widget(&widget)
{
    const xcb_query_extension_reply_t* shm = xcb_get_extension_data(m_connection, &xcb_shm_id);
    if (!shm || !shm->present) {
        qCInfo(lcWindows) << "the X server has no shared-memory images; frames are repainted";
        m_unable = true;
    }
}

XcbPresenter::~XcbPresenter()
{
    // Goes before the flush below, which sends the detach and the freeing of the context; the
    // connection itself belongs to Qt and stays open.
    releaseSegment();
    if (m_gc)
        xcb_free_gc(m_connection, m_gc);
    xcb_flush(m_connection);
}

// Waits for the server to have read the segment; by the next frame it long has.
void XcbPresenter::settle()
{
    // The reply's content is of no interest, only its arrival, so it is freed unread.
    if (m_pending)
        std::free(xcb_get_input_focus_reply(m_connection, *m_pending, nullptr));
    m_pending.reset();
}

void XcbPresenter::releaseSegment()
{
    // Collects the outstanding reply first, so none is left over for a segment that no longer
    // exists.
    settle();
    if (m_segment)
        xcb_shm_detach(m_connection, m_segment);
    if (m_memory)
        shmdt(m_memory);
    m_segment = 0;
    m_memory = nullptr;
    m_bytes = 0;
}

bool XcbPresenter::ensureSegment(std::size_t bytes)
{
    // A larger segment is reused: one made for 800x600 holds 1,920,000 bytes and also serves
    // 640x480, which needs 1,228,800.
    if (m_memory && m_bytes >= bytes)
        return true;
    releaseSegment();
    const int id = shmget(IPC_PRIVATE, bytes, IPC_CREAT | 0600);
    if (id == -1) {
        qCInfo(lcWindows) << "no shared memory for presenting:" << std::strerror(errno);
        m_unable = true;
        return false;
    }
    void* memory = shmat(id, nullptr, 0);
    if (memory == reinterpret_cast<void*>(-1)) {
        shmctl(id, IPC_RMID, nullptr);
        m_unable = true;
        return false;
    }
    const xcb_shm_seg_t segment = xcb_generate_id(m_connection);
    // The last argument attaches it read-only for the server. The checked form waits for the
    // answer, since a server on another host fails only there.
    xcb_generic_error_t* error = xcb_request_check(m_connection, xcb_shm_attach_checked(m_connection, segment, id, 1));
    // Gone once both sides have detached.
    shmctl(id, IPC_RMID, nullptr);
    if (error) {
        std::free(error);
        shmdt(memory);
        qCInfo(lcWindows) << "the X server cannot attach shared memory; frames are repainted";
        m_unable = true;
        return false;
    }
    m_segment = segment;
    m_memory = static_cast<unsigned char*>(memory);
    m_bytes = bytes;
    return true;
}

// The window's depth and a context for it; the pixels must be 32 bits in this host's order, as
// Qt's images are.
bool XcbPresenter::ready(xcb_window_t window)
{
    // The outcome is remembered for each window in turn, failure included: a depth of 0 means this
    // window was found unfit and is not asked about again.
    if (window == m_window)
        return m_depth != 0;
    if (m_gc)
        xcb_free_gc(m_connection, m_gc);
    m_gc = 0;
    // Cleared before the checks, so each early return below leaves the window marked as unfit.
    m_depth = 0;
    m_window = window;
    xcb_get_geometry_reply_t* geometry =
        xcb_get_geometry_reply(m_connection, xcb_get_geometry(m_connection, window), nullptr);
    if (!geometry)
        return false;
    const std::uint8_t depth = geometry->depth;
    std::free(geometry);
    const xcb_setup_t* setup = xcb_get_setup(m_connection);
    const bool hostOrder = (setup->image_byte_order == XCB_IMAGE_ORDER_LSB_FIRST) == (Q_BYTE_ORDER == Q_LITTLE_ENDIAN);
    bool fits = false;
    for (auto it = xcb_setup_pixmap_formats_iterator(setup); it.rem; xcb_format_next(&it))
        fits = fits || (it.data->depth == depth && it.data->bits_per_pixel == 32);
    if (!hostOrder || !fits || (depth != 24 && depth != 32))
        return false;
    m_gc = xcb_generate_id(m_connection);
    // Keeps exposure events caused by this context off the connection shared with Qt.
    const std::uint32_t noExposures = 0;
    xcb_create_gc(m_connection, m_gc, window, XCB_GC_GRAPHICS_EXPOSURES, &noExposures);
    m_depth = depth;
    return true;
}

bool XcbPresenter::present(QSize pixels, const std::function<void(QImage& picture)>& draw)
{
    if (m_unable || !m_widget || !m_widget->isVisible() || pixels.isEmpty())
        return false;
    QWidget* top = m_widget->window();
    const QWindow* handle = top->windowHandle();
    // A window without its own native window yet (internalWinId 0) is not on the screen.
    const xcb_window_t window = xcb_window_t(top->internalWinId());
    if (!handle || !handle->isExposed() || !window)
        return false;
    const qreal ratio = handle->devicePixelRatio();
    // A picture sized for an earlier widget size or screen ratio is refused rather than put at the
    // wrong scale.
    if (pixels != pixelsOf(*m_widget, ratio))
        return false;
    if (!ready(window))
        return false;
    const qsizetype line = qsizetype(pixels.width()) * 4;
    if (!ensureSegment(std::size_t(line) * std::size_t(pixels.height())))
        return false;
    // ensureSegment() waits only when it replaces the segment; a reused one may still be being
    // read, so the wait has to come before drawing.
    settle();
    // Wraps the segment without copying, so what draw() paints is already in place for the server;
    // the picture must not be used after this call.
    QImage picture(m_memory, pixels.width(), pixels.height(), line, QImage::Format_ARGB32_Premultiplied);
    picture.setDevicePixelRatio(ratio);
    draw(picture);
    // The put goes to the top-level window, so the widget's offset is scaled to pixels: 101 at a
    // ratio of 1.5 is 151.5 and rounds to 152.
    const QPoint at = m_widget->mapTo(top, QPoint(0, 0));
    xcb_shm_put_image(m_connection, window, m_gc, std::uint16_t(pixels.width()), std::uint16_t(pixels.height()), 0, 0,
        std::uint16_t(pixels.width()), std::uint16_t(pixels.height()), std::int16_t(std::lround(at.x() * ratio)),
        std::int16_t(std::lround(at.y() * ratio)), m_depth, XCB_IMAGE_FORMAT_Z_PIXMAP, 0, m_segment, 0);
    // The server handles requests in order, so the answer to this one shows that the put before it
    // is done. The focus itself is not used.
    m_pending = xcb_get_input_focus(m_connection);
    xcb_flush(m_connection);
    return true;
}

} // namespace platform::windows
