/*
 * Answers each question afresh and keeps no pointer state. The position comes from Qt and goes
 * through the screens' current space, so it follows changes of the layout; the buttons come from
 * the X server by a round trip, or from Qt without X11.
 */
#include "platform/screens/linux/LinuxPointer.h"

#include "platform/screens/Screens.h"

#include <QCursor>
#include <QGuiApplication>

#include <xcb/xcb.h>

#include <cstdlib>

namespace platform::screens {

vesk::Point LinuxPointer::location() const
{
    return m_screens.space().fromQt(QPointF(QCursor::pos()));
}

bool LinuxPointer::buttonsPressed() const
{
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    xcb_connection_t* connection = x11 ? x11->connection() : nullptr;
    if (!connection)
        return QGuiApplication::mouseButtons() != Qt::NoButton;
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
    xcb_query_pointer_reply_t* reply =
        xcb_query_pointer_reply(connection, xcb_query_pointer(connection, root), nullptr);
    // X reports wheel steps as buttons 4 and 5, so these count as well.
    constexpr std::uint16_t anyButton =
        XCB_BUTTON_MASK_1 | XCB_BUTTON_MASK_2 | XCB_BUTTON_MASK_3 | XCB_BUTTON_MASK_4 | XCB_BUTTON_MASK_5;
    // A failed query counts as nothing pressed.
    const bool pressed = reply && (reply->mask & anyButton);
    std::free(reply);
    return pressed;
}

} // namespace platform::screens
