/*
 * Plays the part of the system's media players from a table in memory, keyed by desktop entry, so
 * no bus or real process is needed. Scripting calls change the table under one mutex, and those
 * that emit signals do so after releasing it. Lookups and sends take the same mutex and pick a
 * player through matches or find; the scripted handler then runs unlocked.
 */
#include "platform/players/SimulatedPlayers.h"

namespace platform::players {

void SimulatedPlayers::addPlayer(const QString& desktopEntry, qint64 pid, Handler handler)
{
    {
        std::lock_guard lock(m_mutex);
        // Adding an entry that exists replaces it whole, which also ends its silence.
        m_players[desktopEntry] = Player{pid, std::move(handler)};
    }
    // Emitted outside the lock: a slot connected directly may call back into this object, and the
    // mutex is not recursive.
    emit changed();
}

void SimulatedPlayers::removePlayer(const QString& desktopEntry)
{
    bool removed = false;
    {
        std::lock_guard lock(m_mutex);
        removed = m_players.erase(desktopEntry) > 0;
    }
    emit changed();
    if (removed)
        emit playerEnded(desktopEntry);
}

void SimulatedPlayers::setAuthorizationStatus(qint32 status)
{
    std::lock_guard lock(m_mutex);
    m_status = status;
}

void SimulatedPlayers::setSilent(const QString& desktopEntry, bool silent)
{
    std::lock_guard lock(m_mutex);
    if (auto it = m_players.find(desktopEntry); it != m_players.end())
        it->second.silent = silent;
}

void SimulatedPlayers::setDefaultMusicPlayer(const QString& desktopEntry)
{
    {
        std::lock_guard lock(m_mutex);
        m_defaultEntry = desktopEntry;
    }
    emit changed();
}

std::vector<Event> SimulatedPlayers::sent() const
{
    std::lock_guard lock(m_mutex);
    return m_sent;
}

// Reads m_defaultEntry without locking, so the caller must hold m_mutex.
bool SimulatedPlayers::matches(const PlayerMatch& match, const QString& entry) const
{
    if (match.desktopEntries.contains(entry))
        return true;
    if (match.defaultHandlerTypes.isEmpty())
        return false;
    return entry == (m_defaultEntry.isEmpty() ? match.fallbackEntry : m_defaultEntry);
}

QStringList SimulatedPlayers::desktopEntries(const PlayerMatch& match) const
{
    std::lock_guard lock(m_mutex);
    QStringList entries = match.desktopEntries;
    if (!match.defaultHandlerTypes.isEmpty())
        entries << (m_defaultEntry.isEmpty() ? match.fallbackEntry : m_defaultEntry);
    return entries;
}

void SimulatedPlayers::firePropertiesChanged(const QString& desktopEntry)
{
    std::optional<qint64> pid;
    {
        std::lock_guard lock(m_mutex);
        if (const auto it = m_players.find(desktopEntry); it != m_players.end())
            pid = it->second.pid;
    }
    emit changed();
    if (pid)
        emit playerChanged(*pid);
}

std::optional<qint64> SimulatedPlayers::ownerPid(const PlayerMatch& match) const
{
    std::lock_guard lock(m_mutex);
    for (const auto& [entry, player] : m_players)
        if (matches(match, entry))
            return player.pid;
    return std::nullopt;
}

// Call with m_mutex held; the pointer is good only until it is released, since removePlayer may
// then erase the entry.
const SimulatedPlayers::Player* SimulatedPlayers::find(const Target& target) const
{
    for (const auto& [entry, player] : m_players)
        if (player.pid == target.pid && matches(target.player, entry))
            return &player;
    return nullptr;
}

qint32 SimulatedPlayers::authorize(const Target& target, bool)
{
    std::lock_guard lock(m_mutex);
    return find(target) ? m_status : PlayerError::notRunning;
}

Reply SimulatedPlayers::send(const Event& event)
{
    Handler handler;
    {
        std::lock_guard lock(m_mutex);
        // Recorded before the checks, so sent also lists events that then fail or time out.
        m_sent.push_back(event);
        const Player* player = find(event.target);
        if (!player)
            throw PlayerError(PlayerError::notRunning, QStringLiteral("The player is not running."));
        if (player->silent)
            throw PlayerError(PlayerError::timedOut, QStringLiteral("The player did not answer in time."));
        // Copied so that it can run after the lock is released; a handler may then call sent or
        // setSilent without deadlock.
        handler = player->handler;
    }
    if (!handler)
        return Reply::error(PlayerError::noSuchProperty);
    return handler(event);
}

} // namespace platform::players
