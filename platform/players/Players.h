#pragma once

#include "platform/players/PlayerEvent.h"

#include <QObject>

#include <memory>
#include <optional>

namespace platform {
class Services;
}

namespace platform::players {

// The media players on the session bus, spoken to in the event vocabulary of the music link.
class Players : public QObject {
    Q_OBJECT

public:
    using QObject::QObject;

    // Main thread, never blocks: the process that owns the player `match` names, from what the bus
    // last reported; absent when no such player runs (or the bus is missing).
    virtual std::optional<qint64> ownerPid(const PlayerMatch& match) const = 0;
    // Main thread: the desktop entries (without ".desktop") that `match` accepts right now; by
    // default its own entries and the fallback of a desktop's choice.
    virtual QStringList desktopEntries(const PlayerMatch& match) const;

    // Any thread but the main one; each blocks for at most 0.8 s per call to the player.
    // 0 when `target.pid` owns the player, the permission codes a consent check gives, -600 else.
    virtual qint32 authorize(const Target& target, bool ask) = 0;
    // One event to the player; throws PlayerError when it cannot be delivered or answered.
    virtual Reply send(const Event& event) = 0;

signals:
    // A player came or went, or one of its properties changed.
    void changed();
    // One player announced new properties or a seek; `pid` owns it.
    void playerChanged(qint64 pid);
    // A player left: its name lost its owner (the program quit or gave it up). `desktopEntry` is the
    // entry the player had named; after `changed`, so other players of that entry are known.
    void playerEnded(const QString& desktopEntry);
};

std::unique_ptr<Players> makePlayers(const Services& services);

} // namespace platform::players
