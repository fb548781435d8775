#pragma once

// What a layout switcher on Linux runs in place of ours: `dconf load` of a profile dump with as
// many keys as the desk has values.
#include "shared/Json.h"

#include <QByteArray>
#include <QProcess>
#include <QString>
#include <QStringList>

#include <algorithm>

namespace vesk::bench {

// Runs a program with `input` on its standard input; its standard output.
inline QByteArray runPeer(const QString& program, const QStringList& arguments, const QByteArray& input = {})
{
    QProcess process;
    process.start(program, arguments);
    process.waitForStarted();
    if (!input.isEmpty())
        process.write(input);
    process.closeWriteChannel();
    process.waitForFinished(30000);
    return process.readAllStandardOutput();
}

// The values a record holds, counted as JSON leaves.
inline int leaves(const json::Value& value)
{
    if (value.is_object() || value.is_array()) {
        int n = 0;
        for (const auto& item : value)
            n += leaves(item);
        return std::max(n, 1);
    }
    return 1;
}

// A dconf dump of `keys` text keys of about `length` characters each.
inline QByteArray dconfDump(int keys, int length)
{
    QByteArray out = "[desk]\n";
    for (int i = 0; i < keys; ++i)
        out += "key" + QByteArray::number(i) + "='" + QByteArray(length, 'a' + i % 26) + "'\n";
    return out;
}

// `dconf load` of `dump` under `path`.
inline void dconfLoad(const QString& path, const QByteArray& dump)
{
    runPeer(QStringLiteral("dconf"), {QStringLiteral("load"), path}, dump);
}

} // namespace vesk::bench
