#pragma once

// Another program on the display: a connection of its own that holds key grabs on the root window,
// as a desktop's media-key handler does.
#include <xcb/xcb.h>
#include <xcb/xcb_keysyms.h>

#include <QtGlobal>

#include <cstdlib>

namespace vesk::test {

class XKeyGrabber {
public:
    XKeyGrabber() : m_connection(xcb_connect(nullptr, nullptr))
    {
        m_root = xcb_setup_roots_iterator(xcb_get_setup(m_connection)).data->root;
        m_symbols = xcb_key_symbols_alloc(m_connection);
    }
    ~XKeyGrabber()
    {
        xcb_key_symbols_free(m_symbols);
        xcb_disconnect(m_connection);
    }
    XKeyGrabber(const XKeyGrabber&) = delete;
    XKeyGrabber& operator=(const XKeyGrabber&) = delete;

    // Grabs the key with no modifiers on every keycode it has; false when any grab failed.
    bool grab(quint32 keysym)
    {
        xcb_keycode_t* codes = xcb_key_symbols_get_keycode(m_symbols, keysym);
        bool ok = codes && *codes != XCB_NO_SYMBOL;
        for (xcb_keycode_t* c = codes; c && *c != XCB_NO_SYMBOL; ++c) {
            xcb_generic_error_t* error = xcb_request_check(m_connection,
                xcb_grab_key_checked(m_connection, 1, m_root, 0, *c, XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC));
            ok = ok && !error;
            std::free(error);
        }
        std::free(codes);
        return ok;
    }

    // Lets every key go, and waits until the server has done so.
    void releaseAll()
    {
        xcb_ungrab_key(m_connection, XCB_GRAB_ANY, m_root, XCB_MOD_MASK_ANY);
        std::free(xcb_get_input_focus_reply(m_connection, xcb_get_input_focus(m_connection), nullptr));
    }

private:
    xcb_connection_t* m_connection;
    xcb_window_t m_root = 0;
    xcb_key_symbols_t* m_symbols = nullptr;
};

} // namespace vesk::test
