/*
 * Grants holds against idle suspend from a session-bus cookie and a logind lock, either of which
 * is enough. Creating a hold tries GNOME, then the power-management service, then asks for the
 * lock, and keeps what was granted in a map. Releasing returns the cookie to the service that
 * issued it, and erasing the entry drops the lock.
 */
#include "platform/power/linux/InhibitAssertions.h"

#include "platform/power/PowerLog.h"

#include "platform/power/linux/InhibitorCalls.h"
#include <QLoggingCategory>

namespace platform::power {

using inhibitor::call;
using inhibitor::cookie;
using inhibitor::gnomePath;
using inhibitor::gnomeService;

namespace {

// The GNOME session manager's flag for "inhibit suspending the session or computer".
constexpr quint32 gnomeSuspendFlag = 4;
const QString powerService = QStringLiteral("org.freedesktop.PowerManagement");
const QString powerPath = QStringLiteral("/org/freedesktop/PowerManagement/Inhibit");
const QString powerInterface = QStringLiteral("org.freedesktop.PowerManagement.Inhibit");

} // namespace

InhibitAssertions::InhibitAssertions() : InhibitAssertions(QDBusConnection::sessionBus(), QDBusConnection::systemBus())
{}

InhibitAssertions::InhibitAssertions(QDBusConnection session, QDBusConnection system)
    : m_session(std::move(session)), m_system(std::move(system))
{}

// Only cookies need a call here, each of which may block until its time-out; the locks go with the
// map, which is destroyed after this body.
InhibitAssertions::~InhibitAssertions()
{
    for (const auto& [id, hold] : m_holds)
        end(hold);
}

std::optional<PowerAssertions::ID> InhibitAssertions::create(const QString& who, const QString& why)
{
    Hold hold;
    if (m_session.isConnected()) {
        if (const auto gnome = cookie(call(m_session, gnomeService, gnomePath, gnomeService, QStringLiteral("Inhibit"),
                {who, quint32(0), why, gnomeSuspendFlag})))
            hold.cookie = std::pair(SessionService::gnome, *gnome);
        else if (const auto value = cookie(
                     call(m_session, powerService, powerPath, powerInterface, QStringLiteral("Inhibit"), {who, why})))
            hold.cookie = std::pair(SessionService::powerManagement, *value);
    }
    // Asked for even when a cookie was granted, and also when the session bus is down.
    hold.lock = inhibitor::logindLock(m_system, QStringLiteral("idle"), who, why);
    if (!hold.cookie && !hold.lock) {
        qCInfo(lcPower) << "no inhibitor service granted a hold against idle suspend";
        return std::nullopt;
    }
    // Cookies of different services may coincide and a hold may have only a lock, so callers get
    // an identifier counted here instead.
    const ID id = m_next++;
    m_holds.emplace(id, std::move(hold));
    return id;
}

void InhibitAssertions::release(ID id)
{
    const auto it = m_holds.find(id);
    if (it == m_holds.end())
        return;
    end(it->second);
    m_holds.erase(it);
}

void InhibitAssertions::end(const Hold& hold)
{
    if (hold.cookie) {
        // A cookie means something only to its issuer, and the two services spell the method
        // differently: Uninhibit and UnInhibit.
        if (hold.cookie->first == SessionService::gnome)
            call(m_session, gnomeService, gnomePath, gnomeService, QStringLiteral("Uninhibit"), {hold.cookie->second});
        else
            call(
                m_session, powerService, powerPath, powerInterface, QStringLiteral("UnInhibit"), {hold.cookie->second});
    }
    // The lock ends when the last copy of its descriptor closes, which the map's erase does.
}

} // namespace platform::power
