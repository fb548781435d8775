#pragma once

#include <QDBusArgument>
#include <QString>
#include <QVariant>
#include <QVariantMap>

#include <map>

namespace platform::bluetooth {

// Properties by interface name, as the object managers of bluetoothd and obexd hand them over.
using Interfaces = std::map<QString, QVariantMap>;

// a{sa{sv}}
Interfaces readInterfaces(const QDBusArgument& argument);
// a{sv}, whether QtDBus demarshalled it or left it as an argument.
QVariantMap readProperties(const QVariant& value);

} // namespace platform::bluetooth
