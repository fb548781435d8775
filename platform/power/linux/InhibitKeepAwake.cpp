#include "platform/power/linux/InhibitKeepAwake.h"

#include <QDBusMessage>
#include <QDBusReply>

namespace platform::power {

namespace {

// A bus that hangs must not hold the main thread for long.
constexpr int callTimeout = 3000;

const QString screenSaverService = QStringLiteral("org.freedesktop.ScreenSaver");
const QString screenSaverPath = QStringLiteral("/org/freedesktop/ScreenSaver");
const QString gnomeService = QStringLiteral("org.gnome.SessionManager");
const QString gnomePath = QStringLiteral("/org/gnome/SessionManager");
const QString logindService = QStringLiteral("org.freedesktop.login1");
// The GNOME session manager's flag for "inhibit the session being marked as idle".
constexpr quint32 gnomeIdleFlag = 8;

QDBusMessage call(const QDBusConnection& bus, const QString& service, const QString& path, const QString& interface,
    const QString& method, const QVariantList& arguments)
{
    QDBusMessage message = QDBusMessage::createMethodCall(service, path, interface, method);
    message.setArguments(arguments);
    return bus.call(message, QDBus::Block, callTimeout);
}

std::optional<quint32> cookie(const QDBusMessage& reply)
{
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().size() != 1)
        return std::nullopt;
    bool ok = false;
    const quint32 value = reply.arguments().first().toUInt(&ok);
    return ok ? std::optional(value) : std::nullopt;
}

} // namespace

InhibitKeepAwake::InhibitKeepAwake() : InhibitKeepAwake(QDBusConnection::sessionBus(), QDBusConnection::systemBus()) {}

InhibitKeepAwake::InhibitKeepAwake(QDBusConnection session, QDBusConnection system)
    : m_session(std::move(session)), m_system(std::move(system))
{}

InhibitKeepAwake::~InhibitKeepAwake()
{
    release();
}

bool InhibitKeepAwake::active() const
{
    return m_cookie.has_value() || m_lock.has_value();
}

void InhibitKeepAwake::toggle()
{
    if (active()) {
        release();
        return;
    }
    if (m_session.isConnected()) {
        if (const auto value = cookie(call(m_session, screenSaverService, screenSaverPath, screenSaverService,
                QStringLiteral("Inhibit"), {who, why})))
            m_cookie = std::pair(SessionService::screenSaver, *value);
        else if (const auto gnome = cookie(call(m_session, gnomeService, gnomePath, gnomeService,
                     QStringLiteral("Inhibit"), {who, quint32(0), why, gnomeIdleFlag})))
            m_cookie = std::pair(SessionService::gnome, *gnome);
    }
    if (m_system.isConnected()) {
        const QDBusReply<QDBusUnixFileDescriptor> lock = call(m_system, logindService,
            QStringLiteral("/org/freedesktop/login1"), QStringLiteral("org.freedesktop.login1.Manager"),
            QStringLiteral("Inhibit"), {QStringLiteral("idle"), who, why, QStringLiteral("block")});
        if (lock.isValid() && lock.value().isValid())
            m_lock = lock.value();
    }
}

void InhibitKeepAwake::release()
{
    if (m_cookie) {
        if (m_cookie->first == SessionService::screenSaver)
            call(m_session, screenSaverService, screenSaverPath, screenSaverService, QStringLiteral("UnInhibit"),
                {m_cookie->second});
        else
            call(m_session, gnomeService, gnomePath, gnomeService, QStringLiteral("Uninhibit"), {m_cookie->second});
        m_cookie.reset();
    }
    // Closing our copy of the descriptor ends the lock.
    m_lock.reset();
}

} // namespace platform::power
