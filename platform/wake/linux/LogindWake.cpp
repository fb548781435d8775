/*
 * Turns D-Bus notices from logind and the desktop's screen savers into Wake's signals. The
 * constructor subscribes on the system bus for sleep and session changes and on the session bus
 * for screen savers; from then on the slots feed two setters. Each setter remembers the last known
 * state and emits on a change alone, so sources reporting the same thing give one signal. Without
 * a connection to a bus, the notices from that bus simply do not come.
 */
#include "platform/wake/linux/LogindWake.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusObjectPath>
#include <QDBusReply>
#include <QDBusVariant>

namespace platform::wake {

namespace {

const QString logind = QStringLiteral("org.freedesktop.login1");
const QString sessionInterface = QStringLiteral("org.freedesktop.login1.Session");
const QString properties = QStringLiteral("org.freedesktop.DBus.Properties");

// Our session: the one the environment names, else the one logind finds for this process.
QString findSession(QDBusConnection& bus)
{
    const QString manager = QStringLiteral("/org/freedesktop/login1");
    const QString managerInterface = QStringLiteral("org.freedesktop.login1.Manager");
    const QString id = qEnvironmentVariable("XDG_SESSION_ID");
    QDBusMessage call = id.isEmpty()
        ? QDBusMessage::createMethodCall(logind, manager, managerInterface, QStringLiteral("GetSessionByPID"))
        : QDBusMessage::createMethodCall(logind, manager, managerInterface, QStringLiteral("GetSession"));
    // D-Bus matches argument types exactly, and GetSessionByPID takes an unsigned 32-bit number,
    // hence the cast.
    if (id.isEmpty())
        call << static_cast<uint>(QCoreApplication::applicationPid());
    else
        call << id;
    // Blocks the constructing thread for up to two seconds. An error or timeout gives an empty
    // path, and the constructor then does not follow the session.
    const QDBusReply<QDBusObjectPath> reply = bus.call(call, QDBus::Block, 2000);
    return reply.isValid() ? reply.value().path() : QString();
}

} // namespace

LogindWake::LogindWake(QObject* parent) : Wake(parent)
{
    auto system = QDBusConnection::systemBus();
    if (system.isConnected()) {
        m_listening = system.connect(logind, QStringLiteral("/org/freedesktop/login1"),
            QStringLiteral("org.freedesktop.login1.Manager"), QStringLiteral("PrepareForSleep"), this,
            SLOT(prepareForSleep(bool)));
        m_sessionPath = findSession(system);
        if (!m_sessionPath.isEmpty()) {
            // Subscribing comes before reading the current value, so a change between the two
            // steps is not lost.
            system.connect(logind, m_sessionPath, properties, QStringLiteral("PropertiesChanged"), this,
                SLOT(sessionPropertiesChanged(QString, QVariantMap, QStringList)));
            readSessionActive();
        }
    }
    auto session = QDBusConnection::sessionBus();
    if (session.isConnected()) {
        // Desktops differ in which of these two names they serve; where both report,
        // setScreensAsleep() drops the repeat.
        session.connect(QStringLiteral("org.freedesktop.ScreenSaver"), QStringLiteral("/org/freedesktop/ScreenSaver"),
            QStringLiteral("org.freedesktop.ScreenSaver"), QStringLiteral("ActiveChanged"), this,
            SLOT(screenSaverChanged(bool)));
        session.connect(QStringLiteral("org.gnome.ScreenSaver"), QStringLiteral("/org/gnome/ScreenSaver"),
            QStringLiteral("org.gnome.ScreenSaver"), QStringLiteral("ActiveChanged"), this,
            SLOT(screenSaverChanged(bool)));
    }
}

void LogindWake::prepareForSleep(bool start)
{
    // On waking, screensDidWake goes out before didWake, and didWake follows even when the screens
    // were already known to be lit.
    setScreensAsleep(start);
    if (!start)
        emit didWake();
}

void LogindWake::screenSaverChanged(bool active)
{
    setScreensAsleep(active);
}

void LogindWake::sessionPropertiesChanged(
    const QString& interface, const QVariantMap& changed, const QStringList& invalidated)
{
    // The signal serves all interfaces of the session object, so changes to the others are passed
    // over.
    if (interface != sessionInterface)
        return;
    // The notice carries either the new value or just the property's name as invalidated; the
    // second form needs a fresh read.
    if (const auto it = changed.find(QStringLiteral("Active")); it != changed.end())
        setSessionActive(it->toBool());
    else if (invalidated.contains(QStringLiteral("Active")))
        readSessionActive();
}

void LogindWake::readSessionActive()
{
    auto call = QDBusMessage::createMethodCall(logind, m_sessionPath, properties, QStringLiteral("Get"));
    call << sessionInterface << QStringLiteral("Active");
    const QDBusReply<QDBusVariant> reply = QDBusConnection::systemBus().call(call, QDBus::Block, 2000);
    // A failed read leaves the known state as it was and emits nothing.
    if (reply.isValid())
        setSessionActive(reply.value().variant().toBool());
}

void LogindWake::setScreensAsleep(bool asleep)
{
    // Both the machine's sleep and the screen saver report; one change is told once.
    if (m_screensAsleep == asleep)
        return;
    // Has to be taken before the state is overwritten. Notices of false, true, true, false give
    // nothing, screensDidSleep, nothing, screensDidWake.
    const bool first = !m_screensAsleep;
    m_screensAsleep = asleep;
    if (first && !asleep)
        return; // lit screens at the first notice are no change
    if (asleep)
        emit screensDidSleep();
    else
        emit screensDidWake();
}

void LogindWake::setSessionActive(bool active)
{
    const bool first = !m_sessionActive;
    if (m_sessionActive == active)
        return;
    m_sessionActive = active;
    // A first value of inactive is not held back: it goes on to emit sessionDidResignActive.
    if (first && active)
        return; // the session starts active; only a change is news
    if (active)
        emit sessionDidBecomeActive();
    else
        emit sessionDidResignActive();
}

} // namespace platform::wake
