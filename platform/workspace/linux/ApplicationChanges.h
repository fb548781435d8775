#pragma once

#include <QtGlobal>

namespace platform::workspace {

// How often GIO has reported a change to the installed applications or their defaults (an entry
// added, edited or removed, a mimeapps.list written) since the watch began. Lookups kept against
// one count are stale once it moves. GIO reports on the main thread's event loop, so the first
// call must come from the main thread; later ones may come from any.
quint64 applicationChanges();

} // namespace platform::workspace
