#pragma once

#include "platform/windows/Windows.h"

#include <QPointer>

#include <xcb/shm.h>
#include <xcb/xcb.h>

#include <optional>

namespace platform::windows {

// Pictures put from a shared-memory segment (MIT-SHM) onto the widget's place in its X window, as
// ximagesink does, drawn in place, on Qt's own connection so they stay in order with Qt's requests. The segment is
// written again only once the server has answered a request sent after the last put, so it never
// reads a half-written picture. Without the extension, or where the server cannot attach the
// segment (another host), it presents nothing.
class XcbPresenter final : public Presenter {
public:
    XcbPresenter(xcb_connection_t* connection, QWidget& widget);
    ~XcbPresenter() override;

    bool present(QSize pixels, const std::function<void(QImage& picture)>& draw) override;

private:
    bool ready(xcb_window_t window);
    bool ensureSegment(std::size_t bytes);
    void settle();
    void releaseSegment();

    xcb_connection_t* m_connection;
    QPointer<QWidget> m_widget;
    xcb_window_t m_window = 0;
    xcb_gcontext_t m_gc = 0;
    std::uint8_t m_depth = 0;
    xcb_shm_seg_t m_segment = 0;
    unsigned char* m_memory = nullptr;
    std::size_t m_bytes = 0;
    std::optional<xcb_get_input_focus_cookie_t> m_pending;
    // The server lacks the means; asking again would only fail again.
    bool m_unable = false;
};

} // namespace platform::windows
