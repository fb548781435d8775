#pragma once

#include "platform/players/Players.h"
#include "platform/players/linux/MprisSender.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QHash>
#include <QString>
#include <QVariant>

#include <optional>

namespace platform::players {

// MPRIS 2 on the session bus. The main thread keeps a picture of the players from the bus's own
// signals and asynchronous calls only; sends and checks run blocking on the caller's worker, one
// call at a time, 0.8 s each, to the unique name that owns the player.
class MprisPlayers final : public Players {
    Q_OBJECT

public:
    // The session bus; a bus of the caller's for tests.
    MprisPlayers();
    explicit MprisPlayers(const QDBusConnection& bus);

    std::optional<qint64> ownerPid(const PlayerMatch& match) const override;
    QStringList desktopEntries(const PlayerMatch& match) const override { return acceptedEntries(match); }
    qint32 authorize(const Target& target, bool ask) override;
    Reply send(const Event& event) override;

    // The entries a match accepts right now (the default handler resolved).
    static QStringList acceptedEntries(const PlayerMatch& match);

private slots:
    void nameOwnerChanged(const QString& name, const QString& oldOwner, const QString& newOwner);
    // New properties, or a seek.
    void announced(const QDBusMessage& message);

private:
    struct Owner {
        std::optional<qint64> pid;
        std::optional<QString> desktopEntry;
    };
    void start();
    void learnOwner(const QString& unique);

    QDBusConnection m_bus;
    QHash<QString, QString> m_owners; // well-known MPRIS name → unique name
    QHash<QString, Owner> m_known;    // unique name → what it told us
    // Worker side.
    MprisSender m_sender;
};

} // namespace platform::players
