#include "app/desktop-music/DesktopMusicLayout.h"
#include "app/desktop-music/DesktopMusicStore.h"
#include "app/music/MusicAppearance.h"

#include "platform/defaults/Defaults.h"
#include "shared/VeskAppearance.h"

namespace vesk {

namespace {

// Writes the older setting's value when the key holds nothing of type T and the setting is one of T's
// raw values.
template <typename T>
void seedFromRaw(const DesktopMusicStore& store, DesktopMusicStore::Key key,
    const platform::defaults::Defaults& defaults, const QString& setting)
{
    if (store.read<T>(key))
        return;
    const auto old = defaults.text(setting);
    if (!old)
        return;
    if (const auto value = fromRawText<T>(*old))
        store.write(*value, key);
}

} // namespace

void DesktopMusicStore::migrate(const platform::defaults::Defaults& defaults) const
{
    if (!read<bool>(Key::enabled))
        write(false, Key::enabled);
    seedFromRaw<DesktopMusicLayout>(*this, Key::layout, defaults, QStringLiteral("vesk-desktop-music-layout"));
    if (!read<QString>(Key::position)) {
        if (const auto old = defaults.text(QStringLiteral("vesk-desktop-music-position")))
            write(*old, Key::position);
    }
    if (!read<MusicAppearance>(Key::artwork))
        write(MusicAppearance::load(defaults, MusicSurface::desktop), Key::artwork);
    seedFromRaw<VeskAppearance>(*this, Key::appearance, defaults, QStringLiteral("vesk-appearance"));
}

} // namespace vesk
