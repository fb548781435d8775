#pragma once

namespace platform::files {

// Opens `relative` below the folder open as `base` without following any link on the way and without
// leaving it ("..", absolute paths and links in any component are refused). `flags` are open(2)
// flags; O_CLOEXEC and O_NOFOLLOW are always added. Gives the descriptor, or -1 with errno set.
// Safe on any thread.
int openBelow(int base, const char* relative, int flags);

} // namespace platform::files
