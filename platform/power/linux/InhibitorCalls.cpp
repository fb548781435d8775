/*
 * Makes the blocking D-Bus calls that both inhibitor backends share and turns their replies into
 * optionals, so a caller sees any failure as an empty result and can try the next service.
 */
#include "platform/power/linux/InhibitorCalls.h"

#include <QDBusReply>

namespace platform::power::inhibitor {

namespace {
// Milliseconds for each call, not for a whole request: two session services and logind in turn can
// take about 9 s.
constexpr int callTimeout = 3000;
}

QDBusMessage call(const QDBusConnection& bus, const QString& service, const QString& path, const QString& interface,
    const QString& method, const QVariantList& arguments)
{
    QDBusMessage message = QDBusMessage::createMethodCall(service, path, interface, method);
    message.setArguments(arguments);
    return bus.call(message, QDBus::Block, callTimeout);
}

std::optional<quint32> cookie(const QDBusMessage& reply)
{
    // A time-out or an absent service comes back as an error message and ends here.
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().size() != 1)
        return std::nullopt;
    bool ok = false;
    // The flag tells a real cookie of 0 from an argument that is no number.
    const quint32 value = reply.arguments().first().toUInt(&ok);
    return ok ? std::optional(value) : std::nullopt;
}

std::optional<QDBusUnixFileDescriptor> logindLock(
    const QDBusConnection& system, const QString& what, const QString& who, const QString& why)
{
    if (!system.isConnected())
        return std::nullopt;
    const QDBusReply<QDBusUnixFileDescriptor> lock = call(system, QStringLiteral("org.freedesktop.login1"),
        QStringLiteral("/org/freedesktop/login1"), QStringLiteral("org.freedesktop.login1.Manager"),
        QStringLiteral("Inhibit"), {what, who, why, QStringLiteral("block")});
    if (!lock.isValid() || !lock.value().isValid())
        return std::nullopt;
    // The copy shares the descriptor with the reply, so it stays open after the reply is gone.
    return lock.value();
}

} // namespace platform::power::inhibitor
