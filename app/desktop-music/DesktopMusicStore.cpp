#include "app/desktop-music/DesktopMusicStore.h"

#include "app/desktop-music/DesktopMusicMigration.h"

#include "platform/bundle/Bundle.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTimer>

#include <sys/stat.h>

namespace vesk {

bool DesktopMusicStore::isPlayer()
{
    static const bool player = isPlayer(platform::bundle::Bundle::main().identifier());
    return player;
}

bool DesktopMusicStore::isPlayer(const QString& bundleIdentifier)
{
    return bundleIdentifier == playerIdentifier;
}

DesktopMusicStore::DesktopMusicStore(const std::optional<QString>& snapshotFile)
{
    if (!snapshotFile)
        return;
    const QString folder = QFileInfo(*snapshotFile).absoluteDir().filePath(folderName);
    if (!QDir().mkpath(folder))
        return;
    // The user's alone, like every folder of the container, whatever the umask.
    ::chmod(QFile::encodeName(folder).constData(), 0700);
    m_folder = folder;
}

std::optional<QString> DesktopMusicStore::file(Key key) const
{
    if (!m_folder)
        return std::nullopt;
    return QDir(*m_folder).filePath(rawText(key));
}

void DesktopMusicStore::migrate(const platform::defaults::Defaults& defaults) const
{
    DesktopMusicMigration(*this, defaults).run();
}

void DesktopMusicStore::clear(Key key) const
{
    if (const auto path = file(key))
        QFile::remove(*path);
}

std::unique_ptr<DesktopMusicStore::Watch> DesktopMusicStore::watch(std::function<void()> handler) const
{
    if (!m_folder)
        return nullptr;
    auto source = std::make_unique<Watch>(*m_folder, std::move(handler));
    if (!source->watching())
        return nullptr;
    return source;
}

DesktopMusicStore::Watch::Watch(const QString& folder, std::function<void()> handler) : m_handler(std::move(handler))
{
    m_watcher.addPath(folder);
    QObject::connect(&m_watcher, &QFileSystemWatcher::directoryChanged, this, [this] {
        // Merge a burst of entries (a temporary file and its rename) into one call. Qt's queue, not
        // the Executor's: the watcher's notices arrive there, and the merge must wait behind them.
        if (m_pending)
            return;
        m_pending = true;
        QTimer::singleShot(0, this, [this] {
            m_pending = false;
            if (m_handler)
                m_handler();
        });
    });
}

} // namespace vesk
