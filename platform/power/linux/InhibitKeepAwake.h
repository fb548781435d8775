#pragma once

#include "platform/power/KeepAwake.h"

#include <QDBusConnection>
#include <QDBusUnixFileDescriptor>

#include <optional>

namespace platform::power {

// Keep-awake through the session's idle inhibitors: the screen saver's Inhibit where the session
// offers it, else the GNOME session manager's with the idle flag, and in both cases a logind "idle"
// block lock, so the system's list of inhibitors shows it. The bus services end what a process held
// when it goes away.
class InhibitKeepAwake final : public KeepAwake {
public:
    InhibitKeepAwake();
    InhibitKeepAwake(QDBusConnection session, QDBusConnection system);
    ~InhibitKeepAwake() override;

    bool active() const override;
    void toggle() override;

private:
    enum class SessionService { screenSaver, gnome };

    void release();

    QDBusConnection m_session;
    QDBusConnection m_system;
    std::optional<std::pair<SessionService, quint32>> m_cookie;
    std::optional<QDBusUnixFileDescriptor> m_lock;
};

} // namespace platform::power
