#include "platform/wake/linux/LogindWake.h"

#include <QDBusConnection>

namespace platform::wake {

LogindWake::LogindWake(QObject* parent) : Wake(parent)
{
    auto bus = QDBusConnection::systemBus();
    if (!bus.isConnected())
        return;
    m_listening = bus.connect(QStringLiteral("org.freedesktop.login1"), QStringLiteral("/org/freedesktop/login1"),
        QStringLiteral("org.freedesktop.login1.Manager"), QStringLiteral("PrepareForSleep"), this,
        SLOT(prepareForSleep(bool)));
}

void LogindWake::prepareForSleep(bool start)
{
    if (!start)
        emit didWake();
}

} // namespace platform::wake
