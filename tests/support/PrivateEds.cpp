/*
 * Writes source and iCalendar files into the current test's config and data folders, then runs the
 * registry and factory programs on a private bus to serve them. The files go in first, then
 * `start` launches the registry and the factory through `startService`, which waits for each bus
 * name. Both programs inherit this process's environment, so they find the folders through the
 * variables `TestEnvironment` has set. `EdsTest` shares one bus across a suite and builds a new
 * store object for each test.
 */
#include "tests/support/PrivateEds.h"

#include "tests/support/TestEnvironment.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTest>

namespace vesk::test {

namespace {

const QString libexec = QStringLiteral("/usr/libexec/");
const QString registryProgram = QStringLiteral("evolution-source-registry");
const QString factoryProgram = QStringLiteral("evolution-calendar-factory");

bool write(const QString& path, const QByteArray& content)
{
    // The test's home starts without these subfolders, and QFile does not create missing parents.
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    // A short write counts as failure; empty content succeeds, as 0 bytes written equals size 0.
    return file.open(QIODevice::WriteOnly) && file.write(content) == content.size();
}

QString sourcePath(const QString& uid)
{
    return TestEnvironment::current().configHome() + QStringLiteral("/evolution/sources/") + uid
        + QStringLiteral(".source");
}

QByteArray localSource(const QString& name, const char* extension)
{
    // The extension becomes a group of its own: "Task List" gives `[Task List]` with the local
    // backend, "Calendar" gives `[Calendar]`.
    return "[Data Source]\nDisplayName=" + name.toUtf8() + "\nEnabled=true\nParent=local-stub\n\n[" + extension
        + "]\nBackendName=local\nSelected=true\n";
}

// Ends a process and waits for it, so its bus name can be taken again. A gentle end that takes
// over 5 s turns into a kill.
void end(QProcess& process, bool gently)
{
    if (process.state() == QProcess::NotRunning)
        return;
    if (gently)
        process.terminate();
    else
        process.kill();
    if (!process.waitForFinished(5000)) {
        process.kill();
        process.waitForFinished(2000);
    }
}

} // namespace

bool PrivateEds::installed()
{
    return QFile::exists(libexec + registryProgram) && QFile::exists(libexec + factoryProgram);
}

QString PrivateEds::missing()
{
    return installed() ? QString() : QStringLiteral("evolution-data-server is not installed");
}

bool PrivateEds::addLocalCalendar(const QString& uid, const QString& name, const QByteArray& ics)
{
    return write(sourcePath(uid), localSource(name, "Calendar"))
        && write(TestEnvironment::current().dataHome() + QStringLiteral("/evolution/calendar/") + uid
                + QStringLiteral("/calendar.ics"),
            ics);
}

bool PrivateEds::addLocalTaskList(const QString& uid, const QString& name, const QByteArray& ics)
{
    return write(sourcePath(uid), localSource(name, "Task List")) && write(taskListFile(uid), ics);
}

QString PrivateEds::taskListFile(const QString& uid)
{
    return TestEnvironment::current().dataHome() + QStringLiteral("/evolution/tasks/") + uid
        + QStringLiteral("/tasks.ics");
}

bool PrivateEds::addMailIdentity(const QString& address)
{
    // The uid is fixed, so a second call replaces the first identity.
    return write(sourcePath(QStringLiteral("me")),
        "[Data Source]\nDisplayName=Me\nEnabled=true\nParent=\n\n[Mail Identity]\nAddress=" + address.toUtf8()
            + "\nName=Me\n");
}

bool PrivateEds::startService(QProcess& process, const QString& program, const QString& name)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // The memory backend keeps settings out of the user's own database.
    env.insert(QStringLiteral("GSETTINGS_BACKEND"), QStringLiteral("memory"));
    env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), m_bus.address());
    process.setProcessEnvironment(env);
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process.start(libexec + program, {});
    if (!process.waitForStarted(5000))
        return false;
    // Qt keeps connections by name, so the probe has to be disconnected before a later call can
    // open a new one under the same name.
    const QString probe = QStringLiteral("eds-probe");
    auto connection = QDBusConnection::connectToBus(m_bus.address(), probe);
    const bool owned = QTest::qWaitFor(
        [&] {
            // The process must be alive too, so a name that another process owns does not count.
            // `qWaitFor` runs the event loop, which keeps `state()` current.
            return process.state() == QProcess::Running && connection.interface()->isServiceRegistered(name).value();
        },
        20000);
    QDBusConnection::disconnectFromBus(probe);
    return owned;
}

bool PrivateEds::start()
{
    // The factory is not launched when the registry fails; a registry already running stays up
    // until `stop`.
    return startService(m_registry, registryProgram, QStringLiteral("org.gnome.evolution.dataserver.Sources5"))
        && startService(m_factory, factoryProgram, QStringLiteral("org.gnome.evolution.dataserver.Calendar8"));
}

void PrivateEds::killFactory()
{
    end(m_factory, false);
}

bool PrivateEds::restartFactory()
{
    return startService(m_factory, factoryProgram, QStringLiteral("org.gnome.evolution.dataserver.Calendar8"));
}

void PrivateEds::stop()
{
    // The factory ends first, while the registry it depends on is still there.
    end(m_factory, true);
    end(m_registry, true);
}

void EdsTest::SetUpTestSuite()
{
    bus = std::make_unique<PrivateBus>();
    // A failed start leaves the address empty, which `SetUp` then reports for each test.
    if (bus->start())
        bus->exportEnvironment();
}

void EdsTest::SetUp()
{
    // The macro returns from `SetUp` when the store is missing, so `eds` stays empty.
    VESK_REQUIRE_EDS();
    ASSERT_FALSE(bus->address().isEmpty()) << bus->error().toStdString();
    eds.emplace(*bus);
}

} // namespace vesk::test
