#pragma once

#include "app/desktop-music/DesktopMusicStore.h"

#include <QString>

namespace platform::defaults {
class Defaults;
}

namespace vesk {

// Seeds the desktop player's store from the main program's older settings, which stay in place. Only
// a key with no file is seeded. A file that is there but cannot be read or does not decode is moved
// aside for the user and nothing takes its place, so the player runs on its defaults.
class DesktopMusicMigration final {
public:
    DesktopMusicMigration(const DesktopMusicStore& store, const platform::defaults::Defaults& defaults);

    void run() const;

private:
    // Whether the key has no file; a damaged one is moved aside and counts as present.
    template <typename T>
    bool wantsSeed(DesktopMusicStore::Key key) const;
    // Writes the older setting's value when the key wants a seed and the setting is one of T's raw
    // values.
    template <typename T>
    void seedFromRaw(DesktopMusicStore::Key key, const QString& setting) const;

    const DesktopMusicStore& m_store;
    const platform::defaults::Defaults& m_defaults;
};

} // namespace vesk
