/*
 * Runs an external program, either waiting for its output or leaving it on its own; an empty
 * program path makes both calls do nothing.
 */
#include "app/tools/notices/ShortcutsTool.h"

#include <QProcess>

namespace vesk {

QStringList ShortcutsTool::names() const
{
    if (m_program.isEmpty())
        return {};
    QProcess tool;
    tool.setStandardErrorFile(QProcess::nullDevice());
    tool.start(m_program, {QStringLiteral("list")}, QIODevice::ReadOnly);
    if (!tool.waitForStarted())
        return {};
    QByteArray output;
    // -1 waits without a time limit. The bytes are decoded once complete, so a character split
    // between two reads stays whole.
    while (tool.waitForReadyRead(-1))
        output += tool.readAllStandardOutput();
    tool.waitForFinished(-1);
    output += tool.readAllStandardOutput();
    QStringList names = QString::fromUtf8(output).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    return names;
}

void ShortcutsTool::run(const QString& name) const
{
    if (m_program.isEmpty())
        return;
    // Detached, so the tool is reaped without anyone waiting for it.
    QProcess tool;
    tool.setProgram(m_program);
    // The name is an argument of its own, so one with spaces needs no quoting.
    tool.setArguments({QStringLiteral("run"), name});
    tool.setStandardOutputFile(QProcess::nullDevice());
    tool.setStandardErrorFile(QProcess::nullDevice());
    tool.startDetached();
}

} // namespace vesk
