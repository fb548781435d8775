/*
 * Holds at most one session-bus cookie and one logind lock. Toggling on tries the screen saver
 * first and GNOME's session manager second, then asks for the lock whatever the outcome; toggling
 * off and destruction both give back what was granted. When every request fails both members stay
 * empty, so the next toggle tries again.
 */
#include "platform/power/linux/InhibitKeepAwake.h"

#include "platform/power/linux/InhibitorCalls.h"

namespace platform::power {

using inhibitor::call;
using inhibitor::cookie;
using inhibitor::gnomePath;
using inhibitor::gnomeService;

namespace {

const QString screenSaverService = QStringLiteral("org.freedesktop.ScreenSaver");
const QString screenSaverPath = QStringLiteral("/org/freedesktop/ScreenSaver");
// The GNOME session manager's flag for "inhibit the session being marked as idle".
constexpr quint32 gnomeIdleFlag = 8;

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
    // Either one is enough: without a session bus, a granted lock alone makes this true, and the
    // next toggle then releases it.
    return m_cookie.has_value() || m_lock.has_value();
}

void InhibitKeepAwake::toggle()
{
    if (active()) {
        release();
        return;
    }
    if (m_session.isConnected()) {
        // The test is for a cookie's presence, not its value, so a cookie of 0 is kept and later
        // returned too.
        if (const auto value = cookie(call(m_session, screenSaverService, screenSaverPath, screenSaverService,
                QStringLiteral("Inhibit"), {who, why})))
            m_cookie = std::pair(SessionService::screenSaver, *value);
        else if (const auto gnome = cookie(call(m_session, gnomeService, gnomePath, gnomeService,
                     QStringLiteral("Inhibit"), {who, quint32(0), why, gnomeIdleFlag})))
            m_cookie = std::pair(SessionService::gnome, *gnome);
    }
    m_lock = inhibitor::logindLock(m_system, QStringLiteral("idle"), who, why);
}

void InhibitKeepAwake::release()
{
    if (m_cookie) {
        if (m_cookie->first == SessionService::screenSaver)
            call(m_session, screenSaverService, screenSaverPath, screenSaverService, QStringLiteral("UnInhibit"),
                {m_cookie->second});
        else
            call(m_session, gnomeService, gnomePath, gnomeService, QStringLiteral("Uninhibit"), {m_cookie->second});
        // Cleared whatever the call answered, so a second release, such as the destructor's, does
        // not send the same cookie again.
        m_cookie.reset();
    }
    // Closing our copy of the descriptor ends the lock.
    m_lock.reset();
}

} // namespace platform::power
