#pragma once

#include "platform/players/Players.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QHash>
#include <QString>
#include <QVariant>

#include <atomic>
#include <optional>

namespace platform::players {

// The blocking half of the MPRIS backend: it finds the unique name that owns a player, checked
// against its process, and sends it one call at a time, 0.8 s each. The player's properties come in
// one GetAll per operation and the player found is kept, so a reading of a player already found
// costs one call. It runs on the caller's one worker and keeps what it learnt there between calls;
// a new sender knows nothing.
class MprisSender {
public:
    explicit MprisSender(const QDBusConnection& bus);

    qint32 authorize(const Target& target);
    Reply send(const Event& event);
    // A player name changed hands on the bus: the next operation looks its player up again. Any
    // thread.
    void ownersChanged() { ++m_ownersGeneration; }

private:
    struct Owner {
        qint64 pid = 0;
        QString desktopEntry;
    };

    // The unique name of the player `target` names; throws notRunning.
    QString resolve(const Target& target);
    QDBusMessage call(
        const QString& unique, const QString& interface, const QString& method, const QVariantList& arguments) const;
    QVariant property(const QString& unique, const QString& name) const;
    // A player property as the operation's one GetAll gave it; throws MissingProperty when absent.
    QVariant playerProperty(const QString& unique, quint64 operation, const QString& name);
    QVariantMap metadata(const QString& unique, quint64 operation);
    void setProperty(const QString& unique, const QString& name, const QVariant& value) const;
    Reply sendTo(const QString& unique, const Event& event);
    Reply get(const QString& unique, const Event& event);
    Reply set(const QString& unique, const Event& event);

    QDBusConnection m_bus;
    // Unique names are never reused on a bus, so what one told us stays true.
    QHash<QString, Owner> m_owners;
    QString m_lastPlayerName;
    // The player last checked, kept for later operations on the same process and player until a
    // name changes hands (a unique name is never given to another process, so a stale one reaches
    // nobody); and the operation's properties, read once per operation (absent when the player has
    // no GetAll: then each is asked for alone).
    Target m_checkedTarget;
    QString m_checkedUnique;
    std::atomic<quint64> m_ownersGeneration{0};
    quint64 m_checkedGeneration = 0;
    quint64 m_propertiesOperation = 0;
    std::optional<QVariantMap> m_propertiesOfOperation;
    std::optional<QVariantMap> m_metadataOfOperation;
};

} // namespace platform::players
