#pragma once

#include <QFile>

namespace vesk::test {

// Whether this process maps a file whose path holds `name` (a library, a module).
inline bool mapped(const char* name)
{
    QFile maps(QStringLiteral("/proc/self/maps"));
    return maps.open(QIODevice::ReadOnly) && maps.readAll().contains(name);
}

} // namespace vesk::test
