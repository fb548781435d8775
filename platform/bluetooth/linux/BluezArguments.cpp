/*
 * Turns the nested maps of D-Bus messages into standard and Qt containers.
 */
#include "platform/bluetooth/linux/BluezArguments.h"

namespace platform::bluetooth {

Interfaces readInterfaces(const QDBusArgument& argument)
{
    Interfaces out;
    argument.beginMap();
    while (!argument.atEnd()) {
        QString name;
        QVariantMap properties;
        // Reading advances the argument's cursor, so the key comes before the value and each begin
        // needs its matching end.
        argument.beginMapEntry();
        argument >> name >> properties;
        argument.endMapEntry();
        out.emplace(name, properties);
    }
    argument.endMap();
    return out;
}

QVariantMap readProperties(const QVariant& value)
{
    // A map that is still marshalled would come out of toMap() empty.
    if (value.canConvert<QDBusArgument>())
        return qdbus_cast<QVariantMap>(value.value<QDBusArgument>());
    return value.toMap();
}

} // namespace platform::bluetooth
