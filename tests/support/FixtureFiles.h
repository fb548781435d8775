#pragma once

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>

namespace vesk::test {

// Writes a fixture file, making its folders; an executable one gets the owner's execute bit.
// False when it cannot be written.
inline bool writeFixture(const QString& path, const QByteArray& bytes, bool executable = false)
{
    if (!QDir().mkpath(path.section(u'/', 0, -2)))
        return false;
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        return false;
    file.close();
    return !executable || file.setPermissions(file.permissions() | QFile::ExeOwner);
}

} // namespace vesk::test
