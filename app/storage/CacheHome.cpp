/*
 * Derives the cache folder from the account's home unless the environment names an absolute one.
 */
#include "app/storage/CacheHome.h"

#include <pwd.h>
#include <unistd.h>

namespace vesk {

// Reads the member, as the parameter is already moved from; `home` must stay declared before
// `cache`.
CacheHome::CacheHome(QByteArray home) : home(std::move(home)), cache(this->home + "/.cache") {}

CacheHome CacheHome::current()
{
    QByteArray home = qgetenv("HOME");
    if (home.isEmpty())
        if (const passwd* entry = ::getpwuid(::getuid()); entry && entry->pw_dir)
            home = entry->pw_dir;
    const QByteArray cache = qgetenv("XDG_CACHE_HOME");
    if (cache.startsWith('/'))
        return {home, cache};
    return CacheHome(home);
}

} // namespace vesk
