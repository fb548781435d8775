/*
 * Finds paired devices that accept pushed files and sends files to one of them, reporting each
 * result through `ended`. A push is a chain of asynchronous replies: `push` makes the session,
 * `sendNext` hands over one file per reply, and `settle` decides once the transfers' states are
 * known. Those states come from SendFile replies and from property signals, in either order, and
 * meet in the push's entry in `m_sendings`. `end` is the one way out: it removes the entry, so a
 * late reply or signal for that push finds nothing to act on. `survey` stands apart and blocks its
 * caller.
 */
#include "platform/bluetooth/linux/ObexObjectPush.h"

#include "platform/bluetooth/BluetoothLog.h"
#include "platform/bluetooth/linux/BluezArguments.h"

#include <QDBusArgument>
#include <QDBusObjectPath>
#include <QDBusPendingCallWatcher>
#include <QDBusServiceWatcher>

namespace platform::bluetooth {

namespace {

const QString obex = QStringLiteral("org.bluez.obex");
const QString bluez = QStringLiteral("org.bluez");
const QString transferInterface = QStringLiteral("org.bluez.obex.Transfer1");
const QString objectPushUuid = QStringLiteral("00001105-0000-1000-8000-00805f9b34fb");

QStringList readStrings(const QVariant& value)
{
    // A list inside a variant can arrive still marshalled, and `toStringList` would make an empty
    // list of that; one already unpacked takes the plain way.
    if (value.canConvert<QDBusArgument>())
        return qdbus_cast<QStringList>(value.value<QDBusArgument>());
    return value.toStringList();
}

// Errors and timeouts come back as messages too, of another type, so callers test this before they
// read arguments.
bool isReply(const QDBusMessage& message)
{
    return message.type() == QDBusMessage::ReplyMessage;
}

} // namespace

ObexObjectPush::ObexObjectPush(QObject* parent)
    : ObexObjectPush(QDBusConnection::sessionBus(), QDBusConnection::systemBus(), parent)
{}

ObexObjectPush::ObexObjectPush(QDBusConnection session, QDBusConnection system, QObject* parent)
    : ObjectPush(parent), m_session(std::move(session)), m_system(std::move(system))
{
    // Without a session bus nothing is watched; `survey` then returns early and `push` fails
    // through the queued path in `call`.
    if (!m_session.isConnected())
        return;
    // An empty path matches every transfer obexd publishes.
    m_session.connect(obex, QString(), QStringLiteral("org.freedesktop.DBus.Properties"),
        QStringLiteral("PropertiesChanged"), this, SLOT(onPropertiesChanged(QDBusMessage)));
    auto* watcher = new QDBusServiceWatcher(obex, m_session, QDBusServiceWatcher::WatchForUnregistration, this);
    connect(watcher, &QDBusServiceWatcher::serviceUnregistered, this, [this] {
        // Its sessions went with it.
        std::vector<quint64> ids;
        // `end` erases the entry, which would invalidate the iterator of a loop over the map
        // itself, so the ids are copied first.
        for (const auto& [id, sending] : m_sendings)
            ids.push_back(id);
        for (const quint64 id : ids)
            end(id, false);
    });
}

ObexObjectPush::~ObexObjectPush() = default;

// Both bus calls block, so two slow peers can hold the caller for about 10 s.
PushSurvey ObexObjectPush::survey()
{
    PushSurvey out;
    if (!m_session.isConnected() || !m_system.isConnected())
        return out;
    // A call, not a look at the bus's names, so that a bus-activated obexd starts.
    const QDBusMessage ping = m_session.call(QDBusMessage::createMethodCall(obex, QStringLiteral("/"),
                                                 QStringLiteral("org.freedesktop.DBus.Peer"), QStringLiteral("Ping")),
        QDBus::Block, callTimeout);
    if (!isReply(ping)) {
        qCInfo(lcBluetooth) << "obexd does not answer:" << ping.errorMessage();
        return out;
    }
    const QDBusMessage listing =
        m_system.call(QDBusMessage::createMethodCall(bluez, QStringLiteral("/"),
                          QStringLiteral("org.freedesktop.DBus.ObjectManager"), QStringLiteral("GetManagedObjects")),
            QDBus::Block, callTimeout);
    if (!isReply(listing) || listing.arguments().isEmpty()) {
        qCInfo(lcBluetooth) << "bluetoothd did not list its objects:" << listing.errorMessage();
        return out;
    }
    // Adapters and devices are gathered before any device is judged, since a device may be listed
    // ahead of its adapter.
    std::set<QString> powered;
    std::map<QString, QVariantMap> devices; // by path, sorted
    const auto argument = listing.arguments().constFirst().value<QDBusArgument>();
    argument.beginMap();
    while (!argument.atEnd()) {
        QDBusObjectPath path;
        // The argument is read as a stream: path and interfaces must both be consumed before the
        // entry is closed, even for objects of no interest here.
        argument.beginMapEntry();
        argument >> path;
        const Interfaces interfaces = readInterfaces(argument);
        argument.endMapEntry();
        if (const auto adapter = interfaces.find(QStringLiteral("org.bluez.Adapter1")); adapter != interfaces.end()) {
            if (adapter->second.value(QStringLiteral("Powered")).toBool())
                powered.insert(path.path());
        }
        if (const auto device = interfaces.find(QStringLiteral("org.bluez.Device1")); device != interfaces.end())
            devices.emplace(path.path(), device->second);
    }
    argument.endMap();
    // One powered adapter is enough, even when no device below qualifies as a target.
    out.available = !powered.empty();
    for (const auto& [path, d] : devices) {
        const QString adapter = d.value(QStringLiteral("Adapter")).value<QDBusObjectPath>().path();
        // With two adapters and one switched off, a device paired through the one that is off is
        // left out.
        if (!d.value(QStringLiteral("Paired")).toBool() || !powered.contains(adapter))
            continue;
        if (!readStrings(d.value(QStringLiteral("UUIDs"))).contains(objectPushUuid, Qt::CaseInsensitive))
            continue;
        const QString address = d.value(QStringLiteral("Address")).toString();
        // The address is what `push` hands to CreateSession, so a device without one cannot be a
        // target.
        if (address.isEmpty())
            continue;
        QString name = d.value(QStringLiteral("Alias")).toString();
        if (name.isEmpty())
            name = d.value(QStringLiteral("Name")).toString();
        out.targets.push_back({address, name.isEmpty() ? address : name});
    }
    return out;
}

quint64 ObexObjectPush::push(const PushTarget& target, const std::vector<QString>& files)
{
    // Ids count up from 1 and an ended push's id is not given out again, so a late reply cannot
    // reach a newer push.
    const quint64 id = ++m_last;
    // The entry must exist before the call, because `call` drops replies for ids it does not find.
    m_sendings[id].files = files;
    QDBusMessage create = QDBusMessage::createMethodCall(obex, QStringLiteral("/org/bluez/obex"),
        QStringLiteral("org.bluez.obex.Client1"), QStringLiteral("CreateSession"));
    create << target.address << QVariantMap{{QStringLiteral("Target"), QStringLiteral("opp")}};
    call(id, create, [this, id](const QDBusMessage& reply) {
        // `value(0)` of an empty argument list is an invalid variant, which ends as an empty path
        // and so as a failed push.
        const QString session = reply.arguments().value(0).value<QDBusObjectPath>().path();
        if (session.isEmpty()) {
            end(id, false);
            return;
        }
        m_sendings[id].session = session;
        sendNext(id);
    });
    return id;
}

void ObexObjectPush::call(quint64 id, const QDBusMessage& message, std::function<void(const QDBusMessage&)> then)
{
    if (!m_session.isConnected()) {
        // Told after `push` returned, as every outcome is.
        QMetaObject::invokeMethod(
            this, [this, id] { end(id, false); }, Qt::QueuedConnection);
        return;
    }
    // The watcher is a child of this object and the connection has it as context, so no reply runs
    // after destruction.
    auto* watcher = new QDBusPendingCallWatcher(m_session.asyncCall(message, callTimeout), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this,
        [this, id, then = std::move(then)](QDBusPendingCallWatcher* w) {
            w->deleteLater();
            // The push may have ended while the call was on its way, through a failed transfer or
            // obexd leaving the bus. Returning here also keeps `then` from recreating the entry
            // with `m_sendings[id]`.
            if (!m_sendings.contains(id))
                return;
            const QDBusMessage reply = w->reply();
            if (!isReply(reply)) {
                qCInfo(lcBluetooth) << "sending failed:" << reply.errorName() << reply.errorMessage();
                end(id, false);
                return;
            }
            then(reply);
        });
}

void ObexObjectPush::sendNext(quint64 id)
{
    Sending& s = m_sendings[id];
    // All files are handed over, though some may still be in transfer, so `settle` decides. With
    // an empty file list this holds at once and the push ends as sent.
    if (s.queued == s.files.size()) {
        settle(id);
        return;
    }
    QDBusMessage send = QDBusMessage::createMethodCall(
        obex, s.session, QStringLiteral("org.bluez.obex.ObjectPush1"), QStringLiteral("SendFile"));
    send << s.files[s.queued];
    call(id, send, [this, id](const QDBusMessage& reply) {
        Sending& s = m_sendings[id];
        const QString transfer = reply.arguments().value(0).value<QDBusObjectPath>().path();
        if (transfer.isEmpty()) {
            end(id, false);
            return;
        }
        s.transfers.insert(transfer);
        // A change told before this reply is newer than the properties it carries.
        const QString status = readProperties(reply.arguments().value(1)).value(QStringLiteral("Status")).toString();
        if (!status.isEmpty())
            s.statuses.try_emplace(transfer, status);
        // The count rises only after the transfer is recorded, so when it reaches the number of
        // files `transfers` is complete and `settle` can rely on it.
        ++s.queued;
        sendNext(id);
    });
}

void ObexObjectPush::onPropertiesChanged(const QDBusMessage& message)
{
    const auto arguments = message.arguments();
    if (arguments.size() < 2 || arguments.at(0).toString() != transferInterface)
        return;
    const QVariantMap changed = readProperties(arguments.at(1));
    if (!changed.contains(QStringLiteral("Status")))
        return;
    const QString path = message.path();
    for (auto& [id, s] : m_sendings) {
        // The added slash keeps a session path ending in `session1` from claiming the transfers of
        // `session10`.
        if (s.session.isEmpty() || !path.startsWith(s.session + QLatin1Char('/')))
            continue;
        // The path may not be in `transfers` yet when the signal overtakes the SendFile reply; the
        // status waits here until it is.
        s.statuses[path] = changed.value(QStringLiteral("Status")).toString();
        settle(id);
        // `settle` may have erased the entry the loop stands on, so the loop must not go on.
        return;
    }
}

// Called after each status change and once all files are queued. For two files, the first one's
// "complete" changes nothing while `queued` is 1; after the second reply `queued` is 2, and the
// push ends as sent when both read "complete". `end` destroys what `s` refers to, so a return
// follows it at once.
void ObexObjectPush::settle(quint64 id)
{
    const Sending& s = m_sendings[id];
    // One failed transfer fails the whole push, even with files still to be queued.
    for (const auto& [path, status] : s.statuses)
        if (status == QStringLiteral("error")) {
            end(id, false);
            return;
        }
    if (s.queued < s.files.size())
        return;
    for (const QString& transfer : s.transfers) {
        const auto status = s.statuses.find(transfer);
        // A transfer with no status yet counts as unfinished.
        if (status == s.statuses.end() || status->second != QStringLiteral("complete"))
            return;
    }
    end(id, true);
}

void ObexObjectPush::end(quint64 id, bool sent)
{
    const auto it = m_sendings.find(id);
    // A second end for the same id does nothing, so `ended` is emitted once per push.
    if (it == m_sendings.end())
        return;
    const QString session = it->second.session;
    // Erased before the signal, so a listener that starts another push from it finds this one
    // already gone.
    m_sendings.erase(it);
    if (!session.isEmpty() && m_session.isConnected()) {
        QDBusMessage remove = QDBusMessage::createMethodCall(obex, QStringLiteral("/org/bluez/obex"),
            QStringLiteral("org.bluez.obex.Client1"), QStringLiteral("RemoveSession"));
        remove << QVariant::fromValue(QDBusObjectPath(session));
        // Nothing waits for the answer: the outcome is already known.
        m_session.asyncCall(remove, callTimeout);
    }
    emit ended(id, sent);
}

} // namespace platform::bluetooth
