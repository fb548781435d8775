#pragma once

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusUnixFileDescriptor>
#include <QString>
#include <QVariantList>

#include <optional>

// The calls the keep-awake backends make of the desktop's inhibitor services.
namespace platform::power::inhibitor {

inline const QString gnomeService = QStringLiteral("org.gnome.SessionManager");
inline const QString gnomePath = QStringLiteral("/org/gnome/SessionManager");

// A blocking call with a short time-out: a bus that hangs must not hold the main thread for long.
QDBusMessage call(const QDBusConnection& bus, const QString& service, const QString& path, const QString& interface,
    const QString& method, const QVariantList& arguments);
// The cookie an Inhibit call answered; none for an error or another answer.
std::optional<quint32> cookie(const QDBusMessage& reply);
// A logind block lock of `what`; it holds while the descriptor stays open.
std::optional<QDBusUnixFileDescriptor> logindLock(
    const QDBusConnection& system, const QString& what, const QString& who, const QString& why);

} // namespace platform::power::inhibitor
