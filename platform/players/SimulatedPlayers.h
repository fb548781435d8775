#pragma once

#include "platform/players/Players.h"

#include <functional>
#include <map>
#include <mutex>

namespace platform::players {

// Scripted players: a test adds a player with its desktop entry and pid, answers its events with a
// handler, makes it fail or fall silent, and scripts the consent check.
class SimulatedPlayers final : public Players {
public:
    using Handler = std::function<Reply(const Event&)>;

    void addPlayer(const QString& desktopEntry, qint64 pid, Handler handler = {});
    // The player quits: `changed`, then `playerEnded` when it ran.
    void removePlayer(const QString& desktopEntry);
    // The status `authorize` gives for a running player (a consent prompt's answer).
    void setAuthorizationStatus(qint32 status);
    // The player stops answering: every send times out.
    void setSilent(const QString& desktopEntry, bool silent);
    // The entry the desktop names as its default music player.
    void setDefaultMusicPlayer(const QString& desktopEntry);
    // Every event sent so far, in order.
    std::vector<Event> sent() const;
    // The player of `desktopEntry` announces new properties.
    void firePropertiesChanged(const QString& desktopEntry);

    std::optional<qint64> ownerPid(const PlayerMatch& match) const override;
    QStringList desktopEntries(const PlayerMatch& match) const override;
    qint32 authorize(const Target& target, bool ask) override;
    Reply send(const Event& event) override;

private:
    struct Player {
        qint64 pid;
        Handler handler;
        bool silent = false;
    };
    const Player* find(const Target& target) const;
    bool matches(const PlayerMatch& match, const QString& entry) const;

    // Sends come from the link's worker while tests script from the main thread.
    mutable std::mutex m_mutex;
    std::map<QString, Player> m_players;
    std::vector<Event> m_sent;
    qint32 m_status = 0;
    QString m_defaultEntry;
};

} // namespace platform::players
