#pragma once

#include "platform/wake/Wake.h"

#include <QDBusMessage>
#include <QString>
#include <QVariantMap>

#include <optional>

namespace platform::wake {

// logind's PrepareForSleep on the system bus: true puts the screens to sleep, false (sent after the
// wake) wakes the machine and its screens. The screen saver's ActiveChanged on the session bus
// (org.freedesktop.ScreenSaver, and GNOME's own where only that one runs) darkens and lights the
// screens too. The Active property of our logind session (XDG_SESSION_ID, else the session of this
// process) tells the session's state. Each signal is announced once per change. Where a bus or a
// service is missing nothing of it is announced; the matches follow services that start later.
class LogindWake final : public Wake {
    Q_OBJECT

public:
    explicit LogindWake(QObject* parent = nullptr);

    // Whether the match for logind's sleep on the system bus was set up.
    bool listening() const { return m_listening; }
    // The object path of the session whose state is followed; empty when none was found.
    QString sessionPath() const { return m_sessionPath; }

private slots:
    void prepareForSleep(bool start);
    void screenSaverChanged(bool active);
    void sessionPropertiesChanged(const QString& interface, const QVariantMap& changed, const QStringList& invalidated);

private:
    void setScreensAsleep(bool asleep);
    void setSessionActive(bool active);
    void readSessionActive();

    bool m_listening = false;
    QString m_sessionPath;
    std::optional<bool> m_screensAsleep;
    std::optional<bool> m_sessionActive;
};

} // namespace platform::wake
