#pragma once

#include "platform/power/PowerAssertions.h"

#include <QDBusConnection>
#include <QDBusUnixFileDescriptor>

#include <map>
#include <optional>

namespace platform::power {

// Holds through the desktop's suspend inhibitors: the GNOME session manager's Inhibit for suspend
// where the session bus has it, else the freedesktop power-management inhibition, and with either
// a logind "idle" block lock. The screen saver is left alone, so the display may still sleep or
// lock. The bus services end what a process held when it goes away.
class InhibitAssertions final : public PowerAssertions {
public:
    InhibitAssertions();
    InhibitAssertions(QDBusConnection session, QDBusConnection system);
    ~InhibitAssertions() override;

    std::optional<ID> create(const QString& who, const QString& why) override;
    void release(ID id) override;

private:
    enum class SessionService { gnome, powerManagement };
    struct Hold {
        std::optional<std::pair<SessionService, quint32>> cookie;
        std::optional<QDBusUnixFileDescriptor> lock;
    };

    void end(const Hold& hold);

    QDBusConnection m_session;
    QDBusConnection m_system;
    std::map<ID, Hold> m_holds;
    ID m_next = 1;
};

} // namespace platform::power
