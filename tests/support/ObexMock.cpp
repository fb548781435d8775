/*
 * Runs a mocked OBEX service on a private session bus and lets a test steer its transfers.
 * Starting it installs Python method bodies in the mock: creating a session adds an object whose
 * SendFile in turn adds transfer objects. After that, the test changes a transfer's status or
 * reads back the calls an object received. These requests share one blocking helper, which records
 * a failure in m_error.
 */
#include "tests/support/ObexMock.h"

#include <QDBusArgument>
#include <QDBusMessage>

namespace vesk::test {

namespace {

const QString service = QStringLiteral("org.bluez.obex");
const QString root = QStringLiteral("/org/bluez/obex");

// The count takes in every object below the session prefix, transfers too: the first session is
// session0, and once it has a transfer0 the next one is session2. Paths stay unique as long as no
// object is removed.
const char* const defaultCreate = R"(
n = len([p for p in objects if p.startswith('/org/bluez/obex/client/session')])
path = '/org/bluez/obex/client/session%d' % n
self.AddObject(path, 'org.bluez.obex.Session1', {'Destination': args[0]}, [])
objects[path].AddMethod('org.bluez.obex.ObjectPush1', 'SendFile', 's', 'oa{sv}', SEND)
ret = dbus.ObjectPath(path)
)";

// Each transfer is a child of its session, queued until the test moves it. The code runs with its
// own locals, which a comprehension cannot see.
const char* const sendFile = R"(
n = 0
for p in objects:
    n += p.startswith(self.path + '/')
t = '%s/transfer%d' % (self.path, n)
self.AddObject(t, 'org.bluez.obex.Transfer1', {'Status': 'queued', 'Filename': args[0]}, [])
ret = (dbus.ObjectPath(t), {'Status': 'queued'})
)";

} // namespace

ObexMock::ObexMock() = default;

ObexMock::~ObexMock()
{
    // The name is set only once the bus and the mock have started; before that there is no
    // connection to drop.
    if (!m_name.isEmpty())
        QDBusConnection::disconnectFromBus(m_name);
}

bool ObexMock::start(const QString& createSession)
{
    if (!m_bus.start() || !m_bus.startMock(service, root, QStringLiteral("org.bluez.obex.Client1"))) {
        m_error = m_bus.error();
        return false;
    }
    // Qt keeps connections by name and returns the existing one for a name it knows. With the bus
    // address in it, mocks on different buses do not share a connection.
    m_name = QStringLiteral("vesk-obex ") + m_bus.address();
    if (!connection().isConnected()) {
        m_error = QStringLiteral("cannot reach the private session bus");
        return false;
    }
    QString create = createSession.isEmpty() ? QString::fromUtf8(defaultCreate) : createSession;
    // The body of SendFile becomes a Python string inside the session code; triple quotes let it
    // keep its line breaks and single quotes. A caller's own session code can use the SEND
    // placeholder as well.
    create.replace(QStringLiteral("SEND"), QStringLiteral("'''") + QString::fromUtf8(sendFile) + QStringLiteral("'''"));
    return mock(root, QStringLiteral("AddMethod"),
               {QStringLiteral("org.bluez.obex.Client1"), QStringLiteral("CreateSession"), QStringLiteral("sa{sv}"),
                   QStringLiteral("o"), create})
        && mock(root, QStringLiteral("AddMethod"),
            {QStringLiteral("org.bluez.obex.Client1"), QStringLiteral("RemoveSession"), QStringLiteral("o"), QString(),
                QString()});
}

QDBusConnection ObexMock::connection() const
{
    return QDBusConnection::connectToBus(m_bus.address(), m_name);
}

// Reads an array of structures, each a time, a method name and an array of variants, so the steps
// must keep that order. The time is dropped. An empty result can mean no calls or a failed
// request.
std::vector<ObexMock::Call> ObexMock::calls(const QString& path) const
{
    QVariantList reply;
    if (!mock(path, QStringLiteral("GetCalls"), {}, &reply) || reply.isEmpty())
        return {};
    std::vector<Call> out;
    const auto argument = reply.constFirst().value<QDBusArgument>();
    argument.beginArray();
    while (!argument.atEnd()) {
        qulonglong time = 0;
        Call call;
        argument.beginStructure();
        argument >> time >> call.method;
        argument.beginArray();
        while (!argument.atEnd()) {
            QDBusVariant value;
            argument >> value;
            call.arguments.push_back(value.variant());
        }
        argument.endArray();
        argument.endStructure();
        out.push_back(call);
    }
    argument.endArray();
    return out;
}

bool ObexMock::setStatus(const QString& transfer, const QString& status)
{
    return mock(transfer, QStringLiteral("UpdateProperties"),
        {QStringLiteral("org.bluez.obex.Transfer1"), QVariantMap{{QStringLiteral("Status"), status}}});
}

bool ObexMock::mock(
    const QString& path, const QString& method, const QVariantList& arguments, QVariantList* reply) const
{
    QDBusMessage call =
        QDBusMessage::createMethodCall(service, path, QStringLiteral("org.freedesktop.DBus.Mock"), method);
    call.setArguments(arguments);
    // Blocks for at most 10 seconds; an error or a timeout comes back as a message that is not a
    // reply, and then the caller's reply stays untouched.
    const QDBusMessage answer = connection().call(call, QDBus::Block, 10000);
    if (answer.type() != QDBusMessage::ReplyMessage) {
        m_error = method + QStringLiteral(": ") + answer.errorMessage();
        return false;
    }
    if (reply)
        *reply = answer.arguments();
    return true;
}

} // namespace vesk::test
