#pragma once

#include <QByteArray>

#include <utility>

namespace vesk {

// Where the account keeps caches: the cache folder apps use ($XDG_CACHE_HOME, else <home>/.cache)
// and the home, under which Flatpak apps keep theirs (<home>/.var/app/<id>/cache). Native paths.
struct CacheHome {
    QByteArray home;
    QByteArray cache;

    // A home whose apps keep their caches in <home>/.cache.
    CacheHome(QByteArray home);
    CacheHome(QByteArray home, QByteArray cache) : home(std::move(home)), cache(std::move(cache)) {}

    // This account's, as its programs see it: $HOME (the password database when unset) and an
    // absolute $XDG_CACHE_HOME (others are ignored, as the base directory standard says). Read
    // from the environment at each call.
    static CacheHome current();

    bool operator==(const CacheHome&) const = default;
};

} // namespace vesk
