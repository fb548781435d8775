#pragma once

#include <cstdlib>
#include <cstring>

#include <xcb/xcb.h>

namespace platform::windows {

// The atom of `name` on the connection; 0 when the server does not answer.
inline xcb_atom_t intern(xcb_connection_t* connection, const char* name)
{
    xcb_intern_atom_reply_t* r =
        xcb_intern_atom_reply(connection, xcb_intern_atom(connection, 0, std::strlen(name), name), nullptr);
    const xcb_atom_t atom = r ? r->atom : 0;
    std::free(r);
    return atom;
}

} // namespace platform::windows
