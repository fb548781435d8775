#pragma once

#include "platform/players/Players.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QHash>
#include <QString>
#include <QVariant>

#include <optional>

namespace platform::players {

// The blocking half of the MPRIS backend: it finds the unique name that owns a player, checked
// against its process, and sends it one call at a time, 0.8 s each. It runs on the caller's one
// worker and keeps what it learnt there between calls; a new sender knows nothing.
class MprisSender {
public:
    explicit MprisSender(const QDBusConnection& bus);

    qint32 authorize(const Target& target);
    Reply send(const Event& event);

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
    void setProperty(const QString& unique, const QString& name, const QVariant& value) const;
    Reply get(const QString& unique, const Event& event);
    Reply set(const QString& unique, const Event& event);

    QDBusConnection m_bus;
    // Unique names are never reused on a bus, so what one told us stays true.
    QHash<QString, Owner> m_owners;
    QString m_lastPlayerName;
    // The operation whose player was last checked, and its metadata, read once per operation.
    Target m_checkedTarget;
    QString m_checkedUnique;
    quint64 m_metadataOperation = 0;
    QVariantMap m_metadataOfOperation;
};

} // namespace platform::players
