/*
 * Keeps a picture of the players on the session bus and reports its changes as signals. start
 * subscribes first and then lists the names already there; both routes end in nameOwnerChanged,
 * which records the owner and has learnOwner ask for its pid and desktop entry. The answers arrive
 * later, one by one, so an owner counts in ownerPid only once both are known. Events and
 * authorization checks do not use this picture: they go to m_sender, which is told when an owner
 * changes and looks players up itself.
 */
#include "platform/players/linux/MprisPlayers.h"

#include "platform/players/PlayersLog.h"
#include "platform/players/linux/MprisNames.h"

#include "platform/players/linux/DefaultHandler.h"
#include "platform/workspace/linux/ApplicationChanges.h"

#include <QDBusConnectionInterface>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusServiceWatcher>
#include <QDBusVariant>

namespace platform::players {

namespace {

using namespace mpris;

// Calls fn with the value if the call succeeds; a failed call is dropped silently and what it
// would have told stays unknown. The context owns the watcher and bounds the connection, so fn
// cannot run after the context is destroyed.
template <typename Reply, typename Fn>
void whenAnswered(QObject* context, const QDBusPendingCall& call, Fn fn)
{
    auto* watcher = new QDBusPendingCallWatcher(call, context);
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished, context, [watcher, fn] {
        QDBusPendingReply<Reply> reply = *watcher;
        if (!reply.isError())
            fn(reply.value());
        watcher->deleteLater();
    });
}

} // namespace

MprisPlayers::MprisPlayers() : MprisPlayers(QDBusConnection::sessionBus()) {}

MprisPlayers::MprisPlayers(const QDBusConnection& bus) : m_bus(bus), m_sender(bus)
{
    // GIO tells of changes to the default player in the context of the thread that first asks.
    workspace::applicationChanges();
    start();
}

qint32 MprisPlayers::authorize(const Target& target, bool)
{
    // The desktop asks no consent before a program may drive a player.
    return m_sender.authorize(target);
}

Reply MprisPlayers::send(const Event& event)
{
    return m_sender.send(event);
}

void MprisPlayers::start()
{
    if (!m_bus.isConnected()) {
        qCInfo(lcPlayers) << "no session bus; no players to control";
        return;
    }
    // Only the players' names: every client that comes and goes on the bus (a status bar running
    // playerctl each second) would otherwise wake us twice.
    auto* watcher = new QDBusServiceWatcher(
        rootInterface + QLatin1Char('*'), m_bus, QDBusServiceWatcher::WatchForOwnerChange, this);
    connect(watcher, &QDBusServiceWatcher::serviceOwnerChanged, this, &MprisPlayers::nameOwnerChanged);
    m_bus.connect(QString(), objectPath, propertiesInterface, QStringLiteral("PropertiesChanged"), this,
        SLOT(announced(QDBusMessage)));
    // A jump in the track: the one change to the position a player announces.
    m_bus.connect(
        QString(), objectPath, playerInterface, QStringLiteral("Seeked"), this, SLOT(announced(QDBusMessage)));
    // Asked only after the subscriptions are in place, so a player that starts in between is
    // caught by its signal.
    const auto list = QDBusMessage::createMethodCall(busService, busPath, busService, QStringLiteral("ListNames"));
    whenAnswered<QStringList>(this, m_bus.asyncCall(list), [this](const QStringList& names) {
        for (const QString& name : names) {
            if (!name.startsWith(namePrefix))
                continue;
            auto owner =
                QDBusMessage::createMethodCall(busService, busPath, busService, QStringLiteral("GetNameOwner"));
            owner << name;
            // The signal may have come before this answer and is the newer word, so a name already
            // recorded is left alone.
            whenAnswered<QString>(this, m_bus.asyncCall(owner), [this, name](const QString& unique) {
                if (!m_owners.contains(name))
                    nameOwnerChanged(name, QString(), unique);
            });
        }
    });
}

void MprisPlayers::nameOwnerChanged(const QString& name, const QString&, const QString& newOwner)
{
    if (!name.startsWith(namePrefix))
        return;
    m_sender.ownersChanged();
    // Copied out now because the owner may be forgotten below; it stays unset when the desktop
    // entry was never learnt, and then no playerEnded follows.
    std::optional<QString> ended;
    const QString previous = m_owners.value(name);
    if (newOwner.isEmpty()) {
        if (const auto known = m_known.constFind(previous); known != m_known.cend())
            ended = known->desktopEntry;
        m_owners.remove(name);
    } else {
        m_owners.insert(name, newOwner);
        learnOwner(newOwner);
    }
    // A unique name is never given out again: once it holds no player's name, it is forgotten.
    if (!previous.isEmpty() && previous != newOwner && m_owners.key(previous).isEmpty())
        m_known.remove(previous);
    emit changed();
    if (ended)
        emit playerEnded(*ended);
}

// Asks a new owner once for its process and desktop entry.
void MprisPlayers::learnOwner(const QString& unique)
{
    if (m_known.contains(unique))
        return;
    // The empty record goes in before the answers, so a second name with the same owner asks
    // nothing again. Each answer looks the record up anew, as the owner may have left meanwhile.
    m_known.insert(unique, Owner{});
    auto pid =
        QDBusMessage::createMethodCall(busService, busPath, busService, QStringLiteral("GetConnectionUnixProcessID"));
    pid << unique;
    whenAnswered<uint>(this, m_bus.asyncCall(pid), [this, unique](uint value) {
        if (auto it = m_known.find(unique); it != m_known.end()) {
            it->pid = value;
            emit changed();
        }
    });
    auto entry = QDBusMessage::createMethodCall(unique, objectPath, propertiesInterface, QStringLiteral("Get"));
    entry << rootInterface << QStringLiteral("DesktopEntry");
    whenAnswered<QDBusVariant>(this, m_bus.asyncCall(entry, 800), [this, unique](const QDBusVariant& value) {
        if (auto it = m_known.find(unique); it != m_known.end()) {
            it->desktopEntry = value.variant().toString();
            emit changed();
        }
    });
}

void MprisPlayers::announced(const QDBusMessage& message)
{
    // The subscription names no sender, so other connections' signals on this path arrive too;
    // only a recorded owner counts. Returning at the first match gives one report for an owner
    // with two names.
    for (const QString& unique : std::as_const(m_owners))
        if (unique == message.service()) {
            emit changed();
            if (const auto known = m_known.constFind(unique); known != m_known.cend() && known->pid)
                emit playerChanged(*known->pid);
            return;
        }
}

// Uses no member state, because the sender calls it from the worker too. With entries [a] and
// handler types given, a chosen handler b yields [a, b]; without one the fallback takes b's place.
QStringList MprisPlayers::acceptedEntries(const PlayerMatch& match)
{
    QStringList entries = match.desktopEntries;
    if (!match.defaultHandlerTypes.isEmpty()) {
        const QString chosen = defaultHandlerEntry(match.defaultHandlerTypes);
        entries << (chosen.isEmpty() ? match.fallbackEntry : chosen);
    }
    return entries;
}

std::optional<qint64> MprisPlayers::ownerPid(const PlayerMatch& match) const
{
    const QStringList entries = acceptedEntries(match);
    for (auto it = m_owners.cbegin(); it != m_owners.cend(); ++it) {
        const auto known = m_known.constFind(it.value());
        if (known != m_known.cend() && known->pid && known->desktopEntry && entries.contains(*known->desktopEntry))
            return known->pid;
    }
    return std::nullopt;
}

} // namespace platform::players
