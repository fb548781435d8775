/*
 * Fills the player's exchange files from older settings, key by key: wantsSeed() decides whether a
 * key may be written, and run() or seedFromRaw() then finds the value and writes it. A key that
 * got no value still has no file, so a later run tries it again.
 */
#include "app/desktop-music/DesktopMusicMigration.h"

#include "app/desktop-music/DesktopMusicLayout.h"
#include "app/music/MusicAppearance.h"

#include "platform/defaults/Defaults.h"
#include "shared/VeskAppearance.h"

namespace vesk {

using Key = DesktopMusicStore::Key;

DesktopMusicMigration::DesktopMusicMigration(
    const DesktopMusicStore& store, const platform::defaults::Defaults& defaults)
    : m_store(store), m_defaults(defaults)
{}

template <typename T>
bool DesktopMusicMigration::wantsSeed(Key key) const
{
    const auto path = m_store.file(key);
    if (!path)
        return false;
    const auto contents = ExchangeFile::load<T>(*path);
    // An undamaged load without a record means there is no file yet, the one case that asks for a
    // seed.
    if (!contents.damaged)
        return !contents.record;
    const QString aside = AtomicFile::moveAside(*path);
    qCWarning(lcDesktopMusic) << "The player's exchange file" << *path << "could not be read; it was moved aside to"
                              << aside;
    return false;
}

template <typename T>
void DesktopMusicMigration::seedFromRaw(Key key, const QString& setting) const
{
    if (!wantsSeed<T>(key))
        return;
    const auto old = m_defaults.text(setting);
    if (!old)
        return;
    // Text that is not a raw name of T, such as "studio" for a layout, writes nothing.
    if (const auto value = fromRawText<T>(*old))
        m_store.write(*value, key);
}

void DesktopMusicMigration::run() const
{
    // The player starts switched off; no older setting is consulted.
    if (wantsSeed<bool>(Key::enabled))
        m_store.write(false, Key::enabled);
    seedFromRaw<DesktopMusicLayout>(Key::layout, QStringLiteral("vesk-desktop-music-layout"));
    if (wantsSeed<QString>(Key::position)) {
        // The position is copied as text, without being parsed.
        if (const auto old = m_defaults.text(QStringLiteral("vesk-desktop-music-position")))
            m_store.write(*old, Key::position);
    }
    if (wantsSeed<MusicAppearance>(Key::artwork))
        m_store.write(MusicAppearance::load(m_defaults, MusicSurface::desktop), Key::artwork);
    seedFromRaw<VeskAppearance>(Key::appearance, QStringLiteral("vesk-appearance"));
}

} // namespace vesk
